// The list component without a window: 100,000 library entries in the
// library entry list with the grid look's expressions on: assignment, sort by
// one and by three columns, a like filter, a filter calling functions, a
// find, and a block of rows copied in front of a list that already has as
// many.
#include "library_list_rows.h"
#include "runtime/datawindow/dw_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <algorithm>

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

// A filter whose expression calls text functions for every row, on 50,000 rows.
void BM_filter_with_functions(benchmark::State& state) {
    const auto& rows = entries();
    const std::vector<s_libentry> half(rows.begin(), rows.begin() + rows.size() / 2);
    dw_store store;
    store.SetDataObject("dw_lib_dump_objects");
    apply_grid_look(store);
    store.assign_records(half);
    store.SetFilter(
        QStringLiteral("upper(left(objectname, 2)) = 'W_' and len(objectname) > 12 "
                       "and mid(objectname, 3, 1) <> '9'"));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Filter());
    state.counters["shown"] = store.RowCount();
}

void BM_find(benchmark::State& state) {
    loaded_list list;
    const int32_t last = list.store.RowCount();
    for (auto _ : state)  // no row matches: the whole list is searched
        benchmark::DoNotOptimize(
            list.store.Find(QStringLiteral("objectname = 'no_such_object' and size > 0"), 1, last));
}

// Rows 1 to n of the entries copied in front of a list holding rows n + 1 to
// 2n: each copied row lands in the key space before the first one.
void BM_rows_copy_into_filled(benchmark::State& state) {
    const auto& rows = entries();
    const size_t n = std::min(size_t(state.range(0)), rows.size() / 2);
    const std::vector<s_libentry> front(rows.begin(), rows.begin() + n);
    const std::vector<s_libentry> back(rows.begin() + n, rows.begin() + 2 * n);
    dw_store source, target;
    for (dw_store* s : {&source, &target}) {
        s->SetDataObject("dw_lib_dump_objects");
        apply_grid_look(*s);
    }
    source.assign_records(front);
    for (auto _ : state) {
        state.PauseTiming();
        target.assign_records(back);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            source.RowsCopy(1, int32_t(n), dw_buffer::primary, target, 1, dw_buffer::primary));
    }
    state.counters["rows"] = target.RowCount();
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
BENCHMARK(BM_filter_with_functions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rows_copy_into_filled)->Arg(50'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
