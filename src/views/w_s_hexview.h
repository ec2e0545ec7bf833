#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>

#include "menus/unv_mnu_ifc.h"

class QLineEdit;
class QPlainTextEdit;

namespace tarnvik {

class dump_panes;
class hexview_valueinfo;
class ucst_long_scroller;
class ucst_ms_rte;
class w_lib_frame;
struct dump_object_request;

// The object hex view: the sheet that shows the data of one library entry,
// the payload of its chain of data blocks (its comment, then its bytes), as
// offsets from the payload's start, hexadecimal groups and characters.
//
// The chain is read once; the panes hold only the rows in view and are filled
// from the data as the user moves: with the offset navigator (typed, stepped
// by 16 bytes, Ctrl to the ends) or with the scroll bar beside the panes (the
// wheel and the Page keys too). The navigator's value is the offset of the
// first row shown; a position that is not a multiple of 16 keeps its phase as
// the bar moves. Laying out a large entry whole would take seconds.
//
// The value-info panel and the log box stay as they were made: the panel with
// one empty row, the log with "none", read-only, which Tab leaves for the next
// control. The sheet serves no frame command.
class w_s_hexview : public QWidget {
    Q_OBJECT
public:
    explicit w_s_hexview(QWidget* parent = nullptr);
    ~w_s_hexview() override;

    // OpenSheet in `frame`, the open event, then wf_load with the request: how
    // the library list's object dump opens it. The sheet, or null.
    static w_s_hexview* open_sheet(w_lib_frame& frame, const dump_object_request& request);

    // Titles the sheet "<object> (<file>)", reads the chain that starts at
    // `al_offset` as the entry of `al_size` bytes (comment first) and shows
    // its first rows. A chain that does not hold that entry whole (see
    // unv_rawdata_reader::uf_get_entry_data) shows nothing: the sheet says so
    // and names the block. 1.
    int32_t wf_load(const QString& as_filename, const QString& as_objectname, int64_t al_offset,
                    int32_t al_size);
    // What wf_load does after the chain read: `payload` becomes the data, the
    // navigator goes to 0 with its maximum max(0, size - 16) and its step 16,
    // and the first rows show.
    void show_payload(QByteArray payload);
    // Shows the rows in view from `al_offset` of the data: 1, or -1 with the
    // screen unchanged for an offset that holds no byte.
    int32_t wf_show_block(int64_t al_offset);

    // The class size: the controls keep their places whatever the sheet's size.
    QSize sizeHint() const override;

    // The offset of the first row shown.
    int64_t top_offset() const { return top_; }

    QPlainTextEdit* mle_log;
    ucst_long_scroller* uo_displayposition;
    hexview_valueinfo* dw_1;
    dump_panes* panes;
    ucst_ms_rte* uo_data;
    ucst_ms_rte* uo_hexdata;
    ucst_ms_rte* uo_offset;
    QLineEdit* sle_dummy;

    QByteArray iblb_data;
    QString is_filename;
    QString is_objectname;
    unv_mnu_ifc inv_mnu_ifc;

protected:
    // Tab and Shift+Tab go round the sheet's tab stops (tab_ring), each once.
    bool focusNextPrevChild(bool next) override;

private:
    // The sheet's tab stops in screen order, by their top edges: the panes
    // left to right, the navigator's field under them, the log under that.
    // The value panel's fields are no tab stops.
    std::array<QWidget*, 5> tab_ring() const;
    // The open event: the served events (none), the frame hears of the sheet.
    void open(w_lib_frame& frame);
    // The bar moved to `row`: the rows from there, in the phase of the first
    // row shown.
    void bar_moved(int row);
    // The bar's range and value for the data and the first row shown.
    void place_bar();
    // The last offset the navigator goes to with Ctrl: max(0, size - 16).
    int64_t last_top() const;

    int64_t top_ = 0;
};

}  // namespace tarnvik
