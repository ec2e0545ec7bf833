#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <cstdint>

#include "app/nv_ms_rte_init.h"
#include "app/nv_scintilla_init.h"
#include "app/nvo_dde_conversion.h"
#include "runtime/window_state.h"

class QMdiArea;
class QMdiSubWindow;

namespace tarnvik {

class frame_key_filter;
class instance_channel;
class m_frame;
class unv_dragdrop;

// The MDI frame: the one main window, with the frame menu and its toolbar,
// the MDI area in which every sheet opens, and the server through which a
// second start hands its command line over. Every file, whatever way it
// comes (File/Open, the command line, a second start, a drop), goes through
// wf_openfile, which opens it in the sheet for its kind.
class w_lib_frame : public QMainWindow {
    Q_OBJECT
public:
    // The threshold above which a file of no known kind opens in the block dump.
    static constexpr qint64 max_editor_bytes = 1048576;

    explicit w_lib_frame(QWidget* parent = nullptr);
    ~w_lib_frame() override;

    // The open event: starts the server for `as_ddeappname` (a failure is
    // reported and the frame runs without it), accepts dropped files, binds the
    // menu routing service and opens the file named by `as_commandparm`.
    void open(const QString& as_ddeappname, const QString& as_commandparm);

    m_frame* menu_id() const { return menu_; }
    QMdiArea* mdi_1() const { return mdi_1_; }
    bool is_serving() const;
    // Stops the server: a start from now on finds no instance to hand its
    // file to (the program is ending).
    void stop_serving();

    // OpenSheet: shows `sheet` in a new sheet of the frame, which owns it from
    // then on. 1, or -1 for no sheet.
    int16_t open_sheet(QWidget* sheet);
    // The active sheet, even while a dialog is active; nullptr when none is open.
    QWidget* get_active_sheet() const;
    // The control the frame menu's Edit and list items serve: the one with the
    // keyboard focus, but while the menu bar, a drop-down or a popup holds the
    // focus (a menu opened from the keyboard takes it), the control of the
    // frame's sheets that had it last; nullptr for none.
    QWidget* wf_menu_control() const;

    // Opens a file in the sheet for its kind: a library (by suffix, or by the
    // "HDR*" a library file begins with), a FileMon log, the block dump for
    // another file longer than max_editor_bytes, else the editor. A name in
    // matching quotes loses them first. A folder, pipe, socket or device gets
    // a message naming it and what it is, and nothing opens; so does a kind
    // whose view is not there (see sheet_openers).
    void wf_openfile(const QString& as_filename);
    // Opens an object search sheet, or says that there is none; the path is
    // not passed on.
    void wf_opensearch(const QString& as_path);
    // Opens an empty editor sheet: 1, or -1.
    int16_t wf_newsheet();
    int16_t wf_getsheetcount() const;
    void of_closesheet();
    // The state of the active sheet becomes the one the next sheet takes.
    void wf_get_windowstate();
    // Shows `aw_sheet` in the state noted last.
    void wf_set_windowstate(QWidget* aw_sheet);
    window_state ie_windowstate = window_state::normal;

    // A sheet opened: the sheet-bound items are enabled while a sheet is active.
    Q_INVOKABLE void ue_sheet_opened();
    // A sheet closed: when none is left, every subscribed item and the
    // sheet-bound items are disabled and the Edit and list items follow the focus.
    Q_INVOKABLE void ue_sheet_closed();

    // Files dropped on the frame, in the order of the drop.
    void dropfiles(const QStringList& as_filenames);
    // An execute string from a second start.
    void remoteexec(const QString& as_command);
    // Comes to the front as the active window, restored when minimised: a
    // start, the first or a second, leaves the user in the frame, where no
    // window manager activates a window as it maps.
    void bring_forward();

    nvo_dde_conversion inv_dde_conversion;
    nv_scintilla_init inv_scintilla_init;
    nv_ms_rte_init inv_ms_rte_init;

signals:
    // The frame closes for good, every window that may refuse having
    // agreed: its sheets go next (`closing` true). False when one stayed
    // after all, and the frame with it.
    void closing_for_good(bool closing);

protected:
    // Closes every sheet, then the windows the frame holds, and the frame;
    // every one that may refuse is asked first, so that a No keeps them all.
    void closeEvent(QCloseEvent* event) override;

private:
    void sheet_activated(QMdiSubWindow* sub);
    void place_first();
    void run_pending_commands();
    void sheet_added(QMdiSubWindow* sub);
    // A sheet has gone: the status bar no longer speaks of it, and the menu
    // follows.
    void sheet_gone();

    // A child created after the MDI area: the frame's children go in the
    // order they came, so the sheets go before the menu they may still reach.
    QMdiArea* mdi_1_;
    m_frame* menu_;
    unv_dragdrop* inv_dragdrop_;
    instance_channel* server_;
    frame_key_filter* keys_;
    QStringList pending_commands_;
    // The control of a sheet that had the focus last.
    QPointer<QWidget> sheet_control_;
    // The refreshes of the Edit and list items from the application's focus
    // and clipboard, ended before the frame's parts go.
    QMetaObject::Connection focus_changes_;
    QMetaObject::Connection clipboard_changes_;
    // A close is asking its questions.
    bool closing_ = false;
};

}  // namespace tarnvik
