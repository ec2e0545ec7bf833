// The list component without a window: 100,000 library entries in the
// library entry list with the grid look's expressions on: assignment, sort by
// one and by three columns, a like filter and a find.
#include "runtime/datawindow/dw_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <random>

using namespace tarnvik;

namespace {

constexpr int row_count = 100'000;

struct entry_record {
    QString s_pbversion, s_systemclass, s_objecttype, s_filetype, s_objectname;
    int16_t i_comment_len;
    QString s_comment;
    QDateTime dt_node, dt_modified, dt_regenerate;
    int16_t i_blocks;
    int32_t l_size;
    uint32_t ul_offset;
    QString s_offset;
    int16_t i_libversion;
    QString s_filename;
};

const std::vector<entry_record>& entries() {
    static const std::vector<entry_record> rows = [] {
        std::mt19937 rng(42);
        std::vector<entry_record> out;
        out.reserve(row_count);
        const QString prefixes[] = {"w_", "u_", "f_", "m_", "d_", "n_", "s_", "uo_"};
        const QString kinds[] = {"Window", "UserObject", "Function",
                                 "Menu",   "DataWindow", "Structure"};
        const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; i < row_count; ++i) {
            const uint32_t r = rng();
            const QString name =
                prefixes[r % 8] + QString::number(rng() % 1'000'000) + QStringLiteral("_object");
            const uint32_t offset = 512u * (rng() % 4'000'000u);
            out.push_back(
                {"PB12", kinds[r % 6].toLower(), QString::number(1 + r % 10), kinds[r % 6], name,
                 int16_t(r % 40), (r % 5) ? QString() : QStringLiteral("a comment"),
                 base.addSecs(rng() % 100'000'000), base.addSecs(rng() % 100'000'000),
                 base.addSecs(rng() % 100'000'000), int16_t(1 + r % 30), int32_t(rng() % 200'000),
                 offset, QString::number(offset, 16).toUpper().rightJustified(8, u'0'), 12,
                 QStringLiteral("/work/libraries/sample.pbl")});
        }
        return out;
    }();
    return rows;
}

// The grid look's Modify texts (see the grid look service).
void apply_grid_look(dw_store& store) {
    const QString tab = QStringLiteral("\t"), dq = QStringLiteral("\"");
    store.Modify(
        "create compute(band=header expression=\"~\"none~\" \"border=\"0\" color=\"33554432\" "
        "x=\"9\" "
        "y=\"108\" height=\"56\" width=\"288\" format=\"[GENERAL]\" html.valueishtml=\"0\"  "
        "name=currentcolumnname visible=\"1\"  font.face=\"Arial\" font.height=\"-8\" "
        "font.weight=\"400\" "
        "font.family=\"2\" font.pitch=\"2\" font.charset=\"0\" background.mode=\"1\" "
        "background.color=\"553648127\" )");
    for (const auto& o : store.definition().objects) {
        if (o.kind != u"column" || o.band() != u"detail")
            continue;
        const QString c = o.name();
        store.Modify(c + ".Background.Mode='0' " + c + ".Background.Color='0" + tab +
                     "if ( currentcolumnname = " + dq + c + dq +
                     " or GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,15790320)," +
                     "if (Mod(GetRow(),2)=1,14211288,16777215))' " + c + ".Border='0" + tab +
                     "if ( currentcolumnname = " + dq + c + dq +
                     " and GetRow() = CurrentRow(),5,0)' ");
        store.Modify(c + "_t.Font.Weight='400" + tab + "if( currentcolumnname  = " + dq + c + dq +
                     " , 700,400)'");
    }
    store.Modify("DataWindow.Detail.Color='0" + tab +
                 "if(GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,15790320),"
                 "if (Mod(GetRow(),2)=1,14211288,16777215))'");
    store.Modify("currentcolumnname.expression=\"'objectname'\"");
}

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
