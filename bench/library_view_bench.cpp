// The library view on the synthetic Unicode library of 100,000 entries (the
// one the object list benchmark reads), in a frame of the program with an INI
// of its own in a temporary folder, the grid look on (the sheet attaches it)
// and the saved sort "objectname A":
//  - opening the library through the frame's file opener until the list has
//    finished its first paint;
//  - a reload of 200,000 entries, sound and with every row naming one first
//    block, until the list has painted them, with the longest the event loop
//    stood still;
//  - a Cancel of that reload in each of its steps (the read, the first rows
//    made, the rows made a while), until the list has heard that the job
//    ended;
//  - a left click on the Name header until the list has repainted, sorted,
//    with its sort indicator;
//  - a left click on the Name header while a reload of 200,000 entries runs
//    (in the read, as the rows are made), with the longest the event loop
//    stood still from the click until the list has painted the new rows;
//  - the peak memory of opening the view beside that of making the object
//    list, each measured in a fresh process;
//  - File > Exit given while the program, started as a process on a library
//    of 1,000,001 entries, reads its entries: from the Exit until the
//    process has ended, the ending program keeping what the cancelled load
//    made (as it does) or freeing it row by row (as it did);
// and the object list itself, so that the ratios come from one run.
//
// Always on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/globals.h"
#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "frame_program.h"
#include "library_view_measures.h"
#include "lists/unv_dw_base_srv.h"
#include "menus/m_frame.h"
#include "object_list_measures.h"
#include "runtime/menu_item.h"
#include "synthetic_library.h"
#include "views/udw_library_list.h"
#include "views/udw_pbl_dump.h"
#include "views/w_s_library_dump.h"

using namespace tarnvik;

