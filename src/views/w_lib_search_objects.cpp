#include "w_lib_search_objects.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPalette>
#include <QResizeEvent>
#include <QShortcut>
#include <QThread>
#include <utility>

#include "app/gf_w_center.h"
#include "app/unv_directorywalker.h"
#include "app/unv_win_srv.h"
#include "app/w_lib_frame.h"
#include "controls/uo_comctl_progressbar.h"
#include "controls/uo_comctl_statusbar.h"
#include "lists/unv_dw_hottrack_srv.h"
#include "lists/unv_dw_sort_srv.h"
#include "runtime/close_query.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "views/search_scan_worker.h"
#include "views/uds_libraryobjects.h"
#include "views/udw_pbl_dump.h"
#include "views/uo_seach_properties.h"

namespace tarnvik {

namespace {

// Sizes and places at creation, in window units.
constexpr int32_t sheet_width = 4265;
constexpr int32_t sheet_height = 2032;
constexpr int32_t list_x = 1600;
constexpr int32_t list_y = 8;
constexpr int32_t list_height = 1520;
constexpr int32_t panel_width = 1582;
constexpr int32_t panel_height = 1488;
constexpr int32_t progress_style = 1174405128;  // child, clipping, marquee
constexpr int32_t button_face = 67108864;

// How long one turn of the run may take the walk, in milliseconds, and how
// many libraries may wait for the worker before the walk waits for it.
constexpr qint64 walk_budget_ms = 8;
constexpr int32_t max_in_flight = 8;
// The least time between two repaints of the list while rows arrive.
constexpr int repaint_interval_ms = 250;

// The sheet's reader thread. The sheet hands it to the application when it
// goes, so that a read under way ends on its own; should the application end
// first, the thread is waited for as it is destroyed, as a thread must not be
// destroyed while it runs.
class reader_thread : public QThread {
public:
    using QThread::QThread;
    ~reader_thread() override {
        quit();
        wait();
    }
};

// The walker of a search: its two events are the sheet's.
class search_walker : public unv_directorywalker {
public:
    explicit search_walker(w_lib_search_objects& sheet) : sheet_(sheet) {}
    int32_t ue_processdirectory(const QString& as_path) override {
        unv_directorywalker::ue_processdirectory(as_path);
        return sheet_.ue_processdirectory(as_path);
    }
    int32_t ue_processfile(const QString& as_filename) override {
        unv_directorywalker::ue_processfile(as_filename);
        return sheet_.ue_processfile(as_filename);
    }

private:
    w_lib_search_objects& sheet_;
};

}  // namespace

w_lib_search_objects::w_lib_search_objects(QWidget* parent)
    : QWidget(parent),
      dw_objects(new udw_pbl_dump(this)),
      uo_progressbar(new uo_comctl_progressbar(this)),
      uo_statusbar(new uo_comctl_statusbar(this)),
      uo_searchobjects(
          new uo_seach_properties(this, QStringLiteral("w_lib_search_objects_uo_searchobjects"))),
      inv_directorywalker(std::make_unique<search_walker>(*this)) {
    setObjectName(QStringLiteral("w_lib_search_objects"));
    setWindowTitle(QStringLiteral("Filesystem Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    dw_objects->setObjectName(QStringLiteral("dw_objects"));
    dw_objects->setAccessibleName(QStringLiteral("Objects found"));
    dw_objects->SetDataObject(QStringLiteral("dw_lib_find_objects"));
    dw_objects->move(units_to_pixels(QPoint(list_x, list_y)));
    dw_objects->resize(dw_objects->width(),
                       units_to_pixels(list_height, unit_conversion::y_units_to_pixels));

    uo_progressbar->setObjectName(QStringLiteral("uo_progressbar"));
    uo_progressbar->setAccessibleName(QStringLiteral("Progress"));
    uo_progressbar->style = progress_style;
    uo_progressbar->backcolor = button_face;
    uo_progressbar->constructor();
    uo_progressbar->setGeometry(units_to_pixels(QRect(585, 1660, 370, 68)));

    uo_statusbar->setObjectName(QStringLiteral("uo_statusbar"));
    uo_statusbar->move(units_to_pixels(QPoint(1070, 1584)));

    uo_searchobjects->setObjectName(QStringLiteral("uo_searchobjects"));
    panel_ = uo_searchobjects;
    uo_searchobjects->setGeometry(units_to_pixels(QRect(0, 0, panel_width, panel_height)));
    connect(uo_searchobjects, &uo_seach_properties::ue_search, this,
            &w_lib_search_objects::ue_search);
    connect(uo_searchobjects, &uo_seach_properties::ue_stop, this, &w_lib_search_objects::ue_stop);
    connect(uo_searchobjects, &uo_seach_properties::ue_control_getfocus, this,
            &w_lib_search_objects::ue_control_getfocus);

    setTabOrder(uo_searchobjects, dw_objects);
    // Esc is the run's Cancel wherever the focus is in the sheet: on the
    // result list (which takes the focus when a click on Search hides the
    // button), a criteria field or a button.
    esc_stop_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc_stop_->setObjectName(QStringLiteral("esc_stop"));
    esc_stop_->setContext(Qt::WidgetWithChildrenShortcut);
    esc_stop_->setEnabled(false);
    connect(esc_stop_, &QShortcut::activated, this, &w_lib_search_objects::ue_stop);
    resize(units_to_pixels(QSize(sheet_width, sheet_height)));

    turn_timer_.setInterval(0);
    connect(&turn_timer_, &QTimer::timeout, this, &w_lib_search_objects::run_turn);
    repaint_timer_.setInterval(repaint_interval_ms);
    connect(&repaint_timer_, &QTimer::timeout, this, &w_lib_search_objects::repaint_list);
    // The turns held back while a job of the list ran go on.
    connect(dw_objects, &dw_control::job_ended, this, [this] {
        if (ib_running && !turn_timer_.isActive())
            turn_timer_.start();
    });

    thread_ = new reader_thread(this);
    thread_->setObjectName(QStringLiteral("search library reader"));
    worker_ = new search_scan_worker;
    worker_->moveToThread(thread_);
    // The worker goes with its thread's end, in that thread: a deferred
    // delete posted there as it ends could be left undone when the
    // application ends at the same time.
    connect(
        thread_, &QThread::finished, worker_, [worker = worker_] { delete worker; },
        Qt::DirectConnection);
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    connect(worker_, &search_scan_worker::scanned, this, &w_lib_search_objects::library_read);
    thread_->start();
}

w_lib_search_objects::~w_lib_search_objects() {
    // No read that has not begun starts. The one under way, which may take
    // seconds on a large library, is not waited for: the thread ends after it
    // on its own and frees itself and the worker; its result is dropped with
    // the connection. The application keeps the thread until then, and waits
    // for it only if it ends first.
    worker_->cancel_through(run_);
    thread_->quit();
    thread_->setParent(QCoreApplication::instance());
}

w_lib_search_objects* w_lib_search_objects::open_sheet(w_lib_frame& frame) {
    auto* sheet = new w_lib_search_objects;
    if (frame.open_sheet(sheet) != 1) {
        delete sheet;
        return nullptr;
    }
    sheet->open(frame);
    return sheet;
}

void w_lib_search_objects::open(w_lib_frame& frame) {
    unv_win_srv::set_normal_size(this, units_to_pixels(QSize(sheet_width, sheet_height)));
    frame.wf_set_windowstate(this);
    gf_w_center(this);

    const int32_t widened = panel_width + 7;
    uo_searchobjects->resize(units_to_pixels(widened, unit_conversion::x_units_to_pixels),
                             uo_searchobjects->height());
    const int32_t part0 = units_to_pixels(widened, unit_conversion::x_units_to_pixels);
    uo_statusbar->of_setparts({part0, -1});
    uo_comctl_statusbar::setparent(uo_progressbar, uo_statusbar);
    uo_statusbar->Resize(-1, -1);
    const int32_t ll_height = uo_statusbar->height();
    uo_comctl_statusbar::movewindow(uo_progressbar, part0 - 100, 4, 98, ll_height - 11, true);
    uo_progressbar->of_setmarquee(false);
    uo_progressbar->setVisible(false);
    uo_statusbar->of_settext(0, 0, QStringLiteral("Ready"));

    if (auto* sort = dynamic_cast<unv_dw_sort_srv*>(
            dw_objects->of_createservice(QStringLiteral("unv_dw_sort_srv"))))
        sort->of_load_sortexpr();
    if (auto* hottrack = dynamic_cast<unv_dw_hottrack_srv*>(
            dw_objects->of_createservice(QStringLiteral("unv_dw_hottrack_srv"))))
        hottrack->of_set_useborder(false);
    if (auto* grid = dw_objects->of_createservice(QStringLiteral("unv_dw_gridlayout_srv")))
        grid->of_initialize();
    lay_out();
    // The form's first field by tab order takes the keys, as a new window's
    // first control does: the user types the folder at once.
    if (QWidget* root = uo_searchobjects->form_widget(QStringLiteral("rootdirectory")))
        root->setFocus();
}

void w_lib_search_objects::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    lay_out();
}

void w_lib_search_objects::lay_out() {
    uo_statusbar->Resize(-1, -1);
    const int bar = uo_statusbar->height();
    const int x = units_to_pixels(list_x, unit_conversion::x_units_to_pixels);
    dw_objects->setGeometry(x, 0, std::max(0, width() - x), std::max(0, height() - bar));
    uo_searchobjects->resize(uo_searchobjects->width(),
                             std::max(0, height() - bar - uo_searchobjects->y()));
}

// ---- the run

int32_t w_lib_search_objects::ue_search(const QString& as_rootdirectory,
                                        const QString& as_objectname,
                                        const QString& /*as_searchstring*/, bool ab_includepbl,
                                        bool /*ab_ignorebinaries*/, bool ab_includepbd,
                                        bool /*ab_includesrx*/, bool /*ab_casesensitive*/) {
    if (!inv_directorywalker || ib_running)
        return 1;
    ib_stop = false;
    ib_running = true;
    esc_stop_->setEnabled(true);
    ++run_;
    uo_progressbar->setVisible(true);
    uo_progressbar->of_setmarquee(true);
    dw_objects->Reset();
    arrived_.clear();
    next_slice_ = 0;
    damaged_libraries_.clear();
    ib_includepbl = ab_includepbl;
    ib_includepbd = ab_includepbd;
    // A null name is "*"; every "*" becomes the filter's "%".
    is_matchobjectname = uds_libraryobjects::of_name_pattern(
        as_objectname.isNull() ? QStringLiteral("*") : as_objectname);

    if (inv_directorywalker->of_startwalk(as_rootdirectory, QStringLiteral("*.*"), 0) != 1) {
        // Said here, not left to an empty list: the root is not there.
        uo_statusbar->of_settext(0, 0, QStringLiteral("Directory not found: ") + as_rootdirectory);
        walking_ = false;
        end_run();
        return 1;
    }
    walking_ = true;
    dw_objects->SetRedraw(false);
    repaint_timer_.start();
    turn_timer_.start();
    return 1;
}

void w_lib_search_objects::ue_stop() {
    request_stop();
}

void w_lib_search_objects::request_stop() {
    ib_stop = true;
    if (!ib_running)
        return;
    // Libraries queued and not begun are passed over, the one being read
    // stops at its next question; the walk sees the stop at its next step.
    worker_->cancel_through(run_);
    if (!turn_timer_.isActive())
        turn_timer_.start();
}

void w_lib_search_objects::run_turn() {
    if (!ib_running) {
        turn_timer_.stop();
        return;
    }
    // While a job of the list (a PDF) paints its rows, the search holds
    // still: no rows are added and the run does not end, so that every page
    // is of the same rows and the sheet stays for the job. So it does while
    // the close question is asked, so that the answer finds the run it was
    // asked about.
    if (asking_ || dw_objects->job_running()) {
        turn_timer_.stop();
        return;
    }
    // A sheet that closes once the run has stopped lists nothing more.
    if (ib_closenow) {
        arrived_.clear();
        next_slice_ = 0;
    }
    if (append_slice())
        return;
    if (walking_) {
        // The walk waits while the worker has enough to read; a stop is
        // taken at once, whatever the worker holds, so that the walk ends now.
        // The worker's next result starts the turns again.
        if (!ib_stop && in_flight_ >= max_in_flight) {
            turn_timer_.stop();
            return;
        }
        QElapsedTimer spent;
        spent.start();
        while (walking_ && (ib_stop || in_flight_ < max_in_flight) &&
               spent.elapsed() < walk_budget_ms)
            walking_ = inv_directorywalker->of_step();
        if (walking_)
            return;
    }
    if (in_flight_ == 0)
        end_run();
    else
        turn_timer_.stop();
}

void w_lib_search_objects::queue_library(const QString& path, const QString& name) {
    ++in_flight_;
    QMetaObject::invokeMethod(worker_, "scan", Qt::QueuedConnection, Q_ARG(quint64, run_),
                              Q_ARG(QString, path), Q_ARG(QString, name),
                              Q_ARG(QString, is_matchobjectname));
}

void w_lib_search_objects::library_read(const std::shared_ptr<library_scan>& result) {
    if (!result || result->run != run_)
        return;
    --in_flight_;
    if (!ib_running)
        return;
    // A read stopped before its end lists nothing and tells nothing.
    if (!result->stopped) {
        // Told whether or not the library gave rows: a library cut inside
        // its header gives none, and its damage is why.
        if (!result->damage.sound())
            damaged_libraries_.push_back({result->path, result->damage});
        if (result->located) {
            uo_statusbar->of_settext(0, 0,
                                     QStringLiteral("Scanning File: ") + result->name +
                                         QStringLiteral(" - Searching for Objects"));
        }
        if (result->rows > 0) {
            uo_statusbar->of_settext(0, 0,
                                     QStringLiteral("Scanning File: ") + result->name +
                                         QStringLiteral(" - Adding Objects to Results"));
            arrived_.push_back(result);
        }
    }
    if (!turn_timer_.isActive())
        turn_timer_.start();
}

bool w_lib_search_objects::append_slice() {
    while (!arrived_.empty()) {
        library_scan& head = *arrived_.front();
        // What an earlier search told of the file goes with its rows.
        if (next_slice_ == 0) {
            dw_objects->uf_set_damaged_rows(head.path, std::move(head.damaged));
            dw_objects->uf_set_load_damage(head.path, head.damage);
        }
        if (next_slice_ >= head.slices.size()) {
            arrived_.pop_front();
            next_slice_ = 0;
            continue;
        }
        search_scan_worker::append_slice(*head.slices[next_slice_++], dw_objects->store(),
                                         head.path);
        rows_unpainted_ = true;
        return true;
    }
    return false;
}

void w_lib_search_objects::repaint_list() {
    if (!rows_unpainted_)
        return;
    rows_unpainted_ = false;
    // Painted now, while drawing is on; then off again until the next time.
    dw_objects->SetRedraw(true);
    dw_objects->viewport()->repaint();
    dw_objects->SetRedraw(false);
}

void w_lib_search_objects::end_run(bool closing) {
    turn_timer_.stop();
    repaint_timer_.stop();
    if (walking_)
        inv_directorywalker->of_cancel();
    walking_ = false;
    worker_->cancel_through(run_);
    dw_objects->SetRedraw(true);
    ib_running = false;
    esc_stop_->setEnabled(false);
    uo_progressbar->setVisible(false);
    uo_progressbar->of_setmarquee(false);
    if (panel_)
        panel_->show_search_button();
    // The rows of a damaged library may be fewer than it holds, or without
    // their data, or none: said once, for all the libraries read, unless the
    // user is closing the sheet and its list with it.
    const std::vector<damaged_library> damaged = std::exchange(damaged_libraries_, {});
    if (!damaged.empty() && !closing && !ib_closenow) {
        const QPointer<w_lib_search_objects> self(this);
        message_box(QStringLiteral("Filesystem Search"), damaged_libraries_text(damaged),
                    msg_icon::exclamation);
        if (self.isNull())
            return;
    }
    emit search_finished();
    if (ib_closenow)
        close_later();
}

void w_lib_search_objects::close_later() {
    // Closed on the next turn, so that whoever heard search_finished, or
    // asked for the close, is done with the sheet first.
    QPointer<w_lib_search_objects> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            window_of(self)->close();
    });
}

