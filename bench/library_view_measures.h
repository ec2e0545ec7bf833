// Opening the library view, shared by the programs that quote it: the
// synthetic Unicode library of state.range(0) entries opened through the
// frame's file opener, with the grid look and the saved sort "objectname A",
// until the list has finished its first paint.
#pragma once

#include <benchmark/benchmark.h>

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

inline bool has_grid_look(const udw_pbl_dump& list) {
    for (const auto& service : list.services())
        if (service->class_name() == u"unv_dw_gridlayout_srv")
            return true;
    return false;
}

inline void BM_library_view_open(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    frame_program& p = *the_program();
    if (lib.path.isEmpty()) {
        state.SkipWithError("the library could not be written");
        return;
    }
    int32_t rows = 0, painted_rows = 0;
    bool indicated = false, grid_look = false;
    for (auto _ : state) {
        save_sort(p, saved_sort);
        const auto start = std::chrono::steady_clock::now();
        w_s_library_dump* sheet = p.open(lib.path);
        if (sheet == nullptr || !frame_program::wait_for_paint(*sheet->dw_lib_blocks, 0)) {
            state.SkipWithError("the view did not open or did not paint");
            return;
        }
        const auto end = std::chrono::steady_clock::now();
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
    if (!indicated || !grid_look)
        state.SkipWithError("the view opened without the saved sort or the grid look");
}

}  // namespace tarnvik::bench
