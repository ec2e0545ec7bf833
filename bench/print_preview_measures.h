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

// Texts in the scripts whose shaped runs a PDF keeps as text in a span that
// gives their letters.
inline const std::vector<QString>& shaped_texts() {
    static const std::vector<QString> comments = {
        QStringLiteral(u"\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48 \u0E19\u0E49\u0E33\u0E43\u0E2A "
                       u"\u0E44\u0E21\u0E48\u0E21\u0E35"),
        QStringLiteral(u"\u1019\u103C\u1014\u103A\u1019\u102C \u1000\u103B\u1031\u1038\u1007"
                       u"\u1030\u1038"),
        QStringLiteral(u"\u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42 \u0F66\u0F90\u0F51\u0F0B"
                       u"\u0F61\u0F72\u0F42"),
        QStringLiteral(u"\u0939\u093F\u0928\u094D\u0926\u0940 \u092D\u093E\u0937\u093E "
                       u"\u0915\u094D\u0937\u0947\u0924\u094D\u0930"),
        QStringLiteral(u"\u0720\u072B\u0722\u0710 \u0723\u0718\u072A\u071D\u071D\u0710"),
    };
    return comments;
}

// A store of the first `rows` library entries with the page answers of its
// report (page() and pagecount() as printed), made once for each count;
// with `shaped`, every entry is named and commented in one of the shaped
// texts (the printed list shows the names; its comments lie past the page).
struct printed_list {
    dw_store store;
    dw_report_provider pages{store};
    dw_view_link link = store.set_view_provider(pages);
    bool shaped = false;

    explicit printed_list(int rows, bool with_shaped_comments = false)
        : shaped(with_shaped_comments) {
        store.SetDataObject(QStringLiteral("dw_lib_dump_objects"));
        const auto& all = entries();
        std::vector<s_libentry> records(all.begin(), all.begin() + rows);
        if (shaped) {
            const auto& texts = shaped_texts();
            for (size_t i = 0; i < records.size(); ++i) {
                const QString& text = texts[i % texts.size()];
                records[i].s_objectname = text + QStringLiteral(".srw");
                records[i].s_comment = text;
                records[i].i_comment_len = int16_t(text.size());
            }
        }
        store.assign_records(std::move(records));
    }
};

inline printed_list& printed_library_list(int rows, bool shaped = false) {
    static std::unique_ptr<printed_list> list;
    if (!list || list->store.RowCount() != rows || list->shaped != shaped)
        list = std::make_unique<printed_list>(rows, shaped);
    return *list;
}

// Every page of the list painted into one page-sized image, white before
// each page; with `shaped`, the list of shaped texts.
inline void paint_pages_qimage(benchmark::State& state, bool shaped) {
    printed_list& list = printed_library_list(static_cast<int>(state.range(0)), shaped);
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

inline void BM_paint_pages_qimage(benchmark::State& state) {
    paint_pages_qimage(state, false);
}

inline void BM_paint_pages_qimage_shaped(benchmark::State& state) {
    paint_pages_qimage(state, true);
}

}  // namespace tarnvik::bench
