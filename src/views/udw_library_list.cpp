#include "udw_library_list.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPromise>
#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/datawindow/dw_interrupt.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/dialogs.h"
#include "views/library_messages.h"
#include "views/list_load_progress.h"
#include "views/list_popup.h"

namespace tarnvik {

namespace {

std::function<void()> read_hook;
std::function<void()> rows_made_hook;
std::function<void(int64_t, int64_t)> progress_hook;
std::function<void()> making_hook;
std::function<void()> free_hook;

// Set while the program ends: what the lists let go of is kept then.
std::atomic<bool> program_ending{false};

// What the lists let go of while the program ends: reachable from here,
// never freed, until the process gives its memory back whole.
void keep_to_the_end(std::function<void()> what) {
    static std::mutex mutex;
    static auto* const kept = new std::vector<std::function<void()>>;
    const std::lock_guard lock(mutex);
    kept->push_back(std::move(what));
}
std::function<void()> sorted_hook;

// Loads started whose rows are not yet taken nor their list gone (the
// window's thread alone counts them), and jobs not yet ended (counted on
// both threads).
int loads_started = 0;
std::atomic<int> jobs_alive{0};

// How often the progress follows the job once it shows.
constexpr int follow_interval_ms = 100;

// The threads of the loads and of what they free, each started for one piece
// of work. The window's thread starts them and joins the ended ones at the
// next start, and every one as the program ends.
class work_threads {
public:
    // Runs `work` on a thread of its own; false, and nothing run, when the
    // system has no thread to give (its limit of them).
    bool start(std::function<void()> work) {
        join_ended();
        const std::lock_guard lock(mutex_);
        auto& entry = threads_.emplace_back();
        auto ended = entry.ended;
        try {
            entry.thread = std::thread([work = std::move(work), ended]() mutable {
                work();
                // What the work held goes here, on this thread; while the
                // program ends, it is kept: a million rows freed one by one
                // would hold the program's end for seconds.
                if (program_ending) {
                    keep_to_the_end(std::move(work));
                } else {
                    if (free_hook)
                        free_hook();
                    work = {};
                }
                *ended = true;
            });
        } catch (const std::system_error&) {
            threads_.pop_back();
            return false;
        }
        return true;
    }
    void join_all() {
        std::list<entry> all;
        {
            const std::lock_guard lock(mutex_);
            all.swap(threads_);
        }
        for (auto& e : all)
            e.thread.join();
    }

private:
    struct entry {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
    };
    void join_ended() {
        std::list<entry> ended;
        {
            const std::lock_guard lock(mutex_);
            for (auto it = threads_.begin(); it != threads_.end();) {
                const auto next = std::next(it);
                if (*it->ended)
                    ended.splice(ended.end(), threads_, it);
                it = next;
            }
        }
        for (auto& e : ended)
            e.thread.join();
    }
    std::mutex mutex_;
    std::list<entry> threads_;
};

work_threads& threads() {
    static work_threads* const all = new work_threads;
    return *all;
}

// Whether `criteria` order the rows by columns of `list` alone, so that the
// order is the same in any store of the rows; not an expression, which may
// read what only the list has (its drop-down's rows, its current row).
bool sorts_by_columns(const dw_store& list, const QString& criteria) {
    if (criteria == u"?")
        return false;
    const QStringList entries = split_sort_entries(criteria);
    return std::all_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return list.column_number(split_sort_entry(entry).text) > 0;
    });
}

}  // namespace

// A load as its thread sees it: what the list planned, the store the rows
// are made in, and what the job tells the window (how far it is, that it
// makes the rows) and the window the job (a Cancel).
struct udw_library_list::job {
    std::atomic<bool> cancelled{false};
    // How far the read is, as the window reads it whole. A read goes through
    // its file in steps, each counted from 0 (the node tree, the rows of its
    // nodes, the entries): `step` is the one the count is in, a new one
    // whenever the count starts again or counts towards another total, and
    // `ended` the last step the read has ended (the one before a new one, and
    // the last when the read ends it whole), so that a step the window never
    // looked at while it ran is still told ended. The window takes a copy now
    // and then; the read never waits for it beyond that copy.
    struct read_report {
        int64_t done = 0;
        int64_t total = 0;
        int step = 1;
        int ended = 0;
        bool making = false;  // the read is over and the rows are being made
    };
    std::mutex report_mutex;
    read_report report;  // under report_mutex

