// The printed library entry list as the print benchmarks measure it, shared
// by the programs that quote it: 100,000 entries of the list definition
// "dw_lib_dump_objects" laid out on pages, and every page painted into a
// QImage at 96 dpi, as a print or PDF job paints them.
#pragma once

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <memory>
#include <vector>

#include "library_list_rows.h"
#include "runtime/datawindow/dw_report_provider.h"
#include "runtime/datawindow/dw_store.h"

namespace tarnvik::bench {

// A store of the first `rows` library entries with the page answers of its
// report (page() and pagecount() as printed), made once for each count.
struct printed_list {
    dw_store store;
    dw_report_provider pages{store};
    dw_view_link link = store.set_view_provider(pages);

    explicit printed_list(int rows) {
        store.SetDataObject(QStringLiteral("dw_lib_dump_objects"));
        const auto& all = entries();
        store.assign_records(std::vector(all.begin(), all.begin() + rows));
    }
};

inline printed_list& printed_library_list(int rows) {
    static std::unique_ptr<printed_list> list;
    if (!list || list->store.RowCount() != rows)
        list = std::make_unique<printed_list>(rows);
    return *list;
}

// Every page of the list painted into one page-sized image, white before
// each page.
inline void BM_paint_pages_qimage(benchmark::State& state) {
    printed_list& list = printed_library_list(static_cast<int>(state.range(0)));
    dw_report& report = list.pages.report();
    const QSizeF size = report.page_size_px();
    QImage page(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        pages = report.page_count();
        for (int p = 1; p <= pages; ++p) {
            page.fill(Qt::white);
            QPainter painter(&page);
            report.paint_page(painter, p);
        }
        benchmark::DoNotOptimize(page.constBits());
    }
    state.counters["pages"] = pages;
}

}  // namespace tarnvik::bench
