// The list control on screen: one full repaint of the visible rows of the
// library entry list holding 100,000 entries, with the grid look's
// expressions on (every cell's colour and border evaluated per row); and the
// texts of its last row read as a screen reader reads them, for a short and
// the long list (the time should not grow with the rows).
#include "library_list_rows.h"
#include "runtime/datawindow/dw_control.h"
#include "widget_bench_main.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>

using namespace tarnvik;

namespace {

using bench::apply_grid_look;
using bench::entries;

void BM_full_repaint_of_visible_rows(benchmark::State& state) {
    dw_control list;
    list.resize(1600, 900);
    list.SetDataObject("dw_lib_dump_objects");
    apply_grid_look(list.store());
    list.assign_records(entries());
    list.SetRow(50'010);
    list.ScrollToRow(50'000);
    list.show();
    QApplication::processEvents();
    for (auto _ : state)
        list.viewport()->repaint();
    state.counters["rows"] = list.last_paint().painted_rows;
    state.counters["list_rows"] = list.RowCount();
}

BENCHMARK(BM_full_repaint_of_visible_rows)->Unit(benchmark::kMillisecond);

void BM_accessible_texts_of_the_last_row(benchmark::State& state) {
    dw_control list;
    list.SetDataObject("dw_lib_dump_objects");
    apply_grid_look(list.store());
    const auto& all = entries();
    list.assign_records(std::vector(all.begin(), all.begin() + state.range(0)));
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(&list)->tableInterface();
    const int last = table->rowCount() - 1;
    for (auto _ : state)
        for (int c = 0; c < table->columnCount(); ++c)
            benchmark::DoNotOptimize(table->cellAt(last, c)->text(QAccessible::Name));
    state.counters["list_rows"] = list.RowCount();
}

BENCHMARK(BM_accessible_texts_of_the_last_row)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_widget_benchmarks(argc, argv);
}