    read_report reported() {
        const std::lock_guard lock(report_mutex);
        return report;
    }
    dw_store made;
    // Rows of the list's definition that stay empty: what the list takes in
    // place of the made ones for a Cancel given after the job had ended.
    dw_store none;
    // The list's order: as the load began, then as a header click gave it
    // while the job ran (the window's thread writes it, the job's reads it).
    std::mutex order_mutex;
    QString order;
    QString sorted_by;  // the order the made rows came in, when result.sorted
    load_result result;
    std::function<int16_t(const unv_library::walk_progress&)> read;
    std::function<void(dw_store&)> fill;
    std::function<void(const dw_store&)> ordered;
    std::shared_ptr<void> keep;

    QString wanted_order() {
        const std::lock_guard lock(order_mutex);
        return order;
    }

    // On the job's thread: the made rows in the list's order, when it is by
    // columns alone (an order by an expression, which may read what only the
    // list has, is left to the list once it holds them). An order given while
    // the rows were sorted sorts them again, so that the list takes them in
    // the last one.
    // Without an order the rows stand as they were made, which is the order
    // the list shows them in: what the list wants of them is read all the
    // same.
    void sort_made() {
        bool first = true;
        for (QString wanted = wanted_order(); first || wanted != sorted_by;
             wanted = wanted_order()) {
            first = false;
            // The list's store tells no order as "?".
            if (!wanted.isEmpty() && wanted != u"?") {
                result.sorted = sorts_by_columns(made, wanted) && made.SetSort(wanted) == 1;
                if (!result.sorted)
                    return;
                made.Sort();
            }
            result.sorted = true;
            if (ordered)
                ordered(made);
            sorted_by = wanted;
            if (sorted_hook)
                sorted_hook();
        }
    }

    // On the job's thread.
    void run() {
        {
            // The one Cancel in its two forms (see unv_library::walk_progress):
            // the read's progress answers it, and the store's fill and sort
            // throw on it.
            const dw_interrupt_scope scope(cancelled);
            bool filled = false;
            try {
                result.rc = read([this](int64_t read_bytes, int64_t length) {
                    {
                        const std::lock_guard lock(report_mutex);
                        if (report.total > 0 &&
                            (read_bytes < report.done || length != report.total)) {
                            report.ended = report.step;
                            ++report.step;
                        }
                        report.done = read_bytes;
                        report.total = length;
                    }
                    if (progress_hook)
                        progress_hook(read_bytes, length);
                    return !cancelled.load(std::memory_order_relaxed);
                });
                if (read_hook)
                    read_hook();
                if (!cancelled) {
                    // The rows of a large library take a while after the
                    // read: the progress says so. The read's last step ended
                    // whole when its count reached its total (see
                    // unv_library::walk_progress).
                    {
                        const std::lock_guard lock(report_mutex);
                        if (report.total > 0 && report.done >= report.total)
                            report.ended = report.step;
                        report.making = true;
                    }
                    if (making_hook)
                        making_hook();
                    fill(made);
                    filled = true;
                }
            } catch (const dw_interrupted&) {
                // Cancelled while the rows were made: as one during the read.
            } catch (const std::bad_alloc&) {
                result.out_of_memory = true;
            }
            // The rows made or given up, as a Cancel in any step gives them up.
            try {
                if (rows_made_hook)
                    rows_made_hook();
                // Last, so that an order given until now reaches the rows.
                if (filled && !cancelled)
                    sort_made();
            } catch (const dw_interrupted&) {
                // Cancelled while the rows were sorted.
            } catch (const std::bad_alloc&) {
                result.out_of_memory = true;
            }
        }
        result.cancelled = cancelled && !result.out_of_memory;
        if (!result.sorted)
            sorted_by.clear();
        // The rows made or half made go with the job: the list takes none.
        if (result.cancelled || result.out_of_memory)
            result.rc = 0;
    }
};

udw_library_list::udw_library_list(QWidget* parent)
    : udw_base(parent), progress_(new list_load_progress(*this)) {
    connect(progress_, &list_load_progress::cancel_requested, this, &udw_library_list::cancel_load);
    connect(&progress_timer_, &QTimer::timeout, this, &udw_library_list::follow_progress);
}

udw_library_list::~udw_library_list() {
    abandon_load();
}

int udw_library_list::loads_under_way() {
    return loads_started;
}

int udw_library_list::jobs_running() {
    return jobs_alive.load();
}

void udw_library_list::cancel_and_join_all() {
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* list = qobject_cast<udw_library_list*>(widget))
            list->abandon_load();
    threads().join_all();
}

void udw_library_list::set_rows_made_hook(std::function<void()> hook) {
    rows_made_hook = std::move(hook);
}

void udw_library_list::set_read_hook(std::function<void()> hook) {
    read_hook = std::move(hook);
}