// ---- the walk's events

int32_t w_lib_search_objects::ue_processdirectory(const QString& as_path) {
    if (ib_stop)
        return -1;
    is_currentdir = as_path;
    uo_statusbar->of_settext(1, 0, QStringLiteral("directory: ") + as_path);
    return 0;
}

int32_t w_lib_search_objects::ue_processfile(const QString& as_filename) {
    if (ib_stop)
        return -1;
    const QString ls_postfix = as_filename.size() >= 4 ? as_filename.right(4).toLower() : QString();
    bool lb_scanpbl = false;
    if (ib_includepbl &&
        (ls_postfix == QLatin1String(".pbl") || ls_postfix == QLatin1String(".pkl")))
        lb_scanpbl = true;
    if (!lb_scanpbl && ib_includepbd &&
        (ls_postfix == QLatin1String(".pbd") || ls_postfix == QLatin1String(".dll") ||
         ls_postfix == QLatin1String(".exe")))
        lb_scanpbl = true;
    if (!lb_scanpbl) {
        uo_statusbar->of_settext(0, 0, QStringLiteral("Ignoring File: ") + as_filename);
        return 0;
    }
    queue_library(is_currentdir + QLatin1Char('/') + as_filename, as_filename);
    return 0;
}

// ---- focus and close

