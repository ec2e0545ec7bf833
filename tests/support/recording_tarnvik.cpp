// The program as it ships, with sheet openers that only record what they are
// asked to open: one line "<process id> <kind> <name>" per file, appended to
// the file that TARNVIK_RECORD names. The single-instance test starts it twice.
//
// A file named "close-frame.log" closes the frame as a user would, and the
// process then lingers for two seconds before it ends: its server is gone
// while its lock is still held, the moment in which the single-instance test
// starts others.
//
// A file named "write-settings.log" has the program save a setting larger
// than any file size limit a test sets, record every message it shows
// instead of showing it, and close the frame: a test sees the program go on
// past a write that fails and end as a user ends it.
//
// TARNVIK_RECORD_MESSAGES, when set, has every message the program shows
// recorded instead of shown ("message <title>: <text>").
//
// TARNVIK_SEARCH_EXIT, when set, names a folder: the first file opened
// opens the real search sheet instead, which searches the folder for every
// object of its PBL files; at the first report of a library's read, File >
// Exit is given ("exit search") and its question answered Yes (with
// TARNVIK_RECORD_MESSAGES), and the read's report answers once the program
// quits. A report the read gives after it is recorded ("went on <done>
// <total>"), and how each read ended as it ends ("search stopped" or "search
// read whole"): a test sees whether the read obeys the Exit's Cancel at its
// next question and the program ends without waiting for the read.
//
// TARNVIK_EXIT_AT, when set, has library files open in the real library view
// and gives File > Exit in one step of its load: at the first report of the
// read's progress whose total is the number given (the file's size in the
// node walk, the node blocks' count as their rows are made, the entries'
// count as they are read), or, for "rows", as the list's rows begin to be
// made. A report that the job gives after the Exit's Cancel reached it is
// recorded ("went on <done> <total>"); the job's end waits
// TARNVIK_EXIT_HOLD_MS and is recorded ("job ended"): a test sees whether
// the program ends with its job, and whether the job obeys the Cancel.
// TARNVIK_FREE_HOLD_MS, when set, has every freeing of what a load let go of
// recorded ("freed rows") and take that long, as a million rows' does on a
// busy machine: a test sees whether the ending program waits for it.
//
// TARNVIK_PDF_CLOSE, when set, names a PDF file: library files open in the
// real library view, and once the list has its rows it is saved as that PDF
// (its page count recorded first, "pdf <pages>"). At the first turn of the
// event loop while the job's progress shows, the frame's window is closed as
// the window system closes it when its close box is clicked, and "close
// asked" is recorded: a test sees whether the program ends after the PDF,
// and the PDF whole.
//
// TARNVIK_MAKING_AT_SHOW, when set, has library files open in the real
// library view, and the job of a load, once its read has ended, waits until
// the load's progress shows before it makes the rows (at most two minutes):
// a load that ends as its progress shows, every step of it still to be told.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/dialogs.h"
#include "runtime/menu_item.h"
#include "support/window_system_close.h"
#include "views/search_scan_worker.h"
#include "views/udw_library_list.h"
#include "views/udw_pbl_dump.h"
#include "views/uo_seach_properties.h"
#include "views/w_lib_search_objects.h"
#include "views/w_s_library_dump.h"

namespace {

void record(const QString& kind, const QString& name) {
    QFile file(qEnvironmentVariable("TARNVIK_RECORD"));
    if (!file.open(QIODevice::Append))
        return;
    file.write(QStringLiteral("%1 %2 %3\n")
                   .arg(QCoreApplication::applicationPid())
                   .arg(kind, name)
                   .toUtf8());
}

// Records each message box as "message <title>: <text>" and answers its
// first button; the program asks nothing else in the runs that use it.
class recording_dialogs final : public tarnvik::dialog_service {
public:
    int message_box(const QString& title, const QString& text, tarnvik::msg_icon,
                    tarnvik::msg_buttons, int) override {
        QString flat = text;
        flat.replace(QLatin1String("\r\n"), QLatin1String(" "));
        record(QStringLiteral("message"), title + QStringLiteral(": ") + flat);
        return 1;
    }
    int get_file_open_name(const tarnvik::file_dialog_request&, QString&, QStringList&,
                           bool) override {
        return 0;
    }
    int get_file_save_name(const tarnvik::file_dialog_request&, QString&, QString&) override {
        return 0;
    }
    int get_folder(const QString&, QString&) override { return 0; }
};

recording_dialogs& record_messages() {
    static recording_dialogs dialogs;
    tarnvik::set_dialog_service(&dialogs);
    return dialogs;
}

// File > Exit given from a job's thread, and the wait until the program
// quits: a job's report held there answers only once the Exit's Cancel has
// reached it.
class exit_giver {
public:
    // Records "exit <at>" and gives File > Exit on the interface thread.
    void give_exit(const QString& at) {
        given_ = true;
        record(QStringLiteral("exit"), at);
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                QObject::connect(qApp, &QCoreApplication::aboutToQuit, [this] {
                    {
                        const std::lock_guard lock(mutex_);
                        quitting_ = true;
                    }
                    changed_.notify_all();
                });
                if (tarnvik::w_lib_frame* frame = tarnvik::gw_frame())
                    frame->menu_id()->item(QStringLiteral("m_exit"))->action()->trigger();
            },
            Qt::QueuedConnection);
    }
    void wait_for_quit() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(60), [this] { return quitting_; });
    }
    bool given() const { return given_; }

