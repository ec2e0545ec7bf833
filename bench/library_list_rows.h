// The library entry list as the benchmarks fill it: 100,000 entries of
// random names, kinds, sizes and times, and the grid look's requests as its
// service sends them.
#pragma once

#include "core/s_libentry.h"
#include "runtime/datawindow/dw_store.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <random>
#include <vector>

namespace tarnvik::bench {

constexpr int row_count = 100'000;

// The list is built on the first call and kept for the life of the process, so later calls cost
// nothing and share the same rows. The fixed seed makes the rows the same in each run.
inline const std::vector<s_libentry>& entries() {
    static const std::vector<s_libentry> rows = [] {
        std::mt19937 rng(42);
        std::vector<s_libentry> out;
        out.reserve(row_count);
        const QString prefixes[] = {"w_", "u_", "f_", "m_", "d_", "n_", "s_", "uo_"};
        const QString kinds[] = {"Window", "UserObject", "Function",
                                 "Menu",   "DataWindow", "Structure"};
        const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
        for (int i = 0; i < row_count; ++i) {
            // One draw picks several fields, so they are correlated: r = 47 gives the prefix "uo_"
            // (47 % 8 = 7) but the kind "Structure" (47 % 6 = 5). Prefix and kind need not agree.
            const uint32_t r = rng();
            const QString name =
                prefixes[r % 8] + QString::number(rng() % 1'000'000) + QStringLiteral("_object");
            // The largest offset is 512 * 3,999,999 = 2,047,999,488, which still fits the int32_t
            // cast below and eight hex digits; 1536 is shown as "00000600".
            const uint32_t offset = 512u * (rng() % 4'000'000u);
            // Braces evaluate their items left to right, so the rng() calls inside keep a fixed
            // order; function-call parentheses would not promise that.
            out.push_back(
                {"PB12", kinds[r % 6].toLower(), QString::number(1 + r % 10), kinds[r % 6], name,
                 int16_t(r % 40), (r % 5) ? QString() : QStringLiteral("a comment"),
                 base.addSecs(rng() % 100'000'000), base.addSecs(rng() % 100'000'000),
                 base.addSecs(rng() % 100'000'000), int32_t(1 + r % 30), int32_t(rng() % 200'000),
                 int32_t(offset), QString::number(offset, 16).toUpper().rightJustified(8, u'0'), 12,
                 QStringLiteral("/work/libraries/sample.pbl")});
        }
        return out;
    }();
    return rows;
}

// The grid look: alternate row shades, the current row and cell marked, the
// current column's header in bold; every cell's colour and border evaluated
// per row.
inline void apply_grid_look(dw_store& list) {
    const QString tab = QStringLiteral("\t"), dq = QStringLiteral("\"");
    // Created before the expressions below, which refer to currentcolumnname by name.
    list.Modify(
        "create compute(band=header expression=\"~\"none~\" \"border=\"0\" color=\"33554432\" "
        "x=\"9\" y=\"108\" height=\"56\" width=\"288\" format=\"[GENERAL]\" "
        "html.valueishtml=\"0\"  name=currentcolumnname visible=\"1\"  font.face=\"Arial\" "
        "font.height=\"-8\" font.weight=\"400\" font.family=\"2\" font.pitch=\"2\" "
        "font.charset=\"0\" background.mode=\"1\" background.color=\"553648127\" )");
    for (const auto& o : list.definition().objects) {
        if (o.kind != u"column" || o.band() != u"detail")
            continue;
        const QString c = o.name();
        // The shade applies where the row or the column is current, the border only where both
        // are. In row 3 that gives 13158600 if marked, 14211288 if not.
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
    // The inner quotes make the value a string literal, so the objectname column becomes the
    // marked one.
    list.Modify("currentcolumnname.expression=\"'objectname'\"");
}

}  // namespace tarnvik::bench
