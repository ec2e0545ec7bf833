#pragma once

// The program as the view benchmarks run it: its services and its frame, on
// an INI, config folder, runtime folder and instance name of its own, with
// scripted dialogs, and the views' openers registered.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMdiArea>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>

#include "app/app_environment.h"
#include "app/w_lib_frame.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/window_state.h"
#include "views/udw_library_list.h"
#include "views/w_s_library_dump.h"

namespace tarnvik::bench {

struct frame_program {
    test::app_environment env;
    w_lib_frame* frame = nullptr;

    frame_program() {
        tarnvik_app::register_view_openers(true);
        frame = &env.open_frame();
    }
    ~frame_program() {
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }

    // A saved value the sheets read when they open, such as a list's order.
    void save_setting(const QString& section, const QString& key, const QString& value) {
        env.app().gnv_app->uf_setprofilestring(section, key, value);
    }

    // Runs what the event loop would: posted events and deferred deletions.
    static void settle() {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Processes events until `list` has finished more than `paints` paints:
    // false when none came within 60 seconds.
    // A list that loads its library off the window's thread paints the rows
    // only once it has taken them: the paint counted is one after the turn
    // of the event loop that took them began, since that turn may paint them
    // too.
    static bool wait_for_paint(const dw_control& list, int paints) {
        const QDeadlineTimer deadline(60'000);
        if (const auto* loading = qobject_cast<const udw_library_list*>(&list);
            loading != nullptr && loading->loading()) {
            while (loading->loading()) {
                if (deadline.hasExpired())
                    return false;
                paints = std::max(paints, list.last_paint().paints);
                QApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        }
        while (list.last_paint().paints <= paints) {
            if (deadline.hasExpired())
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    // Opens `path` as File/Open does: the library sheet, or null.
    w_s_library_dump* open(const QString& path) {
        frame->wf_openfile(path);
        return qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
    }

    static void close(QWidget* sheet) {
        window_of(sheet)->close();
        settle();
    }
};

// Processes events until `done()` holds or `at_most` has passed; whether
// it holds.
template <class Done>
bool turn_until(Done&& done, std::chrono::milliseconds at_most) {
    const auto until = std::chrono::steady_clock::now() + at_most;
    while (!done() && std::chrono::steady_clock::now() < until)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// Holds a list's reload to one of its steps: the lists' read hook tells,
// while this lives, when a load's read has ended.
class reload_steps {
public:
    reload_steps() {
        udw_library_list::set_read_hook([this] { read_ended_ = true; });
    }
    ~reload_steps() { udw_library_list::set_read_hook({}); }
    reload_steps(const reload_steps&) = delete;
    reload_steps& operator=(const reload_steps&) = delete;

    // Starts a reload of `list` and lets the event loop turn until the load
    // is 50 ms into its read (`step` 0) or its read has ended (any other
    // step): whether it got there.
    bool reload_to(udw_library_list& list, int step) {
        read_ended_ = false;
        list.ue_reload();
        if (step == 0) {
            turn_until([] { return false; }, std::chrono::milliseconds(50));
            return !read_ended_;
        }
        return turn_until([this] { return read_ended_.load(); }, std::chrono::seconds(60));
    }

private:
    std::atomic<bool> read_ended_{false};
};

// The one program of a benchmark process, made in main() after the
// application and gone before it.
inline std::unique_ptr<frame_program>& the_program() {
    static std::unique_ptr<frame_program> made;
    return made;
}

// The main of a program that benchmarks the program's frame: offscreen, on a
// runtime folder of its own, the program made after the application and gone
// before it. Started as `flag path`, it runs `measure(path)` in place of the
// benchmarks (the child's side of a measure of memory) and ends with its
// status.
template <class Measure>
int run_frame_benchmarks(int argc, char** argv, const char* flag, Measure measure) {
    // Never a window on the user's desktop, nor a file in a shared runtime folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::scoped_runtime_folder runtime;
    QApplication app(argc, argv);
    int status = 0;
    the_program() = std::make_unique<frame_program>();
    if (argc == 3 && std::strcmp(argv[1], flag) == 0) {
        status = measure(QFile::decodeName(argv[2]));
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    // The frame and the services go before the application.
    the_program().reset();
    return status;
}

// The same for a program whose benchmarks need no measure of a child process.
inline int run_frame_benchmarks(int argc, char** argv) {
    return run_frame_benchmarks(argc, argv, "", [](const QString&) { return 1; });
}

}  // namespace tarnvik::bench
