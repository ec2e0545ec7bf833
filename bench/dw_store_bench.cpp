// The list component without a window: 100,000 library entries in the
// library entry list with the grid look's expressions on: assignment, sort by
// one and by three columns, a like filter and a find.
#include "library_list_rows.h"
#include "runtime/datawindow/dw_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace tarnvik;

namespace {

using bench::apply_grid_look;
using bench::entries;

struct loaded_list {
    dw_store store;
    loaded_list() {
        store.SetDataObject("dw_lib_dump_objects");
        apply_grid_look(store);
        store.assign_records(entries());
        store.SetRow(1);
    }
};

void BM_assign(benchmark::State& state) {
    dw_store store;
    store.SetDataObject("dw_lib_dump_objects");
    apply_grid_look(store);
    const auto& rows = entries();
    for (auto _ : state)
        benchmark::DoNotOptimize(store.assign_records(rows));
    state.counters["rows"] = store.RowCount();
}

void sort_by(benchmark::State& state, const QString& criteria) {
    loaded_list list;
    list.store.SetSort(criteria);
    for (auto _ : state) {
        state.PauseTiming();
        list.store.assign_records(entries());
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.store.Sort());
    }
}

void BM_sort_one_column(benchmark::State& state) {
    sort_by(state, QStringLiteral("objectname A"));
}

void BM_sort_three_columns(benchmark::State& state) {
    sort_by(state, QStringLiteral("objecttype A, objectname A, size D"));
}

void BM_like_filter(benchmark::State& state) {
    loaded_list list;
    list.store.SetFilter(QStringLiteral("objectname like 'w_%1%'"));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.store.Filter());
    state.counters["shown"] = list.store.RowCount();
}

void BM_find(benchmark::State& state) {
    loaded_list list;
    const int32_t last = list.store.RowCount();
    for (auto _ : state)  // no row matches: the whole list is searched
        benchmark::DoNotOptimize(
            list.store.Find(QStringLiteral("objectname = 'no_such_object' and size > 0"), 1, last));
}

// What one repaint of 40 visible rows asks of the model: every column's
// background and border, its display text and the detail band colour.
void BM_visible_rows_properties(benchmark::State& state) {
    loaded_list list;
    QStringList columns;
    for (const auto& o : list.store.definition().objects)
        if (o.kind == u"column" && o.band() == u"detail")
            columns << o.name();
    const QString detail = QStringLiteral("datawindow");
    for (auto _ : state) {
        for (int32_t row = 5000; row < 5040; ++row) {
            benchmark::DoNotOptimize(
                list.store.property_value(detail, QStringLiteral("detail.color"), row));
            for (const QString& c : columns) {
                benchmark::DoNotOptimize(
                    list.store.property_value(c, QStringLiteral("background.color"), row));
                benchmark::DoNotOptimize(
                    list.store.property_value(c, QStringLiteral("border"), row));
                benchmark::DoNotOptimize(list.store.display_text(c, row));
            }
        }
    }
}

BENCHMARK(BM_assign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_visible_rows_properties)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_one_column)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sort_three_columns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_like_filter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
