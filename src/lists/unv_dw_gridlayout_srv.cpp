/*
 * Gives a list its grid look by writing expressions into its definition once and letting the list
 * evaluate them. of_initialize needs a bound list: it creates the currentcolumnname field, then
 * sets shades, borders and header weights that depend on that field and on the current row. After
 * that, itemfocuschanged only replaces the field's expression and asks for a redraw.
 */
#include "lists/unv_dw_gridlayout_srv.h"

#include <QStringList>
#include <algorithm>

#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

// The computed field that holds the name of the focused column: "none" until
// the first focus change. The double blanks and the blank inside the quoted
// expression are part of the definition text the list stores.
constexpr char16_t create_currentcolumnname[] =
    u"create compute(band=header expression=\"~\"none~\" \"border=\"0\" color=\"33554432\" "
    u"x=\"9\" y=\"108\" height=\"56\" width=\"288\" format=\"[GENERAL]\" "
    u"html.valueishtml=\"0\"  name=currentcolumnname visible=\"1\"  font.face=\"Arial\" "
    u"font.height=\"-8\" font.weight=\"400\" font.family=\"2\" font.pitch=\"2\" "
    u"font.charset=\"0\" background.mode=\"1\" background.color=\"553648127\" )";

// The arguments are not held within a range: one above 255 would spill into the next channel.
// rgb(200, 200, 200) is 200 + 51200 + 13107200 = 13158600.
constexpr int32_t rgb(int32_t red, int32_t green, int32_t blue) {
    return red + 256 * green + 65536 * blue;
}

// One channel of of_changebrightness: the low byte of `color` (its remainder,
// signed as `color` is) plus `factor`, held within 0 to 255.
int32_t channel(int32_t color, int32_t factor) {
    // Widened to 64 bits so that a large factor cannot overflow before the value is clamped.
    int64_t value = int64_t(color % 256) + factor;
    if (value >= 255)
        value = 255;
    if (value <= 0)
        value = 0;
    return int32_t(value);
}

}  // namespace

unv_dw_gridlayout_srv::unv_dw_gridlayout_srv() = default;
unv_dw_gridlayout_srv::~unv_dw_gridlayout_srv() = default;

int16_t unv_dw_gridlayout_srv::of_initialize() {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return 1;
    const QString ls_bgcurcol_row1 = QString::number(rgb(200, 200, 200));
    const QString ls_bgcurcol_row2 = QString::number(rgb(240, 240, 240));
    const QString ls_bgallcol_row1 = QString::number(rgb(216, 216, 216));
    const QString ls_bgallcol_row2 = QString::number(rgb(255, 255, 255));
    const QString ls_bordercurcol = QStringLiteral("5");
    const QString ls_bordercol = QStringLiteral("0");
    const QString ls_fontweighcurheader = QStringLiteral("700");
    const QString ls_fontweightheader = QStringLiteral("400");
    const QString tab = QStringLiteral("\t");
    const QString quote = QStringLiteral("\"");

    // Goes first because the expressions set below refer to this field by name.
    list->Modify(QString::fromUtf16(create_currentcolumnname));

    // Odd rows (Mod(GetRow(),2)=1) in the first shade, even rows in the second.
    const QString current_shades = QStringLiteral("if (Mod(GetRow(),2)=1,") + ls_bgcurcol_row1 +
                                   u',' + ls_bgcurcol_row2 + QStringLiteral("),");
    // The two shade texts are the results of an outer if: the first ends in a comma, and the last
    // parenthesis here closes the outer call.
    const QString other_shades = QStringLiteral("if (Mod(GetRow(),2)=1,") + ls_bgallcol_row1 +
                                 u',' + ls_bgallcol_row2 + QStringLiteral("))");

    QStringList columns;
    const int32_t count =
        of_get_objects(columns, QStringLiteral("column"), QStringLiteral("detail"), false);
    for (int32_t i = 0; i < count; ++i) {
        const QString& c = columns[i];
        // Each value is a default, a TAB and the expression. The colour joins its tests with "or",
        // the border with "and": with the focus on column b in row 3, column a in row 3 gets the
        // darker odd shade, column b in row 4 the darker even one, and only the cell where both
        // meet gets border 5.
        if (ib_alternate_rowcolor) {
            list->Modify(c + QStringLiteral(".Background.Mode='0' ") + c +
                         QStringLiteral(".Background.Color='") + QStringLiteral("0") + tab +
                         QStringLiteral("if ( currentcolumnname = ") + quote + c + quote +
                         QStringLiteral(" or GetRow() = CurrentRow(),") + current_shades +
                         other_shades + QStringLiteral("' ") + c + QStringLiteral(".Border='") +
                         QStringLiteral("0") + tab + QStringLiteral("if ( currentcolumnname = ") +
                         quote + c + quote + QStringLiteral(" and GetRow() = CurrentRow(),") +
                         ls_bordercurcol + u',' + ls_bordercol + QStringLiteral(")") +
                         QStringLiteral("' "));
        }
        // Set even without shading; the header text is found by the column's name with "_t" added.
        list->Modify(c + QStringLiteral("_t.Font.Weight='") + ls_fontweightheader + tab +
                     QStringLiteral("if( currentcolumnname  = ") + quote + c + quote +
                     QStringLiteral(" , ") + ls_fontweighcurheader + u',' + ls_fontweightheader +
                     QStringLiteral(")") + QStringLiteral("'"));
    }

    if (ib_alternate_rowcolor)
        list->Modify(QStringLiteral("DataWindow.Detail.Color='") + QStringLiteral("0") + tab +
                     QStringLiteral("if(GetRow() = CurrentRow(),") + current_shades + other_shades +
                     QStringLiteral("'"));
    return 1;
}

// Each division by 256 brings the next channel into the low byte that channel() reads, so red,
// green and blue must be taken in this order. Red 250, green 200 and blue 10 (706810) with a
// factor of 20 give 255, 220 and 30, or 2022655.
int32_t unv_dw_gridlayout_srv::of_changebrightness(int32_t al_color, int32_t al_factor) {
    const int32_t red = channel(al_color, al_factor);
    al_color /= 256;
    const int32_t green = channel(al_color, al_factor);
    al_color /= 256;
    const int32_t blue = channel(al_color, al_factor);
    return rgb(red, green, blue);
}

// The name is put in single quotes to make the expression a text constant: for column price it is
// 'price', while a bare price would stand for that column's value.
int32_t unv_dw_gridlayout_srv::itemfocuschanged(int32_t row, const dwobject& dwo) {
    unv_dw_base_srv::itemfocuschanged(row, dwo);
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return 0;
    // The computed field's value is now the focused column's name, which
    // every column's expressions compare with their own.
    dwobject(&list->store(), QStringLiteral("currentcolumnname"))
        .set(QStringLiteral("expression"), u'\'' + dwo.name() + u'\'');
    list->SetRedraw(true);
    return 0;
}

}  // namespace tarnvik
