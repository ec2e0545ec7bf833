// Texts that need shaping against Latin ones, on the screen and measured.
// The library entry list of 100,000 entries in the grid look, its names
// either all Latin or two thirds Arabic and Hebrew (the rest Latin), each
// name as long as its Latin twin: one full repaint of the visible rows, and
// one step of a sideways scroll (the strip that comes into view painted).
// And the width of one name measured as a column's fit measures it, a name
// not measured before each time (XRef's owners are each measured once).
#include "library_list_rows.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_painter.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <cstdlib>

using namespace tarnvik;

namespace {

enum class script { latin, arabic_and_hebrew };

// The `i`th name of a list of `s`: a word and a number, of the same length
// in every script.
QString name_of(script s, size_t i) {
    const QString number = QString::number(100'000 + i % 900'000);
    if (s == script::arabic_and_hebrew && i % 3 == 1)
        return QStringLiteral(u"نافذة_المبيعات_") + number;
    if (s == script::arabic_and_hebrew && i % 3 == 2)
        return QStringLiteral(u"חלון_המכירות_") + number + u'_';
    return QStringLiteral("w_sales_window_") + number;
}

const std::vector<s_libentry>& entries_in(script s) {
    static std::vector<s_libentry> latin, shaped;
    std::vector<s_libentry>& rows = s == script::latin ? latin : shaped;
    if (rows.empty()) {
        rows = bench::entries();
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].s_objectname = name_of(s, i);
    }
    return rows;
}

// The list shown on the middle of its rows, `width` pixels wide.
void show_list(dw_control& list, script s, int width) {
    list.resize(width, 900);
    list.SetDataObject("dw_lib_dump_objects");
    bench::apply_grid_look(list.store());
    list.assign_records(entries_in(s));
    list.SetRow(50'010);
    list.ScrollToRow(50'000);
    list.show();
    QApplication::processEvents();
}

void BM_shaped_list_repaint(benchmark::State& state) {
    const auto s = script(state.range(0));
    dw_control list;
    show_list(list, s, 1600);
    for (auto _ : state)
        list.viewport()->repaint();
    state.SetLabel(s == script::latin ? "Latin" : "two thirds Arabic and Hebrew");
    state.counters["rows"] = list.last_paint().painted_rows;
}

BENCHMARK(BM_shaped_list_repaint)
    ->Arg(int(script::latin))
    ->Arg(int(script::arabic_and_hebrew))
    ->Unit(benchmark::kMillisecond);

void BM_shaped_list_sideways_scroll_step(benchmark::State& state) {
    const auto s = script(state.range(0));
    dw_control list;
    show_list(list, s, 1600);
    // Narrower than the name column and on its middle, so that the strip
    // each step brings into view crosses every row's name.
    const QRect name = list.painted_rect(QStringLiteral("objectname"), 50'000);
    list.resize(name.width() / 2 + list.verticalScrollBar()->sizeHint().width(), 900);
    QApplication::processEvents();
    QScrollBar* bar = list.horizontalScrollBar();
    bar->setValue(name.left() + name.width() / 4);
    QApplication::processEvents();
    const int step = bar->singleStep();
    const int from = bar->value();
    if (from - 2 * step < 0 || from + 2 * step > bar->maximum()) {
        state.SkipWithError("the list does not scroll sideways");
        return;
    }
    int direction = 1;
    const int paints = list.last_paint().paints;
    for (auto _ : state) {
        // To and fro about the middle of the names.
        if (std::abs(bar->value() + direction * step - from) > 2 * step)
            direction = -direction;
        bar->setValue(bar->value() + direction * step);
        QApplication::processEvents();
    }
    state.SetLabel(s == script::latin ? "Latin" : "two thirds Arabic and Hebrew");
    state.counters["paints_per_step"] =
        double(list.last_paint().paints - paints) / double(state.iterations());
    state.counters["step_px"] = step;
}

BENCHMARK(BM_shaped_list_sideways_scroll_step)
    ->Arg(int(script::latin))
    ->Arg(int(script::arabic_and_hebrew))
    ->Unit(benchmark::kMillisecond);

void BM_shaped_name_measure(benchmark::State& state) {
    const bool hebrew = state.range(0) != 0;
    // Names no measure has seen: more than any cache of texts holds.
    constexpr size_t names = 50'000;
    std::vector<QString> texts;
    texts.reserve(names);
    for (size_t i = 0; i < names; ++i)
        texts.push_back(hebrew ? QStringLiteral(u"חלון_המכירות_") + QString::number(100'000 + i)
                               : QStringLiteral("w_sales_windo_") + QString::number(100'000 + i));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setStyleStrategy(dw_text_strategy);
    dw_text_measure measure(font);
    size_t i = 0;
    for (auto _ : state) {
        measure.add(texts[i]);
        i = (i + 1) % names;
    }
    benchmark::DoNotOptimize(measure.width());
    state.SetLabel(hebrew ? "Hebrew" : "Latin");
}

BENCHMARK(BM_shaped_name_measure)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_widget_benchmarks(argc, argv);
}
