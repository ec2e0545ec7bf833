// The print preview's report control on 100,000 rows of the library list
// ("dw_lib_dump_objects"), four pages in view (two rows of two at 50 %):
//  - one step to the next page until the view has repainted;
//  - a change of zoom (50 % and 52 % in turn, four pages in view at both)
//    until the view has repainted (its pages scaled from the old zoom); the
//    counter sharp_ms is the time until every page in view has been painted
//    anew at the new zoom, a page a turn of the event loop.
// Every repaint is made at once (QWidget::repaint), so the time is the
// paint's own.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "library_list_rows.h"
#include "print/u_dw_preview.h"

namespace tarnvik::bench {

// A preview of the library list's rows, shown with four pages in view.
struct preview_of_rows {
    u_dw_preview view;

    preview_of_rows() {
        view.store().SetDataObject(QStringLiteral("dw_lib_dump_objects"));
        view.store().assign_records(entries());
        view.store().Modify(QStringLiteral("datawindow.print.preview.zoom=50"));
        // Two A4 pages across and two down at 50 % (397 by 561 pixels each),
        // with the room between them.
        view.resize(900, 1170);
        view.show();
        QApplication::processEvents();
        view.ue_scroll_to_page(1);
        view.viewport()->repaint();
    }

    // Page images kept after the last paint: after a change of zoom, the
    // pages in view.
    int pages_kept() const { return view.cached_pages(); }
};

template <class Step>
void time_repaints(benchmark::State& state, preview_of_rows& p, Step step) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        p.view.viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

inline void BM_print_preview_page_step(benchmark::State& state) {
    preview_of_rows p;
    const int count = p.view.page_count();
    time_repaints(state, p,
                  [&] { p.view.ue_scroll_to_page(p.view.current_page() < count ? -3 : -1); });
    state.counters["pages"] = count;
    state.counters["pages_kept"] = p.pages_kept();
}

inline void BM_print_preview_zoom_repaint(benchmark::State& state) {
    preview_of_rows p;
    p.view.ue_scroll_to_page(100);
    p.view.viewport()->repaint();
    double sharp = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        p.view.ue_dwn_zoom(p.view.zoom() == 50 ? 52 : 50);
        p.view.viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        while (p.view.stale_pages_in_view() > 0)
            QApplication::processEvents();
        sharp += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
    }
    state.counters["sharp_ms"] = sharp / double(state.iterations());
    state.counters["pages_kept"] = p.pages_kept();
}

}  // namespace tarnvik::bench