void w_lib_search_objects::ue_control_getfocus() {
    inv_mnu_ifc.ue_control_getfocus();
}

void w_lib_search_objects::ue_control_editaction() {
    inv_mnu_ifc.ue_control_getfocus();
}

int w_lib_search_objects::ask_quit() {
    // The run holds still while the question is up (see run_turn).
    asking_ = true;
    const QPointer<w_lib_search_objects> self(this);
    const int li_return =
        message_box(QStringLiteral("Tarnvik"),
                    QStringLiteral("Find in progress, do you really want to quit or cancel?"),
                    msg_icon::question, msg_buttons::yes_no_cancel, 2);
    if (self.isNull())
        return 0;
    asking_ = false;
    // Cancel stops the run and keeps the sheet.
    if (li_return == 3)
        request_stop();
    return li_return;
}

void w_lib_search_objects::resume_turns() {
    if (ib_running && !turn_timer_.isActive())
        turn_timer_.start();
}

bool w_lib_search_objects::event(QEvent* event) {
    if (event->type() != close_query::event_type())
        return QWidget::event(event);
    // Asked before any sheet closes: Yes agrees and the run goes on until the
    // sheet closes, so that a No of another sheet leaves it as it was. A
    // sheet already told to close once its run has stopped agrees at once.
    bool agreed = !asking_;
    if (agreed && ib_running && !ib_closenow) {
        const QPointer<w_lib_search_objects> self(this);
        agreed = ask_quit() == 1;
        if (self.isNull())
            return true;
        resume_turns();
    }
    event->setAccepted(agreed);
    return true;
}

void w_lib_search_objects::closeEvent(QCloseEvent* event) {
    if (asking_) {
        // The question is up already: its answer decides.
        event->ignore();
        return;
    }
    if (ib_running && close_query::agreed(*this)) {
        // Agreed to before the sheets closed: the run ends with the sheet.
        end_run(true);
    } else if (ib_running) {
        event->ignore();
        const QPointer<w_lib_search_objects> self(this);
        const int li_return = ask_quit();
        if (self.isNull())
            return;
        if (li_return == 1) {
            // Yes closes the sheet: once the run has stopped, or at once
            // should it have ended meanwhile.
            ib_closenow = true;
            if (ib_running)
                request_stop();
            else
                close_later();
        }
        // No, or the run stopping: the turns held back go on.
        resume_turns();
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace tarnvik