namespace {

using bench::BM_library_view_open;
using bench::BM_object_list;
using bench::open_listed;
using bench::peak_kib_in_child;
using bench::reset_peak;
using bench::save_sort;
using bench::saved_sort;
using bench::status_kib;
using bench::unicode_library;
using bench::written_library;

using bench::frame_program;
using bench::the_program;
using bench::turn_until;

// A left click at `at` in the list's viewport, as the window system sends it.
void left_click(udw_pbl_dump& list, QPoint at) {
    QWidget* viewport = list.viewport();
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
}

// --- a header click

void BM_library_view_header_sort(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    frame_program& p = *the_program();
    w_s_library_dump* sheet = open_listed(state, p, lib, "the view did not open or did not paint");
    if (sheet == nullptr)
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();
    QString first_before, first_after;
    bool sorted_each_time = true;
    for (auto _ : state) {
        const int paints = list.last_paint().paints;
        first_before = list.GetItemString(1, QStringLiteral("objectname"));
        const auto start = std::chrono::steady_clock::now();
        left_click(list, header);
        if (!frame_program::wait_for_paint(list, paints)) {
            state.SkipWithError("no repaint after the header click");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // Each click turns the order of the Name column round.
        first_after = list.GetItemString(1, QStringLiteral("objectname"));
        sorted_each_time = sorted_each_time && first_after != first_before &&
                           list.Describe(QStringLiteral("datawindow.objects"))
                               .contains(QStringLiteral("pfc_sortindicator_arrow_"));
    }
    state.counters["rows"] = list.RowCount();
    p.close(sheet);
    if (!sorted_each_time)
        state.SkipWithError("a click did not turn the order round or left no sort indicator");
}

// --- a reload

// The frame's reload (F5) of the open sheet until the list has painted the
// rows read again, with the longest the event loop stood still meanwhile
// (stall_ms, the mean over the iterations of each one's longest) and that of
// the open before them (open_stall_ms); the library sound, or with every row
// naming one first block when state.range(1) is 1, so that the load marks
// each damaged.
void BM_library_view_reload(benchmark::State& state) {
    const written_library& lib =
        unicode_library(static_cast<int>(state.range(0)), state.range(1) != 0);
    frame_program& p = *the_program();
    save_sort(p, saved_sort);
    bench::event_loop_stall stall;
    stall.start();
    w_s_library_dump* sheet = lib.path.isEmpty() ? nullptr : p.open(lib.path);
    if (sheet == nullptr || !frame_program::wait_for_paint(
                                *sheet->dw_lib_blocks, sheet->dw_lib_blocks->last_paint().paints)) {
        state.SkipWithError("the view did not open or did not paint");
        return;
    }
    stall.stop();
    const double open_stall_ms = stall.longest_ms();
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    double stall_ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        stall.start();
        const int paints = list.last_paint().paints;
        list.ue_reload();
        // The list may paint the rows it held while the library is read
        // again: what counts is its first paint once it has taken the rows.
        while (list.loading())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!frame_program::wait_for_paint(list, paints)) {
            state.SkipWithError("no repaint after the reload");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        stall.stop();
        stall_ms += stall.longest_ms();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["rows"] = list.RowCount();
    state.counters["open_stall_ms"] = open_stall_ms;
    state.counters["stall_ms"] = benchmark::Counter(stall_ms, benchmark::Counter::kAvgIterations);
    p.close(sheet);
}

// --- a Cancel

// A reload of 200,000 entries cancelled in one of its steps: 50 ms into the
// read (state.range(0) 0), as the read ends and the rows begin to be made
// (1), and 100 ms into the making and sorting of the rows (2). Times the
// Cancel until the list has heard that the job ended (the iteration's time);
// the list then holds no rows.
void BM_library_view_cancel(benchmark::State& state) {
    const written_library& lib = unicode_library(200'000);
    frame_program& p = *the_program();
    w_s_library_dump* sheet = open_listed(state, p, lib, "the view did not open or did not paint");
    if (sheet == nullptr)
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const int phase = static_cast<int>(state.range(0));
    bench::reload_steps steps;
    bool in_phase = true;
    bool emptied = true;
    for (auto _ : state) {
        in_phase = steps.reload_to(list, phase) && in_phase;
        if (phase == 2)
            turn_until([] { return false; }, std::chrono::milliseconds(100));
        in_phase = in_phase && list.loading();
        const auto start = std::chrono::steady_clock::now();
        list.cancel_load();
        if (!turn_until([&] { return !list.loading(); }, std::chrono::seconds(60))) {
            state.SkipWithError("the load did not end after its Cancel");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        emptied = emptied && list.RowCount() == 0;
    }
    p.close(sheet);
    if (!in_phase)
        state.SkipWithError("the load was not in the step asked for when cancelled");
    else if (!emptied)
        state.SkipWithError("a cancelled load left rows in the list");
}

// --- a header click during a reload

// A reload of 200,000 entries under the order "objectname A", and a left
// click on the Name header 50 ms into the read (state.range(0) 0) or as the
// read ends and the rows begin to be made (1). The iteration's time is the
// longest the event loop stood still from the click until the list has
// painted the new rows, the click's own handling among it (click_ms); the
// rows must come in the clicked order, Name descending.
void BM_library_view_header_click_reload(benchmark::State& state) {
    const written_library& lib = unicode_library(200'000);
    frame_program& p = *the_program();
    w_s_library_dump* sheet = open_listed(state, p, lib, "the view did not open or did not paint");
    if (sheet == nullptr)
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();
    const int phase = static_cast<int>(state.range(0));
    bench::reload_steps steps;
    bench::event_loop_stall stall;
    double click_ms = 0;
    bool in_phase = true;
    bool ordered = true;
    for (auto _ : state) {
        // Each iteration starts from the saved order, ascending.
        if (list.SetSort(saved_sort) != 1 || list.Sort() != 1) {
            state.SkipWithError("the list refused its saved order");
            break;
        }
        in_phase = steps.reload_to(list, phase) && in_phase;
        in_phase = in_phase && list.loading();
        stall.start();
        const int paints = list.last_paint().paints;
        const auto start = std::chrono::steady_clock::now();
        left_click(list, header);
        const auto clicked = std::chrono::steady_clock::now();
        if (!frame_program::wait_for_paint(list, paints)) {
            state.SkipWithError("no repaint after the reload");
            break;
        }
        stall.stop();
        click_ms += std::chrono::duration<double, std::milli>(clicked - start).count();
        state.SetIterationTime(stall.longest_ms() / 1000.0);
        const QString first = list.GetItemString(1, QStringLiteral("objectname"));
        const QString last = list.GetItemString(list.RowCount(), QStringLiteral("objectname"));
        ordered =
            ordered && list.RowCount() == 200'000 && first.compare(last, Qt::CaseInsensitive) > 0;
    }
    state.counters["rows"] = list.RowCount();
    state.counters["click_ms"] = benchmark::Counter(click_ms, benchmark::Counter::kAvgIterations);
    p.close(sheet);
    if (!in_phase)
        state.SkipWithError("the load was not in the step asked for at the click");
    else if (!ordered)
        state.SkipWithError("the rows did not come in the clicked order");
}

// --- peak memory

// The child's side for the view: a small library opened and closed first, so
// that what every sheet shares (the frame's fonts, the context menu, the
// table of object kinds) is loaded; then the library opened until its first
// paint. Prints the growth of the peak over the resident set before.
int measure_library_view(const QString& path) {
    frame_program& p = *the_program();
    save_sort(p, saved_sort);
    w_s_library_dump* warm = p.open(unicode_library(2).path);
    if (warm == nullptr || !frame_program::wait_for_paint(*warm->dw_lib_blocks, 0))
        return 1;
    p.close(warm);
    reset_peak();
    const long before = status_kib("VmRSS");
    w_s_library_dump* sheet = p.open(path);
    if (sheet == nullptr || !frame_program::wait_for_paint(*sheet->dw_lib_blocks, 0) ||
        sheet->dw_lib_blocks->RowCount() < 1)
        return 1;
    std::printf("%ld\n", status_kib("VmHWM") - before);
    std::fflush(stdout);
    return 0;
}

void BM_library_view_peak_memory(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    long view = -1, objects = -1;
    for (auto _ : state) {
        view = peak_kib_in_child("--measure-library-view", lib.path);
        objects = peak_kib_in_child("--measure-object-list", lib.path);
    }
    if (view <= 0 || objects <= 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    state.counters["view_KiB"] = static_cast<double>(view);
    state.counters["object_list_KiB"] = static_cast<double>(objects);
    state.counters["ratio"] = static_cast<double>(view) / static_cast<double>(objects);
}

// --- Exit during a large load

// The child's side: the program as it runs (tarnvik_app::run) on `path`,
// which gives File > Exit once the read of its `entries` entries has begun
// and prints "exit" as it does. With `keep` false the ending program frees
// what the cancelled load made, as it did before it kept it.
int exit_during_load(char* self, const QString& path, int64_t entries, bool keep) {
    std::atomic<bool> given{false};
    udw_library_list::set_progress_hook([&given, entries, keep](int64_t, int64_t total) {
        if (total != entries || given.exchange(true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [keep] {
                w_lib_frame* frame = gw_frame();
                if (frame == nullptr)
                    return;
                if (!keep)
                    QObject::connect(frame, &w_lib_frame::closing_for_good,
                                     [] { udw_library_list::set_program_ending(false); });
                std::printf("exit\n");
                std::fflush(stdout);
                frame->menu_id()->item(QStringLiteral("m_exit"))->action()->trigger();
            },
            Qt::QueuedConnection);
    });
    QByteArray file = QFile::encodeName(path);
    char* arguments[] = {self, file.data(), nullptr};
    int count = 2;
    return tarnvik_app::run(count, arguments);
}

void BM_exit_during_large_load(benchmark::State& state) {
    constexpr int entries = 1'000'001;
    const written_library& lib = unicode_library(entries);
    const bool keep = state.range(0) != 0;
    QTemporaryDir folder;
    if (lib.path.isEmpty() || !folder.isValid()) {
        state.SkipWithError("the library could not be written");
        return;
    }
    QDir(folder.path()).mkdir(QStringLiteral("runtime"));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TARNVIK_INI", folder.filePath("tarnvik.ini"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", folder.filePath("runtime"));
    environment.insert("TMPDIR", folder.path());
    bool ended_well = true;
    for (auto _ : state) {
        environment.insert("TARNVIK_INSTANCE",
                           QString::number(QDateTime::currentMSecsSinceEpoch()));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--exit-during-load"), lib.path,
                     keep ? QStringLiteral("keep") : QStringLiteral("free")});
        QByteArray out;
        const QDeadlineTimer deadline(300'000);
        while (!out.contains("exit") && child.state() != QProcess::NotRunning &&
               !deadline.hasExpired()) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QElapsedTimer since_exit;
        since_exit.start();
        if (!out.contains("exit") || !child.waitForFinished(300'000)) {
            state.SkipWithError("the program gave no Exit or did not end");
            child.kill();
            child.waitForFinished();
            return;
        }
        state.SetIterationTime(static_cast<double>(since_exit.nsecsElapsed()) / 1e9);
        ended_well =
            ended_well && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    }
    if (!ended_well)
        state.SkipWithError("the program did not end with status 0");
}

BENCHMARK(BM_object_list)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_open)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_reload)
    ->ArgsProduct({{200'000}, {0, 1}})
    ->ArgNames({"entries", "one_block"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_cancel)
    ->DenseRange(0, 2)
    ->ArgNames({"step"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_header_click_reload)
    ->DenseRange(0, 1)
    ->ArgNames({"step"})
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_header_sort)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_library_view_peak_memory)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_exit_during_large_load)
    ->DenseRange(0, 1)
    ->ArgNames({"keep"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--exit-during-load") == 0)
        return exit_during_load(argv[0], QFile::decodeName(argv[2]), 1'000'001,
                                std::strcmp(argv[3], "keep") == 0);
    // Never a window on the user's desktop, nor a file in a shared runtime folder.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const test::scoped_runtime_folder runtime;
    QApplication app(argc, argv);
    int status = 0;
    if (argc == 3 && std::strcmp(argv[1], "--measure-object-list") == 0) {
        status = bench::measure_object_list(QFile::decodeName(argv[2]));
    } else {
        the_program() = std::make_unique<frame_program>();
        if (argc == 3 && std::strcmp(argv[1], "--measure-library-view") == 0) {
            status = measure_library_view(QFile::decodeName(argv[2]));
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
        // The frame and the services go before the application.
        the_program().reset();
    }
    return status;
}