private:
    std::atomic<bool> given_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool quitting_ = false;
};

// File > Exit given in one step of a library's load (see TARNVIK_EXIT_AT).
class exit_in_a_load {
public:
    explicit exit_in_a_load(const QString& at)
        : rows_(at == QLatin1String("rows")),
          total_(rows_ ? -1 : at.toLongLong()),
          hold_ms_(qEnvironmentVariableIntValue("TARNVIK_EXIT_HOLD_MS")) {
        using tarnvik::udw_library_list;
        udw_library_list::set_progress_hook([this](int64_t done, int64_t total) {
            if (exit_.given()) {
                record(QStringLiteral("went"), QStringLiteral("on %1 %2").arg(done).arg(total));
            } else if (!rows_ && total == total_) {
                exit_.give_exit(QString::number(total_));
                // The report's answer is read once the Exit has reached the
                // job: the job's next question finds it cancelled.
                exit_.wait_for_quit();
            }
        });
        udw_library_list::set_making_hook([this] {
            if (rows_ && !exit_.given())
                exit_.give_exit(QString::number(total_));  // the rows are made while the Exit comes
        });
        udw_library_list::set_rows_made_hook([this] {
            if (!exit_.given())
                return;
            QThread::msleep(static_cast<unsigned long>(hold_ms_));
            record(QStringLiteral("job"), QStringLiteral("ended"));
        });
    }

private:
    const bool rows_;
    const int64_t total_;
    const int hold_ms_;
    exit_giver exit_;
};

