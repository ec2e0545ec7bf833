#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "menus/unv_mnu_ifc.h"

namespace tarnvik {

class udw_base;
class unv_library;
class w_lib_frame;

// The sheet that lists a PBL's object-info records: the check-out records
// ("dw_lib_object_info") or, for a source-control chain ("SCC*"), the name
// and version of each object ("dw_lib_scc_info"), in chain order. One sheet
// per opening, titled with the file's path; its list dw_1 fills it.
//
// Unlike the library view it keeps no size and attaches no list services,
// but like every sheet it tells the frame when it opens and closes, and while
// it is active the frame's sheet-served items are off (it serves none). A
// file in which no library is found gets a message naming it, and the sheet
// closes. A damaged object-info chain (any damage its read notes, also one
// the read went on past) is said once in the library's damage words, and the
// list shows none of its records.
class w_s_library_object_info : public QWidget {
    Q_OBJECT
public:
    explicit w_s_library_object_info(QWidget* parent = nullptr);
    ~w_s_library_object_info() override;

    // OpenSheet in `frame`, the open event, then wf_set_filename with
    // `as_filename`. The sheet, or null when the frame did not take it (or it
    // closed at once for want of a library).
    static w_s_library_object_info* open_sheet(w_lib_frame& frame, const QString& as_filename);

    // Reads the object-info chain of the library in `as_filename` into dw_1.
    void wf_set_filename(const QString& as_filename);

    udw_base* dw_1;
    std::unique_ptr<unv_library> inv_library;
    unv_mnu_ifc inv_mnu_ifc;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The open event: the frame's noted window state, the library object.
    void open(w_lib_frame& frame);

    bool closed_ = false;
};

}  // namespace tarnvik
