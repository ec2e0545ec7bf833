#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "menus/unv_mnu_ifc.h"

namespace tarnvik {

class udw_pbl_dump;
class unv_library;
class w_lib_frame;

// The sheet that lists the entries of one library file (a PBL, PBD, PKL, or
// an executable or DLL with a library at its end), titled with the file's
// path. Its one control, the entry list dw_lib_blocks, fills it and carries
// every action on an entry.
//
// The column widths and sort order of the list and the sheet's size are kept
// in the INI section "w_s_library_dump", shared by all sheets of the class:
// read when a sheet opens, written when it closes. The sheet serves the
// frame's Reload ("ue_reload"), which reaches its list through the menu
// routing.
//
// The list reads the library off the window's thread (udw_library_list): a
// Cancel leaves it empty and the sheet's title followed by "(cancelled: the
// list is incomplete)" until a reload reads the file whole; a sheet closed
// while the list reads closes at once, and the read goes with it.
class w_s_library_dump : public QWidget {
    Q_OBJECT
public:
    explicit w_s_library_dump(QWidget* parent = nullptr);
    ~w_s_library_dump() override;

    // OpenSheet in `frame`, the open event, then wf_set_filename: how the
    // frame opens a library file. The sheet, or null when the frame did not
    // take it.
    static w_s_library_dump* open_sheet(w_lib_frame& frame, const QString& as_filename);

    // Titles the sheet with `as_filename`, binds the list to the library in
    // that file and loads its entries; column 1 of the first row is current.
    void wf_set_filename(const QString& as_filename);

    // The list's notices: its focus, its edit field's activity. Both set the
    // frame's Edit and list items for the list.
    Q_INVOKABLE void ue_control_getfocus();
    Q_INVOKABLE void ue_control_editaction();

    udw_pbl_dump* dw_lib_blocks;
    std::unique_ptr<unv_library> inv_library;
    unv_mnu_ifc inv_mnu_ifc;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The open event: window state, library object, subscription, list
    // services with the stored widths and sort, stored size; the frame hears
    // of the new sheet.
    void open(w_lib_frame& frame);
    // The activate event: the frame menu follows the sheet, the list takes the
    // focus.
    void activate();
    // Titles the sheet with its file, and says so when the list's reload was
    // cancelled.
    void show_load_end(bool cancelled);

    QString filename_;
    bool closed_ = false;
};

}  // namespace tarnvik
