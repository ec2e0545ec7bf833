#pragma once

#include <QDateTime>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/library_damage.h"
#include "core/s_libentry.h"
#include "views/block_dump_owner.h"
#include "views/damaged_rows.h"
#include "views/udw_library_list.h"

namespace tarnvik {

class m_popup;
class unv_library;
class unv_pbtypes;

// The list of library entries, one row per entry ("dw_lib_dump_objects"),
// with the actions on an entry as its events. The library view binds it to
// its library object and reloads it; the object search shows its results in
// it without a library object.
//
// Every entry action reads the entry and its file from the current row, never
// from the bound library, so that it works the same on the search's rows,
// which come from many files; without a current row it does nothing. The
// context menu (mouse: right click over a row; keyboard: the Menu key or
// Shift+F10) posts these events to the list by name.
//
// All lists of the class share one context menu and one table of object
// kinds, made by the first list and freed by the last. Each list keeps its
// own block dump window and the reader it shares with it.
class udw_pbl_dump : public udw_library_list, public block_dump_owner {
    Q_OBJECT
public:
    explicit udw_pbl_dump(QWidget* parent = nullptr);
    ~udw_pbl_dump() override;

    // A release of the right button over a row makes it current and opens the
    // context menu at the pointer: the menu's result, else 0.
    int32_t rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    // Opens the context menu at the pointer. 1.
    Q_INVOKABLE int32_t ue_popup();

    int32_t getfocus() override;
    int32_t editaction() override;

    // ---- entry actions ----
    Q_INVOKABLE void ue_export();
    Q_INVOKABLE void ue_dumpblock();
    Q_INVOKABLE void ue_viewsource();
    Q_INVOKABLE void ue_object_info();
    Q_INVOKABLE void ue_show_xref();
    Q_INVOKABLE void ue_export_and_run();
    Q_INVOKABLE void ue_dumpobject();
    Q_INVOKABLE void ue_generatepbg();
    Q_INVOKABLE void ue_show_xnod();

    // The rows whose chain the load of `as_filename` found running into
    // another entry's. Export, View Source, Export and Run and Dump Object of
    // such a row say that the library is damaged, where they would show the
    // other entry's data under the row's name. Replaces what an earlier load of
    // that file told; the rows of other files stay.
    void uf_set_damaged_rows(const QString& as_filename, damaged_rows rows);
    // The damage the load of `as_filename` met (none for a sound one): the
    // first, which told the user that its list may be incomplete, and
    // whether any left entries out of the list: Generate PBG of its rows then
    // says that the file it writes lacks what the list could not read.
    // Replaces what an earlier load of that file told.
    void uf_set_load_damage(const QString& as_filename, const library_damage& damage);

    // Class-wide: the lists of the class alive, their table of object kinds,
    // their context menu.
    static int16_t si_instance_cnt;
    static std::unique_ptr<unv_pbtypes> inv_pbtypes;
    static std::unique_ptr<m_popup> im_popup;

protected:
    // A reload (see udw_library_list) reads the bound library again and
    // sorts the rows by the list's sort order. A Cancel leaves the list
    // empty and says nothing. A file without a library, or one that cannot
    // be read, empties the list and says so; a damaged library lists what
    // was read and says so once. Without a bound library nothing happens.
    // The first load that lists rows, which follows the widths its sheet
    // stored, widens the PB version column to its widest text, in the font
    // the column is painted in and no wider than the list shows at once; a
    // wider column stays as it is.
    std::optional<load_plan> plan_load() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The entry of a row, as the actions read it.
    struct row_entry {
        QString filename;
        QString objectname;
        int64_t offset = 0;  // the first data block, from the start of the file
        int32_t size = 0;
        int16_t comment_len = 0;
        std::optional<QDateTime> node_time;  // the entry's own time; none when it stores 0
    };
    row_entry entry_of(int32_t row) const;
    std::optional<row_entry> current_entry() const;
    // Whether the row's library still holds the entry as the row lists it,
    // with a record its chain can hold; when not, a message titled `title`
    // says so and the action stops.
    static bool as_listed(const row_entry& entry, const QString& title);
    // The row as the library check compares it.
    static s_libentry listed_record(const row_entry& entry);
    // Whether the load found the row's chain running into another entry's;
    // when so, a message titled `title` says so and the action stops.
    bool damaged_by_load(const row_entry& entry, const QString& title) const;
    // Shows the context menu for this list at `global`.
    void popup_at(QPoint global);

    // The damaged rows by file.
    std::map<QString, damaged_rows> damaged_rows_;
    // The damage of each file's load, for the files whose load met one.
    std::map<QString, library_damage> load_damage_;

    bool columns_fitted_ = false;
};

}  // namespace tarnvik