void udw_library_list::set_progress_hook(std::function<void(int64_t, int64_t)> hook) {
    progress_hook = std::move(hook);
}

void udw_library_list::set_making_hook(std::function<void()> hook) {
    making_hook = std::move(hook);
}

void udw_library_list::set_sorted_hook(std::function<void()> hook) {
    sorted_hook = std::move(hook);
}

void udw_library_list::free_later(std::shared_ptr<void> what) {
    if (!what)
        return;
    if (program_ending) {
        keep_to_the_end([what = std::move(what)] {});
        return;
    }
    // What the thread's work holds goes as it ends (see work_threads);
    // without a thread to be had, here.
    threads().start([what = std::move(what)] {});
}

void udw_library_list::set_program_ending(bool ending) {
    program_ending = ending;
}

void udw_library_list::set_free_hook(std::function<void()> hook) {
    free_hook = std::move(hook);
}

bool udw_library_list::report_load(const load_result& read, const unv_library& library,
                                   const QString& listed) {
    if (read.cancelled)
        return false;
    if (read.out_of_memory) {
        message_box(QStringLiteral("Library"),
                    beyond_memory_text(library.uf_get_filename(), listed), msg_icon::stop_sign);
        return false;
    }
    report_library_load(library, read.rc);
    return read.rc == 1;
}

std::optional<udw_library_list::load_plan> udw_library_list::plan_reading(
    std::shared_ptr<unv_library> library, std::shared_ptr<void> keep, const QString& listed,
    std::function<int16_t(unv_library&, const unv_library::walk_progress&)> read_with) const {
    if (inv_library == nullptr)
        return std::nullopt;
    const QString filename = inv_library->uf_get_filename();
    load_plan plan;
    plan.file = filename;
    plan.label =
        QStringLiteral("Reading the %1 of %2").arg(listed, QDir::toNativeSeparators(filename));
    plan.read = [library, filename,
                 read_with = std::move(read_with)](const unv_library::walk_progress& progress) {
        library->uf_set_filename(filename);
        return read_with(*library, progress);
    };
    plan.report = [library, listed](const load_result& read) {
        report_load(read, *library, listed);
    };
    plan.keep = std::move(keep);
    return plan;
}

void udw_library_list::ue_reload() {
    // The load under way reads the file as it is already.
    if (loading())
        return;
    udw_base::ue_reload();
    std::optional<load_plan> plan = plan_load();
    if (!plan)
        return;
    auto started = std::make_shared<job>();
    started->made.SetDataObject(DataObject());
    started->none.SetDataObject(DataObject());
    // The rows are sorted with their making, off this thread (see
    // job::sort_made()).
    started->order = store().sort_criteria();
    started->read = std::move(plan->read);
    started->fill = std::move(plan->fill);
    started->ordered = std::move(plan->ordered);
    started->keep = std::move(plan->keep);
    plan_ = std::move(*plan);
    job_ = started;
    ++loads_started;

    progress_->hide();
    progress_->begin(plan_.label, plan_.steps);
    progress_timer_.setSingleShot(true);
    progress_timer_.start(show_progress_after_ms);

    // The job tells its end through a promise, which the watcher hears on
    // this thread by a queued signal; a list that went has no watcher.
    QPromise<void> promise;
    watcher_ = std::make_unique<QFutureWatcher<void>>();
    connect(watcher_.get(), &QFutureWatcher<void>::finished, this,
            &udw_library_list::on_job_finished);
    watcher_->setFuture(promise.future());
    promise.start();
    ++jobs_alive;
    auto work = [started, promise = std::make_shared<QPromise<void>>(std::move(promise))] {
        started->run();
        promise->finish();
        --jobs_alive;
    };
    // Where no thread can be had, the job runs here, and its end comes as
    // it would.
    if (!threads().start(work))
        work();
}

void udw_library_list::on_job_finished() {
    if (!job_)
        return;
    watcher_.reset();
    progress_timer_.stop();
    // The rows are what the user waits for: they are taken as the work ends,
    // whatever steps the progress had yet to show. The progress tells nothing
    // more meanwhile, so that what a screen reader hears next is the list's
    // end (the sheet's title, the rows), not steps told after the fact.
    progress_->work_ended();
    // What the user gave as the job ended (a Cancel, Esc, Tab then Space),
    // which came behind the job's news, goes first: the list takes the rows
    // on the event loop's next turn, the progress and its Cancel standing
    // until then.
    QMetaObject::invokeMethod(
        this, [this, ended = std::weak_ptr<job>(job_)] { take_rows(ended.lock()); },
        Qt::QueuedConnection);
}

