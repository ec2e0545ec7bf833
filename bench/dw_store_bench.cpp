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

// A list whose column shows a drop-down of 100,000 rows (the names of the
// entries, by their number).
struct dropdown_list {
    dw_store store;
    dw_store* child = nullptr;
    dropdown_list() {
        store.Create(QStringLiteral(R"(release 9;
datawindow(units=0 processing=0 )
detail(height=80 )
table(column=(type=char(20) name=owner dbname="owner" ) )
column(band=detail id=1 x="0" y="0" height="64" width="300" name=owner dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value )
)"));
        // The child: every entry's name by its number. The list: the numbers
        // from the last down, so that its first rows show the child's last
        // rows, and one number the child lacks.
        const auto& rows = entries();
        std::vector<std::vector<dw_value>> names, numbers;
        names.reserve(rows.size());
        numbers.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            names.push_back({QString::number(i), rows[i].s_objectname});
            numbers.push_back({QString::number(rows.size() - 1 - i)});
        }
        numbers[20][0] = QStringLiteral("none");
        store.assign_rows(std::move(numbers));
        store.GetChild(QStringLiteral("owner"), child);
        child->assign_rows(std::move(names));
    }
    // The drop-down texts of one repaint of 40 rows.
    void paint() {
        const QString owner = QStringLiteral("owner");
        for (int32_t row = 1; row <= 40; ++row)
            benchmark::DoNotOptimize(store.shown_text(row, owner));
    }
};

void BM_dropdown_visible_rows(benchmark::State& state) {
    dropdown_list list;
    for (auto _ : state)
        list.paint();
    state.counters["child_rows"] = list.child->RowCount();
}

// The same repaint after each change of the child's data.
void BM_dropdown_visible_rows_after_a_change(benchmark::State& state) {
    dropdown_list list;
    int64_t n = 0;
    for (auto _ : state) {
        list.child->SetItem(1, 1, QString::number(++n));
        list.paint();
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
BENCHMARK(BM_dropdown_visible_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dropdown_visible_rows_after_a_change)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
