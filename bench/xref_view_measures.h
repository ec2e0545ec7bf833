// Opening the cross-reference view, shared by the programs that quote it: on
// the bench's 1 GiB library (2.1 million blocks, 22,048 owners), in a frame
// of the program with the saved sort "objectid A" (what a click on the
// Objectid header saves), from the library list's XRef action until the
// cross-reference sheet has finished its first paint, owner names and saved
// sort in place; and the longest time the window's thread goes meanwhile
// without turning its event loop.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "dump_view_measures.h"
#include "frame_program.h"
#include "large_library_measures.h"
#include "object_list_measures.h"
#include "support/event_loop_gaps.h"
#include "views/udw_library_list.h"
#include "views/udw_pbl_xref.h"
#include "views/w_s_library_blocks.h"
#include "views/w_s_library_dump.h"

namespace tarnvik::bench {

// The order a click on the Objectid header saves: the blocks by owner.
inline const QString saved_xref_sort = QStringLiteral("objectid A");

inline void save_xref_sort(frame_program& p, const QString& order) {
    p.save_setting(QStringLiteral("w_s_library_xref"), QStringLiteral("dw_lib_sort_expr"), order);
}

// The library view on `path` with its first row current, once painted.
inline w_s_library_dump* open_library(frame_program& p, const QString& path) {
    w_s_library_dump* sheet = p.open(path);
    if (sheet == nullptr || !frame_program::wait_for_paint(*sheet->dw_lib_blocks, 0))
        return nullptr;
    sheet->dw_lib_blocks->SetRow(1);
    return sheet;
}

// The library list's XRef action: the cross-reference sheet once it has
// painted, or null.
inline w_s_library_xref* open_xref(frame_program& p, w_s_library_dump& library) {
    library.dw_lib_blocks->ue_show_xref();
    auto* sheet = qobject_cast<w_s_library_xref*>(p.frame->get_active_sheet());
    if (sheet == nullptr || !frame_program::wait_for_paint(*sheet->dw_lib, 0))
        return nullptr;
    return sheet;
}

// The view shows owner names and the saved order with its indicator.
inline bool shows_names_and_sort(udw_pbl_xref& list) {
    // The saved order puts the blocks of the last owner, an entry, last.
    const int32_t last = list.RowCount();
    const QString owner = list.store().shown_text(last, QStringLiteral("objectid"));
    return last > 0 && !owner.isEmpty() &&
           owner != list.GetItemString(last, QStringLiteral("objectid")) &&
           list.Describe(QStringLiteral("datawindow.table.sort")) == saved_xref_sort &&
           list.Describe(QStringLiteral("datawindow.objects"))
               .contains(QStringLiteral("pfc_sortindicator_arrow_"));
}

// The cross-reference sheet of the bench's 1 GiB library with the saved
// sort, once painted, and in `library` the library view it was opened from;
// null, the benchmark skipped with the reason, when either is missing.
inline w_s_library_xref* open_large_xref(benchmark::State& state, frame_program& p,
                                         w_s_library_dump*& library) {
    library = nullptr;
    const written_library* lib = large_library_or_skip(state);
    if (!lib)
        return nullptr;
    save_xref_sort(p, saved_xref_sort);
    library = open_library(p, lib->path);
    w_s_library_xref* sheet = library ? open_xref(p, *library) : nullptr;
    if (sheet == nullptr)
        state.SkipWithError("the cross-reference did not open or did not paint");
    return sheet;
}

// The window's part of a cross-reference load once its job has ended, on
// the library at `path` (in the bench, one of 1,000,001 entries): the XRef
// action from the library list, the job let run to its end with the window's
// thread asleep, then the longest that thread goes without turning its event
// loop (its own CPU time, so that a loaded machine does not count) until the
// sheet has painted the rows it took: the take, the owners given to the
// drop-down, the sort the job did not do, the columns' fit and the first
// paint's look-ups. The median of the iterations is `take_ms`. Then, on the
// rows taken, what the window did of that work before the job did it, the
// drop-down's index built and the owners' names measured for the fit, timed
// on the window's thread (`window_way_ms`, the median), for a ratio in one
// run.
inline void xref_view_take(benchmark::State& state, const QString& path) {
    frame_program& p = *the_program();
    w_s_library_dump* library = path.isEmpty() ? nullptr : open_library(p, path);
    if (library == nullptr) {
        state.SkipWithError("the library could not be written or its view did not open");
        return;
    }
    std::vector<double> takes_ms, window_way_ms;
    int32_t rows = 0, owners = 0;
    bool widened = true;
    for (auto _ : state) {
        library->dw_lib_blocks->SetRow(1);
        library->dw_lib_blocks->ue_show_xref();
        auto* sheet = qobject_cast<w_s_library_xref*>(p.frame->get_active_sheet());
        if (sheet == nullptr || !sheet->dw_lib->loading()) {
            state.SkipWithError("the cross-reference did not start its load");
            return;
        }
        auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
        const auto started = std::chrono::steady_clock::now();
        while (udw_library_list::jobs_running() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const auto ended = std::chrono::steady_clock::now();
        test::event_loop_gaps gaps;
        gaps.start();
        const int paints = list.last_paint().paints;
        if (!frame_program::wait_for_paint(list, paints)) {
            state.SkipWithError("the cross-reference did not paint its rows");
            return;
        }
        gaps.stop();
        state.SetIterationTime(std::chrono::duration<double>(ended - started).count());
        takes_ms.push_back(gaps.longest_ms());
        rows = list.RowCount();
        owners = list.idw_lib_xref_objectid.RowCount();
        widened = widened && list.Describe(QStringLiteral("objectid.width")).toInt() > 229;
        dw_store* child = nullptr;
        if (list.GetChild(QStringLiteral("objectid"), child) == 1 && child != nullptr)
            window_way_ms.push_back(1000.0 * seconds_of([&] {
                                        child->index_dropdown(QStringLiteral("objectid"));
                                        list.fit_columns();
                                    }));
        frame_program::close(sheet);
    }
    for (auto* times : {&takes_ms, &window_way_ms})
        std::sort(times->begin(), times->end());
    if (!takes_ms.empty())
        state.counters["take_ms"] = takes_ms[takes_ms.size() / 2];
    if (!window_way_ms.empty())
        state.counters["window_way_ms"] = window_way_ms[window_way_ms.size() / 2];
    state.counters["rows"] = rows;
    state.counters["owners"] = owners;
    frame_program::close(library);
    if (!widened)
        state.SkipWithError("the first load did not fit the owner column to the names");
}

// `peak_flag`: the flag with which this program, started again, measures the
// view's peak memory (see block_views_bench.cpp); null for no such measure.
inline void xref_view_open(benchmark::State& state, const char* peak_flag) {
    const written_library* lib = large_library_or_skip(state);
    if (!lib)
        return;
    frame_program& p = *the_program();
    w_s_library_dump* library = open_library(p, lib->path);
    if (library == nullptr) {
        state.SkipWithError("the library view did not open");
        return;
    }
    int32_t rows = 0;
    bool shown = true;
    double arrays = 0;
    std::vector<double> gaps_ms;
    for (auto _ : state) {
        save_xref_sort(p, saved_xref_sort);
        library->dw_lib_blocks->SetRow(1);
        test::event_loop_gaps gaps;
        const auto start = std::chrono::steady_clock::now();
        gaps.start();
        w_s_library_xref* sheet = open_xref(p, *library);
        gaps.stop();
        if (sheet == nullptr) {
            state.SkipWithError("the cross-reference did not open or did not paint");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
        gaps_ms.push_back(gaps.longest_ms());
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
        rows = list.RowCount();
        shown = shown && shows_names_and_sort(list);
        frame_program::close(sheet);
    }
    // The records a load makes the rows of, which its own library object
    // holds while it loads: read once more, apart from the view.
    {
        unv_library records;
        records.uf_set_filename(lib->path);
        if (records.uf_load_library_xref() == 1)
            arrays = xref_arrays_kib(records);
    }
    state.counters["rows"] = rows;
    state.counters["arrays_kib"] = arrays;
    // The median of the openings: the figure of a typical one, not of one
    // that met the heap giving memory back or a cold disk cache.
    std::sort(gaps_ms.begin(), gaps_ms.end());
    if (!gaps_ms.empty())
        state.counters["longest_gap_ms"] = gaps_ms[gaps_ms.size() / 2];
    const long peak = peak_flag != nullptr ? peak_kib_in_child(peak_flag, lib->path) : 0;
    if (peak > 0) {
        state.counters["peak_kib"] = static_cast<double>(peak);
        state.counters["peak_ratio"] = static_cast<double>(peak) / arrays;
    }
    frame_program::close(library);
    if (!shown)
        state.SkipWithError("the view showed no owner names or not the saved sort");
    else if (peak_flag != nullptr && peak <= 0)
        state.SkipWithError("the measuring process failed");
}

}  // namespace tarnvik::bench
