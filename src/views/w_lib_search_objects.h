#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "menus/unv_mnu_ifc.h"
#include "views/library_messages.h"

class QShortcut;
class QThread;

namespace tarnvik {

class search_scan_worker;
class udw_pbl_dump;
class uds_libraryobjects;
class uo_comctl_progressbar;
class uo_comctl_statusbar;
class uo_seach_properties;
class unv_directorywalker;
class w_lib_frame;
struct library_scan;

// The "Filesystem Search" sheet: the criteria panel on the left, the list of
// the objects found on the right, a status bar with a busy bar along the
// bottom. A search walks the tree under the root directory given in the panel
// and lists every entry whose name matches the pattern from every library
// file it meets, with the path of its library.
//
// A search never blocks the event loop. The sheet takes the walk a few steps
// per turn of the loop; the libraries the walk takes are read, one after
// another, on a thread of the sheet's own, and their matching entries come
// back and are appended on the user-interface thread, a slice per turn. The
// list repaints a few times a second while rows arrive. When everything taken
// has been appended, the run ends: the busy bar goes, the panel shows its
// Search button again, one message names the libraries whose read met
// damage, and search_finished() is emitted; a sheet asked to close during the
// run then closes, with no message. Each sheet runs its own search, side by side
// with those of other sheets. A sheet destroyed while a library is being read
// (the frame goes) does not wait for the read: the read stops at its next
// question, and the reader thread ends after it by itself.
//
// Stop (the panel's Cancel, Esc anywhere in the sheet, or Yes or Cancel in
// the close question) takes effect at once: the walk ends, the library being
// read stops within a moment and lists none of its rows, no further one is
// read; the libraries read whole before it are still listed, unless the
// sheet closes. While the close question is up the run holds still, adding
// no rows and not ending; Yes then closes the sheet once the run has
// stopped, No lets it go on.
class w_lib_search_objects : public QWidget {
    Q_OBJECT
public:
    explicit w_lib_search_objects(QWidget* parent = nullptr);
    ~w_lib_search_objects() override;

    // OpenSheet in `frame`, then the open event: how the frame opens a search.
    // The sheet, or null when the frame did not take it.
    static w_lib_search_objects* open_sheet(w_lib_frame& frame);

    // The run, after the panel's own handler: empties the list and starts the
    // walk of `as_rootdirectory` for names matching `as_objectname` ("*" any
    // run of characters). Only the root, the name and the two groups of
    // extensions take part. 1. A root that is not a directory says so in the
    // status bar and ends the run at once.
    int32_t ue_search(const QString& as_rootdirectory, const QString& as_objectname,
                      const QString& as_searchstring, bool ab_includepbl, bool ab_ignorebinaries,
                      bool ab_includepbd, bool ab_includesrx, bool ab_casesensitive);
    // The panel's Cancel, and Esc: the run stops (see above).
    void ue_stop();

    // The focus notices of the list and the panel: the frame's Edit and list
    // items follow the control with the focus.
    Q_INVOKABLE void ue_control_getfocus();
    Q_INVOKABLE void ue_control_editaction();

    // The walk's two events: a directory entered (shown in part 1 of the
    // status bar), a file of it (a library by its extension is queued to be
    // read). -1 once a stop was asked, else 0.
    int32_t ue_processdirectory(const QString& as_path);
    int32_t ue_processfile(const QString& as_filename);

    udw_pbl_dump* dw_objects;
    uo_comctl_progressbar* uo_progressbar;
    uo_comctl_statusbar* uo_statusbar;
    uo_seach_properties* uo_searchobjects;

    std::unique_ptr<unv_directorywalker> inv_directorywalker;
    unv_mnu_ifc inv_mnu_ifc;

    QString is_currentdir;
    bool ib_stop = false;
    bool ib_running = false;
    bool ib_closenow = false;
    bool ib_includepbl = false;
    bool ib_includepbd = false;
    QString is_matchobjectname;

signals:
    // A run has ended: the list holds what it found.
    void search_finished();

protected:
    // The close question while a run is under way, asked also before the
    // frame closes its sheets (close_query).
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The open event: window state, status bar parts, the busy bar in the
    // status bar, "Ready", the list's services.
    void open(w_lib_frame& frame);
    // The layout of list, panel and status bar in the sheet's workspace.
    void lay_out();
    // One turn of the run: append a slice of rows, or take walk steps.
    void run_turn();
    // A library read in the background has come back.
    void library_read(const std::shared_ptr<library_scan>& result);
    // Appends the next slice of the library at the head of the queue: true
    // when one was appended.
    bool append_slice();
    // The run's last steps: busy bar off, buttons back, the damaged libraries
    // listed told (unless `closing`, or a close was asked), close when asked.
    void end_run(bool closing = false);
    // Closes the sheet on the next turn of the event loop.
    void close_later();
    // Asks whether to quit the run under way: 1 Yes, 2 No, 3 Cancel (which
    // stops the run), 0 when the sheet went meanwhile.
    int ask_quit();
    // The turns held back while the question was up go on.
    void resume_turns();
    // Repaints the list now and then while rows arrive.
    void repaint_list();
    // Sets the stop flag and has the run take it at once.
    void request_stop();
    // Asks the worker to read `path` for the current run.
    void queue_library(const QString& path, const QString& name);

    uint64_t run_ = 0;
    bool walking_ = false;
    bool asking_ = false;    // the close question is up
    int32_t in_flight_ = 0;  // libraries queued to the worker and not come back
    std::deque<std::shared_ptr<library_scan>> arrived_;
    std::size_t next_slice_ = 0;  // of arrived_.front()
    // The libraries of the run whose read met damage, whether or not they
    // gave rows, in the order read.
    std::vector<damaged_library> damaged_libraries_;
    bool rows_unpainted_ = false;  // rows came since the list was painted last
    QTimer turn_timer_;
    QTimer repaint_timer_;
    QPointer<uo_seach_properties> panel_;  // touched only while it lives
    QShortcut* esc_stop_ = nullptr;        // enabled while a run is under way
    QThread* thread_ = nullptr;
    search_scan_worker* worker_ = nullptr;  // lives on thread_
};

}  // namespace tarnvik
