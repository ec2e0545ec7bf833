#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "menus/unv_mnu_ifc.h"

namespace tarnvik {

class udw_pbl_blocks;
class unv_library;
class w_lib_frame;

// The design of the two sheets that list the blocks of one library file: the
// cross-reference (w_s_library_xref, every 512-byte block) and the node list
// (w_s_library_xnod, every directory node block). A sheet holds its one list
// dw_lib, which fills it, and the library object the list reads through; it
// is titled "Library XRef" until it has a file, then with the file's path,
// followed by "(cancelled: the list is incomplete)" while the list's last
// reload was cancelled.
//
// The list's column widths and sort order and the sheet's size are kept in the
// INI section named after the sheet's class, shared by all sheets of that
// class and never by the other one: read when a sheet opens, written when it
// closes. The sheet subscribes the frame's Reload ("ue_reload"), which the
// menu routing hands to the list, the focused control. A sheet closed while
// its list loads closes at once, and the load goes with it.
class w_s_library_blocks : public QWidget {
    Q_OBJECT
public:
    ~w_s_library_blocks() override;

    // Titles the sheet with `as_filename`, binds the list to the library in
    // that file and loads the list; a file without a library is said by the
    // list's load.
    void wf_set_filename(const QString& as_filename);

    // The list's notices: its focus, its edit field's activity. Both set the
    // frame's Edit and list items for the list.
    Q_INVOKABLE void ue_control_getfocus();
    Q_INVOKABLE void ue_control_editaction();

    udw_pbl_blocks* dw_lib;
    std::unique_ptr<unv_library> inv_library;
    unv_mnu_ifc inv_mnu_ifc;

protected:
    // Takes `list` as dw_lib; the sheet's class (its Q_OBJECT name) names the
    // INI section. `shown` says what the list shows ("Nodes"): a screen
    // reader tells the list by it and by the file's name.
    w_s_library_blocks(udw_pbl_blocks* list, QString shown, QWidget* parent);

    // OpenSheet in `frame`, the open event, then wf_set_filename: how a view
    // opens a block list. False when the frame did not take the sheet, which
    // is then deleted.
    static bool open_in(w_lib_frame& frame, w_s_library_blocks* sheet, const QString& as_filename);

    void closeEvent(QCloseEvent* event) override;

private:
    // The open event: window state, library object, subscription, list
    // services with the stored widths and sort (no alternating row colours),
    // stored size; the frame hears of the new sheet.
    void open(w_lib_frame& frame);
    // The activate event: the frame menu follows the sheet, the list takes the
    // focus.
    void activate();

    // Titles the sheet with its file, and says so when the list's reload was
    // cancelled.
    void show_load_end(bool cancelled);

    QString shown_;
    QString filename_;
    bool closed_ = false;
};

// The cross-reference sheet: one row per 512-byte block of the file.
class w_s_library_xref : public w_s_library_blocks {
    Q_OBJECT
public:
    explicit w_s_library_xref(QWidget* parent = nullptr);
    // The sheet opened in `frame` on `as_filename`, or null.
    static w_s_library_xref* open_sheet(w_lib_frame& frame, const QString& as_filename);
};

// The node sheet: one row per directory node block of the library.
class w_s_library_xnod : public w_s_library_blocks {
    Q_OBJECT
public:
    explicit w_s_library_xnod(QWidget* parent = nullptr);
    // The sheet opened in `frame` on `as_filename`, or null.
    static w_s_library_xnod* open_sheet(w_lib_frame& frame, const QString& as_filename);
};

}  // namespace tarnvik
