/*
 * Builds the definition texts that the tests pass to Create: a value list for one column, a
 * progress bar driven by expressions, and a small grid. Each function returns a complete text that
 * starts with a release line, followed by the bands, the table and the objects drawn in them. The
 * tests expect exact results from the coordinates, names and expressions in these texts, so a
 * change here shifts expected values elsewhere.
 */
#pragma once

#include <QString>
#include <QStringList>

namespace tarnvik::test {

// The value list definition that the column values window builds for a
// column of type `type`, joined from its fragments exactly as that window does.
inline QString column_values_syntax(const QString& type) {
    // Kept apart because line breaks stand between the parts of the definition but not inside the
    // long ones.
    const QString crlf = QStringLiteral("\r\n");
    // The object that shows the column. Its id=1 points to the first column of the table, and it
    // shares the name c_value with it. It is appended last, after the table it refers to.
    const QString col = QStringLiteral(
        "column(band=detail id=1 tabsequence=10 border=\"0\" color=\"33554432\" x=\"1\" y=\"1\" "
        "name=c_value visible=\"1\" "
        "font.face=\"Arial\" font.height=\"-10\" font.weight=\"400\" font.family=\"2\" "
        "font.pitch=\"2\" font.charset=\"0\" background.mode=\"1\" background.color=\"536870912\" "
        "alignment=\"0\" height=\"76\" width=\"219\" format=\"[general]\" html.valueishtml=\"0\"  "
        "edit.limit=0 edit.case=any edit.focusrectangle=no edit.autoselect=yes "
        "edit.autohscroll=yes edit.imemode=0 )");
    // The type goes into the table part unchanged and without quotes: "long" gives
    // table(column=(type=long updatewhereclause=yes ...). A type with a length, such as char(10),
    // would fit in the same way, since its brackets are balanced.
    return QStringLiteral("release 9;") +
           QStringLiteral(
               "datawindow(units=0 timer_interval=0 color=1073741824 processing=0 HTMLDW=no "
               "print.printername=\"\" print.documentname=\"\" print.orientation = 0 "
               "print.margin.left = 110 print.margin.right = 110 print.margin.top = 96 "
               "print.margin.bottom = 96 print.paper.source = 0 print.paper.size = 0 "
               "print.canusedefaultprinter=yes print.prompt=no print.buttons=no "
               "print.preview.buttons=no print.cliptext=no print.overrideprintjob=no "
               "print.collate=yes hidegrayline=no )") +
           crlf + QStringLiteral("summary(height=0 color=\"536870912\" )") + crlf +
           QStringLiteral("footer(height=0 color=\"536870912\" )") + crlf +
           QStringLiteral("detail(height=64 color=\"536870912\" )") + crlf +
           QStringLiteral("table(column=(type=") + type +
           QStringLiteral(" updatewhereclause=yes name=c_value dbname=\"c_value\" ) ") + crlf +
           QStringLiteral(" )") + crlf + col;
}

// The progress bar definition of the preview's status window ("release 6;"),
// joined from its fragments with `buttonface` as the background colour.
inline QString progress_syntax(long buttonface = 78682240) {
    // The fragments are joined with nothing between them, so the blank at the start of a fragment
    // is what separates it from the one before; without it two attributes would run together. A
    // property can hold a fixed value, a tab and an expression. The tab is written both as a real
    // one (\t in the C++ text) and as the two characters ~t, so both spellings get tested.
    // "0~tif(...)" thus reads as the value 0 and an expression that begins with if. Within a
    // quoted value, ~" is a quote that does not end it.
    const QStringList fragments = {
        QStringLiteral("release 6;\r\n"),
        QStringLiteral(" datawindow(units=0 timer_interval=0"),
        QStringLiteral(" color=%1").arg(buttonface),
        QStringLiteral(" processing=0 )\r\n"),
        QStringLiteral(
            " header(height=0 color=\"536870912\" ) summary(height=0 color=\"536870912\" )\r\n"),
        QStringLiteral(
            " footer(height=0 color=\"536870912\" ) detail(height=121 color=\"536870912\" )\r\n"),
        QStringLiteral(
            " table(column=(type=number updatewhereclause=no name=maxdim dbname=\"maxdim\" )\r\n"),
        QStringLiteral(
            " column=(type=number updatewhereclause=no name=height dbname=\"height\" )\r\n"),
        QStringLiteral(
            " column=(type=number updatewhereclause=no name=maxvalue dbname=\"maxvalue\" )\r\n"),
        QStringLiteral(
            " column=(type=number updatewhereclause=no name=value dbname=\"value\" )  )\r\n"),
        QStringLiteral(" text(band=background alignment=\"0\" text=\"\" border=\"0\" color=\"0\""),
        QStringLiteral(
            " x=\"1\" y=\"0\" height=\"169\theight\" width=\"28\tint(value*maxdim/maxvalue)\""),
        QStringLiteral(" name=t_bar visible=\"1\tif(IsNull(value), 0, 1)\""),
        QStringLiteral(" font.face=\"Arial\" font.height=\"-10\" font.weight=\"400\""),
        QStringLiteral(" font.family=\"2\" font.pitch=\"2\" font.charset=\"0\""),
        QStringLiteral(" background.mode=\"2\" background.color=\"16711680\" )"),
        QStringLiteral(" compute(band=foreground alignment=\"0\"\r\n"),
        QStringLiteral(
            " expression=\"if(value>0,string(value*100/maxvalue, ~\"###~\")+ ~\"%~\",~\"~\") \" "),
        QStringLiteral(" border=\"0\" "),
        QStringLiteral(" color=\"0~tif( int(value*maxdim/maxvalue) <= int(maxdim /2), 0, rgb(255, "
                       "255, 255))\""),
        QStringLiteral(" x=\"371~t int(maxdim /2) - 100\" y=\"72~tint(height/2) - 35\" "
                       "height=\"80\" width=\"206\"\r\n"),
        QStringLiteral(" format=\"[general]\" name=c_percent"),
        QStringLiteral(" font.face=\"MS Sans Serif\" font.height=\"-8\" font.weight=\"700\""),
        QStringLiteral(" font.family=\"2\" font.pitch=\"2\" font.charset=\"0\""),
        QStringLiteral(" background.mode=\"1\" background.color=\"553648127\" ) "),
    };
    // For a row with maxdim 400, maxvalue 100 and value 75, the expressions in the joined text
    // give t_bar a width of 75 * 400 / 100 = 300 and c_percent the text 75%.
    return fragments.join(QString());
}

// A small grid list with a header text per column ("<c>_t"), a hidden
// column and a computed field: enough for sort, filter, Describe and Modify.
inline QString small_list_syntax() {
    // The order of the table's columns sets their numbers: name is 1, size 2, changed 3, kind 4
    // and hidden 5. The id of a column object refers to that number, as does #2 in an expression,
    // and rows given to the store list their values in this order. A new column is therefore best
    // added at the end. The values of kind are pairs of shown text and stored code, split by ~t
    // and closed by a slash. The position and width of size_t, 420 and 200, enter into results
    // that the tests expect, as does double_size, which is 240 for a size of 120.
    return QStringLiteral(
        "release 9;\r\n"
        "datawindow(units=0 color=1073741824 processing=1 )\r\n"
        "header(height=72 color=\"536870912\" )\r\n"
        "detail(height=68 color=\"536870912\" )\r\n"
        "table(column=(type=char(50) updatewhereclause=yes name=name dbname=\"name\" )\r\n"
        " column=(type=long updatewhereclause=yes name=size dbname=\"size\" )\r\n"
        " column=(type=datetime updatewhereclause=yes name=changed dbname=\"changed\" )\r\n"
        " column=(type=char(10) updatewhereclause=yes name=kind dbname=\"kind\" "
        "values=\"Window~t1/Menu~t2/\" )\r\n"
        " column=(type=ulong updatewhereclause=yes name=hidden dbname=\"hidden\" ) )\r\n"
        "text(band=header alignment=\"0\" text=\"Name\" border=\"0\" x=\"9\" y=\"8\" height=\"56\" "
        "width=\"400\" name=name_t visible=\"1\" font.weight=\"400\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Size\" border=\"0\" x=\"420\" y=\"8\" "
        "height=\"56\" "
        "width=\"200\" name=size_t visible=\"1\" font.weight=\"400\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Changed\" border=\"0\" x=\"630\" y=\"8\" "
        "height=\"56\" width=\"300\" name=changed_t visible=\"1\" font.weight=\"400\" )\r\n"
        "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"400\" name=name "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n"
        "column(band=detail id=2 x=\"420\" y=\"4\" height=\"60\" width=\"200\" name=size "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n"
        "column(band=detail id=3 x=\"630\" y=\"4\" height=\"60\" width=\"300\" name=changed "
        "visible=\"1\" format=\"[shortdate] [time]\" )\r\n"
        "column(band=detail id=4 x=\"940\" y=\"4\" height=\"60\" width=\"100\" name=kind "
        "visible=\"1\" edit.codetable=yes )\r\n"
        "column(band=detail id=5 x=\"1050\" y=\"4\" height=\"60\" width=\"100\" name=hidden "
        "visible=\"0\" )\r\n"
        "compute(band=detail expression=\"size * 2\" x=\"1160\" y=\"4\" height=\"60\" "
        "width=\"100\" "
        "name=double_size visible=\"1\" )\r\n");
}

}  // namespace tarnvik::test