// The job of a library's load waits, once its read has ended, until the
// load's progress shows (see TARNVIK_MAKING_AT_SHOW).
class making_at_show : public QObject {
public:
    making_at_show() {
        tarnvik::udw_library_list::set_making_hook([this] {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::minutes(2), [this] { return shown_; });
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("load_progress")) {
            const std::lock_guard lock(mutex_);
            shown_ = true;
            changed_.notify_all();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool shown_ = false;
};

making_at_show* making_plan = nullptr;

// File > Exit given at the first report of a search's library read, which
// answers once the Exit has reached it; how the read ended is recorded
// ("search stopped", or "search read whole") on its thread (see
// TARNVIK_SEARCH_EXIT).
class exit_in_a_search {
public:
    exit_in_a_search() {
        using tarnvik::search_scan_worker;
        search_scan_worker::set_progress_hook([this](const QString&, int64_t done, int64_t total) {
            if (exit_.given()) {
                record(QStringLiteral("went"), QStringLiteral("on %1 %2").arg(done).arg(total));
                return;
            }
            exit_.give_exit(QStringLiteral("search"));
            exit_.wait_for_quit();
        });
        search_scan_worker::set_read_hook([](const tarnvik::library_scan& result) {
            record(QStringLiteral("search"),
                   result.stopped ? QStringLiteral("stopped") : QStringLiteral("read whole"));
        });
    }

private:
    exit_giver exit_;
};

// Opens a search of `root` as the user does (see TARNVIK_SEARCH_EXIT).
void open_search(tarnvik::w_lib_frame& frame, const QString& root) {
    using namespace tarnvik;
    w_lib_search_objects* sheet = w_lib_search_objects::open_sheet(frame);
    if (sheet == nullptr)
        return;
    dw_store& form = sheet->uo_searchobjects->dw_searchprops->store();
    form.SetItem(1, QStringLiteral("rootdirectory"), dw_value(root));
    form.SetItem(1, QStringLiteral("objectname"), dw_value(QStringLiteral("*")));
    form.SetItem(1, QStringLiteral("includepbl"), dw_value(int64_t{1}));
    form.SetItem(1, QStringLiteral("includepbd"), dw_value(int64_t{0}));
    sheet->uo_searchobjects->cb_search->click();
}

// Saves the library list as `pdf` once it has its rows, and closes the
// frame's window as its close box does while the job runs (see
// TARNVIK_PDF_CLOSE).
void save_pdf_and_close(const QString& pdf) {
    using namespace tarnvik;
    auto* loaded = new QTimer(qApp);
    QObject::connect(loaded, &QTimer::timeout, [loaded, pdf] {
        w_lib_frame* frame = gw_frame();
        auto* sheet =
            frame != nullptr ? qobject_cast<w_s_library_dump*>(frame->get_active_sheet()) : nullptr;
        if (sheet == nullptr || udw_library_list::loads_under_way() > 0 ||
            udw_library_list::jobs_running() > 0 || sheet->dw_lib_blocks->RowCount() == 0)
            return;
        loaded->stop();
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        record(QStringLiteral("pdf"), list.Describe(QStringLiteral("evaluate('pagecount()',0)")));
        QTimer progress_shown;
        QObject::connect(&progress_shown, &QTimer::timeout, [&progress_shown, frame] {
            auto* progress = frame->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
            if (progress == nullptr || !progress->isVisible())
                return;
            progress_shown.stop();
            record(QStringLiteral("close"), QStringLiteral("asked"));
            tarnvik::test::window_system_close(frame->windowHandle());
        });
        progress_shown.start(0);
        list.SaveAs(pdf, dw_save_type::pdf);
    });
    loaded->start(20);
}

void write_settings_and_close(tarnvik::w_lib_frame& frame) {
    record_messages();
    if (tarnvik::nvo_app* app = tarnvik::gnv_app())
        app->uf_setprofilestring(QStringLiteral("Test"), QStringLiteral("Value"),
                                 QString(100'000, QLatin1Char('x')));
    frame.close();
}

}  // namespace

int main(int argc, char* argv[]) {
    using tarnvik::sheet_kind;
    const std::pair<sheet_kind, const char*> kinds[] = {
        {sheet_kind::library, "library"},     {sheet_kind::filemon, "filemon"},
        {sheet_kind::blockdump, "blockdump"}, {sheet_kind::editor, "editor"},
        {sheet_kind::search, "search"},
    };
    const QString exit_at = qEnvironmentVariable("TARNVIK_EXIT_AT");
    const QString search_root = qEnvironmentVariable("TARNVIK_SEARCH_EXIT");
    const QString pdf_close = qEnvironmentVariable("TARNVIK_PDF_CLOSE");
    const bool making_at_shown = qEnvironmentVariableIsSet("TARNVIK_MAKING_AT_SHOW");
    for (const auto& [kind, label] : kinds) {
        if (kind == sheet_kind::library &&
            (!exit_at.isEmpty() || !pdf_close.isEmpty() || making_at_shown))
            continue;  // the real library view's
        if (kind == sheet_kind::search && !search_root.isEmpty())
            continue;  // the real search sheet
        tarnvik::sheet_openers::set(kind, [label = QString::fromLatin1(label), search_root](
                                              tarnvik::w_lib_frame& frame, const QString& name) {
            record(label, name);
            if (!search_root.isEmpty())
                QTimer::singleShot(0, &frame,
                                   [&frame, search_root] { open_search(frame, search_root); });
            if (QFileInfo(name).fileName() == QLatin1String("write-settings.log"))
                QTimer::singleShot(0, &frame, [&frame] { write_settings_and_close(frame); });
            if (QFileInfo(name).fileName() == QLatin1String("close-frame.log")) {
                QTimer::singleShot(0, &frame, [&frame] {
                    frame.close();
                    QThread::msleep(2000);
                });
            }
        });
    }
    if (qEnvironmentVariableIsSet("TARNVIK_RECORD_MESSAGES"))
        record_messages();
    if (qEnvironmentVariableIsSet("TARNVIK_FREE_HOLD_MS")) {
        const auto hold_ms =
            static_cast<unsigned long>(qEnvironmentVariableIntValue("TARNVIK_FREE_HOLD_MS"));
        tarnvik::udw_library_list::set_free_hook([hold_ms] {
            record(QStringLiteral("freed"), QStringLiteral("rows"));
            QThread::msleep(hold_ms);
        });
    }
    if (!pdf_close.isEmpty())
        qAddPreRoutine([] { save_pdf_and_close(qEnvironmentVariable("TARNVIK_PDF_CLOSE")); });
    std::unique_ptr<exit_in_a_load> exit_plan;
    if (!exit_at.isEmpty())
        exit_plan = std::make_unique<exit_in_a_load>(exit_at);
    std::unique_ptr<making_at_show> making_plan_owned;
    if (making_at_shown) {
        making_plan_owned = std::make_unique<making_at_show>();
        making_plan = making_plan_owned.get();
        qAddPreRoutine([] { QCoreApplication::instance()->installEventFilter(making_plan); });
    }
    std::unique_ptr<exit_in_a_search> search_exit;
    if (!search_root.isEmpty())
        search_exit = std::make_unique<exit_in_a_search>();
    return tarnvik::tarnvik_app::run(argc, argv);
}
