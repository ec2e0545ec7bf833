// The list control on screen: one full repaint of the visible rows of the
// library entry list holding 100,000 entries, with the grid look's
// expressions on (every cell's colour and border evaluated per row).
#include "runtime/datawindow/dw_control.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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

std::vector<entry_record> entries() {
    std::mt19937 rng(42);
    std::vector<entry_record> out;
    out.reserve(row_count);
    const QString prefixes[] = {"w_", "u_", "f_", "m_", "d_", "n_", "s_", "uo_"};
    const QString kinds[] = {"Window", "UserObject", "Function", "Menu", "DataWindow", "Structure"};
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < row_count; ++i) {
        const uint32_t r = rng();
        const QString name =
            prefixes[r % 8] + QString::number(rng() % 1'000'000) + QStringLiteral("_object");
        const uint32_t offset = 512u * (rng() % 4'000'000u);
        out.push_back({"PB12", kinds[r % 6].toLower(), QString::number(1 + r % 10), kinds[r % 6],
                       name, int16_t(r % 40), (r % 5) ? QString() : QStringLiteral("a comment"),
                       base.addSecs(rng() % 100'000'000), base.addSecs(rng() % 100'000'000),
                       base.addSecs(rng() % 100'000'000), int16_t(1 + r % 30),
                       int32_t(rng() % 200'000), offset,
                       QString::number(offset, 16).toUpper().rightJustified(8, u'0'), 12,
                       QStringLiteral("/work/libraries/sample.pbl")});
    }
    return out;
}

// The grid look's requests, as its service sends them.
void apply_grid_look(dw_control& list) {
    const QString tab = QStringLiteral("\t"), dq = QStringLiteral("\"");
    list.Modify(
        "create compute(band=header expression=\"~\"none~\" \"border=\"0\" color=\"33554432\" "
        "x=\"9\" y=\"108\" height=\"56\" width=\"288\" format=\"[GENERAL]\" "
        "html.valueishtml=\"0\"  name=currentcolumnname visible=\"1\"  font.face=\"Arial\" "
        "font.height=\"-8\" font.weight=\"400\" font.family=\"2\" font.pitch=\"2\" "
        "font.charset=\"0\" background.mode=\"1\" background.color=\"553648127\" )");
    for (const auto& o : list.store().definition().objects) {
        if (o.kind != u"column" || o.band() != u"detail")
            continue;
        const QString c = o.name();
        list.Modify(c + ".Background.Mode='0' " + c + ".Background.Color='0" + tab +
                    "if ( currentcolumnname = " + dq + c + dq +
                    " or GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,15790320)," +
                    "if (Mod(GetRow(),2)=1,14211288,16777215))' " + c + ".Border='0" + tab +
                    "if ( currentcolumnname = " + dq + c + dq +
                    " and GetRow() = CurrentRow(),5,0)' ");
        list.Modify(c + "_t.Font.Weight='400" + tab + "if( currentcolumnname  = " + dq + c + dq +
                    " , 700,400)'");
    }
    list.Modify("DataWindow.Detail.Color='0" + tab +
                "if(GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,15790320),"
                "if (Mod(GetRow(),2)=1,14211288,16777215))'");
    list.Modify("currentcolumnname.expression=\"'objectname'\"");
}

void BM_full_repaint_of_visible_rows(benchmark::State& state) {
    dw_control list;
    list.resize(1600, 900);
    list.SetDataObject("dw_lib_dump_objects");
    apply_grid_look(list);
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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