void udw_library_list::take_rows(const std::shared_ptr<job>& ended) {
    // The list went on with another load, or let this one go.
    if (!ended || ended != job_)
        return;
    job_.reset();
    --loads_started;
    // The list's rows replace the progress: what a screen reader hears next
    // is the list's end (the sheet's title, the rows).
    progress_->hide();
    load_result result = ended->result;
    // A Cancel the user gave once the job had ended, while the progress
    // still showed, counts as one given while it ran: the list stays empty.
    if (ended->cancelled && !result.cancelled && !result.out_of_memory) {
        result = load_result{};
        result.cancelled = true;
    }
    // An order the user chose after the job had sorted the rows (a header
    // click as it ended) is the list's to give them once it holds them.
    if (result.sorted && store().sort_criteria() != ended->sorted_by)
        result.sorted = false;
    // The list shows the new rows, or none after a Cancel, in one step; the
    // old ones, now in the job's store, are freed off this thread with the
    // job, as are rows made but cancelled.
    store().exchange_rows(result.cancelled || result.out_of_memory ? ended->none : ended->made);
    auto plan = std::make_shared<load_plan>(std::move(plan_));
    plan_ = {};
    if (plan->take)
        plan->take(result);
    emit load_ended(result.cancelled);
    if (plan->report)
        plan->report(result);
    free_later(ended);
    free_later(std::move(plan));
}

int32_t udw_library_list::Sort() {
    if (!job_)
        return udw_base::Sort();
    // The rows shown are about to be replaced: the job gives the order to
    // the ones it makes.
    const std::lock_guard lock(job_->order_mutex);
    job_->order = store().sort_criteria();
    return 1;
}

void udw_library_list::cancel_load() {
    if (!job_)
        return;
    job_->cancelled = true;
    // The list comes up empty once the job has stopped, within a moment.
    progress_timer_.stop();
    progress_->hide();
}

void udw_library_list::abandon_load() {
    if (!job_)
        return;
    job_->cancelled = true;
    watcher_.reset();
    --loads_started;
    progress_timer_.stop();
    progress_->hide();
    free_later(std::move(job_));
    free_later(std::make_shared<load_plan>(std::exchange(plan_, {})));
}

void udw_library_list::let_go_of_rows() {
    auto gone = std::make_shared<dw_store>();
    if (gone->SetDataObject(DataObject()) == 1 && store().exchange_rows(*gone) >= 0)
        free_later(std::move(gone));
}

void udw_library_list::follow_progress() {
    if (!job_)
        return;
    if (!progress_->isVisible()) {
        if (job_->cancelled)
            return;
        progress_->place();
        progress_->show();
        progress_->raise();
        progress_timer_.setSingleShot(false);
        progress_timer_.start(follow_interval_ms);
    }
    // The steps the read ended come first, each shown ended in turn by the
    // progress, then the making of the rows.
    const job::read_report now = job_->reported();
    progress_->set_read(now.done, now.total, now.step, now.ended);
    if (now.making)
        progress_->set_making(QStringLiteral("Making the rows..."));
}

void udw_library_list::resizeEvent(QResizeEvent* event) {
    udw_base::resizeEvent(event);
    if (progress_->isVisible())
        progress_->place();
}

void udw_library_list::keyPressEvent(QKeyEvent* event) {
    if (loading() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        cancel_load();
        return;
    }
    if (loading() && is_menu_key(*event)) {
        event->accept();
        says_loading(QStringLiteral("Library"));
        return;
    }
    udw_base::keyPressEvent(event);
}

bool udw_library_list::focusNextPrevChild(bool next) {
    if (next && loading() && progress_->isVisible() && hasFocus()) {
        progress_->focus_cancel();
        return true;
    }
    return udw_base::focusNextPrevChild(next);
}

bool udw_library_list::says_loading(const QString& title) {
    if (!loading())
        return false;
    message_box(title,
                QDir::toNativeSeparators(plan_.file) +
                    QStringLiteral("\r\nThe list is still loading: its rows can be used once it "
                                   "has loaded. Esc on the list stops the load."),
                msg_icon::information);
    return true;
}

void udw_library_list::ue_saveas() {
    if (!says_loading(QStringLiteral("Save As")))
        udw_base::ue_saveas();
}

void udw_library_list::ue_sortdlg() {
    if (!says_loading(QStringLiteral("Sort")))
        udw_base::ue_sortdlg();
}

void udw_library_list::ue_filterdlg() {
    if (!says_loading(QStringLiteral("Filter")))
        udw_base::ue_filterdlg();
}

void udw_library_list::ue_printpreview() {
    if (!says_loading(QStringLiteral("Print Preview")))
        udw_base::ue_printpreview();
}

}  // namespace tarnvik
