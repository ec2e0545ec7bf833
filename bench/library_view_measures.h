// Opening the library view, shared by the programs that quote it: the
// synthetic Unicode library of state.range(0) entries opened through the
// frame's file opener, with the grid look and the saved sort "objectname A",
// until the list has finished its first paint; beside its time, the longest
// the event loop stood still meanwhile (stall_ms, the mean over the
// iterations of each one's longest).
#pragma once

#include <benchmark/benchmark.h>

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "frame_program.h"
#include "lists/unv_dw_base_srv.h"
#include "synthetic_library.h"
#include "views/udw_pbl_dump.h"
#include "views/w_s_library_dump.h"

namespace tarnvik::bench {

// The saved order the library sheets read when they open.
inline void save_sort(frame_program& p, const QString& order) {
    p.save_setting(QStringLiteral("w_s_library_dump"), QStringLiteral("dw_lib_blocks_sort_expr"),
                   order);
}

inline const QString saved_sort = QStringLiteral("objectname A");

// The sheet of `lib` opened under the saved sort, once its list has painted
// the rows; null, and the benchmark skipped with `failed`, when the library
// was not written, the sheet did not open or its list did not paint.
inline w_s_library_dump* open_listed(benchmark::State& state, frame_program& p,
                                     const written_library& lib, const char* failed) {
    save_sort(p, saved_sort);
    w_s_library_dump* sheet = lib.path.isEmpty() ? nullptr : p.open(lib.path);
    if (sheet == nullptr || !frame_program::wait_for_paint(*sheet->dw_lib_blocks, 0)) {
        state.SkipWithError(failed);
        return nullptr;
    }
    return sheet;
}

inline bool has_grid_look(const udw_pbl_dump& list) {
    for (const auto& service : list.services())
        if (service->class_name() == u"unv_dw_gridlayout_srv")
            return true;
    return false;
}

// The longest time between two turns of the event loop while it runs: a
// zero-interval timer fires on every turn. Wall-clock time, as the user
// waits it.
class event_loop_stall {
public:
    event_loop_stall() {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { turn(); });
    }
    void start() {
        longest_ = {};
        last_ = std::chrono::steady_clock::now();
        timer_.start();
    }
    void stop() {
        turn();
        timer_.stop();
    }
    double longest_ms() const {
        return std::chrono::duration<double, std::milli>(longest_).count();
    }

private:
    void turn() {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    std::chrono::steady_clock::duration longest_{};
    std::chrono::steady_clock::time_point last_;
};

inline void BM_library_view_open(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    frame_program& p = *the_program();
    if (lib.path.isEmpty()) {
        state.SkipWithError("the library could not be written");
        return;
    }
    int32_t rows = 0, painted_rows = 0;
    bool indicated = false, grid_look = false;
    event_loop_stall stall;
    double stall_ms = 0;
    for (auto _ : state) {
        save_sort(p, saved_sort);
        const auto start = std::chrono::steady_clock::now();
        stall.start();
        w_s_library_dump* sheet = p.open(lib.path);
        // The list may paint itself empty while the library loads off the
        // window's thread: what counts is its first paint with the rows.
        const int empty_paints = sheet ? sheet->dw_lib_blocks->last_paint().paints : 0;
        if (sheet == nullptr ||
            !frame_program::wait_for_paint(*sheet->dw_lib_blocks, empty_paints)) {
            state.SkipWithError("the view did not open or did not paint");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        stall.stop();
        stall_ms += stall.longest_ms();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        rows = list.RowCount();
        painted_rows = list.last_paint().painted_rows;
        indicated = list.Describe(QStringLiteral("datawindow.objects"))
                        .contains(QStringLiteral("pfc_sortindicator_arrow_"));
        grid_look = has_grid_look(list);
        p.close(sheet);
    }
    state.counters["rows"] = rows;
    state.counters["painted_rows"] = painted_rows;  // of the first paint
    state.counters["stall_ms"] = benchmark::Counter(stall_ms, benchmark::Counter::kAvgIterations);
    if (!indicated || !grid_look)
        state.SkipWithError("the view opened without the saved sort or the grid look");
}

}  // namespace tarnvik::bench
