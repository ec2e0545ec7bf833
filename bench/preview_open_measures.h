// Opening the print preview of a list, shared by the programs that quote it:
// from the list's print preview command (what Data/Print Preview fires) until
// the preview's report control has finished its first paint, in a frame of
// the program:
//  - the library view of the synthetic Unicode library of state.range(0)
//    entries ("dw_lib_dump_objects");
//  - the cross-reference view of the bench's 1 GiB library (2.1 million
//    blocks, owner names from the drop-down) to its first preview page.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <chrono>

#include "frame_program.h"
#include "library_view_measures.h"
#include "print/u_dw_preview.h"
#include "print/w_printpreview.h"
#include "xref_view_measures.h"

namespace tarnvik::bench {

// The list's print preview command, timed until the preview's first paint;
// the preview window once it has painted, or null.
inline w_printpreview* open_preview(udw_base& list, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    list.ue_printpreview();
    // The preview is a window of the frame's; the one before was destroyed.
    const auto previews = list.window()->findChildren<w_printpreview*>();
    w_printpreview* window = previews.isEmpty() ? nullptr : previews.last();
    if (window == nullptr || window->dw_report == nullptr)
        return nullptr;
    int paints = 0;
    QObject::connect(window->dw_report, &u_dw_preview::page_painted, window,
                     [&paints] { ++paints; });
    const QDeadlineTimer deadline(120'000);
    while (paints == 0) {
        if (deadline.hasExpired())
            return nullptr;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return window;
}

inline void close_preview(w_printpreview* window) {
    const QPointer<w_printpreview> closing(window);
    window->close();
    frame_program::settle();
    delete closing.data();
}

inline void BM_print_preview_open(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    frame_program& p = *the_program();
    w_s_library_dump* sheet =
        open_listed(state, p, lib, "the library view did not open or did not paint");
    if (sheet == nullptr)
        return;
    int32_t rows = 0, pages = 0;
    for (auto _ : state) {
        double seconds = 0;
        w_printpreview* window = open_preview(*sheet->dw_lib_blocks, seconds);
        if (window == nullptr) {
            state.SkipWithError("the preview did not open or did not paint");
            break;
        }
        state.SetIterationTime(seconds);
        rows = window->dw_report->store().RowCount();
        pages = window->dw_report->page_count();
        close_preview(window);
    }
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    frame_program::close(sheet);
}

inline void BM_print_preview_xref_open(benchmark::State& state) {
    w_s_library_dump* library = nullptr;
    w_s_library_xref* sheet = open_large_xref(state, *the_program(), library);
    if (sheet == nullptr)
        return;
    int32_t rows = 0;
    bool names = true;
    for (auto _ : state) {
        double seconds = 0;
        w_printpreview* window = open_preview(*sheet->dw_lib, seconds);
        if (window == nullptr) {
            state.SkipWithError("the preview did not open or did not paint");
            break;
        }
        state.SetIterationTime(seconds);
        dw_store& report = window->dw_report->store();
        rows = report.RowCount();
        // Paper shows the owners' names as the list does.
        const int32_t last = rows;
        names = names && last > 0 &&
                report.shown_text(last, QStringLiteral("objectid")) ==
                    sheet->dw_lib->store().shown_text(last, QStringLiteral("objectid")) &&
                report.shown_text(last, QStringLiteral("objectid")) !=
                    report.GetItemString(last, QStringLiteral("objectid"));
        close_preview(window);
    }
    state.counters["rows"] = rows;
    frame_program::close(sheet);
    frame_program::close(library);
    if (!names)
        state.SkipWithError("the preview did not show the owners' names");
}

}  // namespace tarnvik::bench
