#pragma once

#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "views/block_dump_owner.h"
#include "views/udw_library_list.h"

namespace tarnvik {

class m_popup;
class unv_library;

// What the cross-reference list (udw_pbl_xref) and the node list
// (udw_pbl_xnod) have in common: a list of the blocks of the library its sheet
// binds it to, read only, with the row actions on a block as its events.
//
// A row names one block of the file, by the row value each list reads (a
// block number, a file offset); the actions read the block from the file at
// that offset, never what the cells show. The context menu (mouse: right
// click, over a row or below the last one; keyboard: the Menu key or
// Shift+F10 at the current row) posts them to the list by name; opened below
// the last row, Export and Dump Block are off, as there is no block to act
// on. Each list class has one menu for all its lists, made by the first list
// and freed by the last.
//
// A list keeps the one block dump window it opened and the block reader it
// shares with it (block_dump_owner).
class udw_pbl_blocks : public udw_library_list, public block_dump_owner {
    Q_OBJECT
public:
    ~udw_pbl_blocks() override;

    // A release of the right button makes the row under the pointer current
    // and opens the context menu at the pointer, also below the last row.
    int32_t rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    // Opens the context menu at the pointer, for the current row. 1.
    Q_INVOKABLE int32_t ue_popup();

    int32_t getfocus() override;
    int32_t editaction() override;
    // A change of the current row is not passed to the services.
    int32_t rowfocuschanged(int32_t currentrow) override;

    // ---- row actions ----
    // Saves what the block of the current row starts (a data chain, a node, a
    // block; see core/block_export.h) through the save dialog, proposing
    // "Start_at_block_<row value>.raw"; a block or chain that cannot be read
    // is said in a message naming the file and the block. The list has the
    // focus afterwards.
    Q_INVOKABLE void ue_export();
    // Shows the block of the current row in the list's block dump window.
    Q_INVOKABLE void ue_dumpblock();
    // Ver. Control Info for the bound library's file; no row needed.
    Q_INVOKABLE void ue_object_info();

protected:
    // A list on the definition `data_object`.
    udw_pbl_blocks(const QString& data_object, QWidget* parent);

    // The block a row names: the row value the list reads (a block number, a
    // node offset) and the block's file offset.
    struct row_block {
        int64_t value = 0;
        int64_t offset = 0;
    };
    virtual row_block block_of_row(int32_t row) const = 0;
    // The menu of the list's class; null while none is made.
    virtual m_popup* popup_menu() const = 0;

    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<row_block> current_block() const;
    // Shows the menu at `global`; `on_row` false turns the block actions off.
    void popup_at(QPoint global, bool on_row);
};

}  // namespace tarnvik
