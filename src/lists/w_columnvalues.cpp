/*
 * Builds the child window that shows one column's distinct values and refills it on request. A
 * caller gets the window from open and then calls of_populate, which has of_dwcreate replace the
 * value list's definition, copies the source column's stored values in as one block, sorts them
 * and discards repeats. The sort has to come before the discarding, because only neighbouring rows
 * are compared. open and instance share one guarded pointer to the window, and closing the window
 * deletes it, so a later open builds a new one.
 */
#include "lists/w_columnvalues.h"

#include <QApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "lists/udw_columnvalues.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The one window of the class, as the run time's global window reference.
QPointer<w_columnvalues>& the_window() {
    // QPointer turns null by itself when the window is destroyed, whether after its own close or
    // together with its parent, so this reference never dangles.
    static QPointer<w_columnvalues> window;
    return window;
}

QFont arial_10() {
    QFont font(QStringLiteral("Arial"), 10);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace

w_columnvalues::w_columnvalues(QWidget* parent) : QWidget(parent) {
    // Closing destroys the window instead of hiding it, which is what empties the_window().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    // A child window without border or title, in the button-face colour.
    setAutoFillBackground(true);
    // The automatic fill paints with the palette's Window role, so the button colour is copied
    // into that role.
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
    // Geometry in this constructor is written in units, not pixels; a control added here needs
    // units_to_pixels as well.
    resize(units_to_pixels(QSize(2533, 1408)));

    cb_1 = new QPushButton(QStringLiteral("&Close"), this);
    cb_1->setGeometry(units_to_pixels(QRect(1723, 32, 402, 112)));
    cb_1->setFont(arial_10());
    connect(cb_1, &QPushButton::clicked, this, &QWidget::close);

    mle_1 = new QPlainTextEdit(this);
    mle_1->setGeometry(units_to_pixels(QRect(18, 676, 1568, 568)));
    mle_1->setFont(arial_10());
    mle_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mle_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mle_1->setLineWrapMode(QPlainTextEdit::NoWrap);
    mle_1->setFrameShape(QFrame::StyledPanel);
    mle_1->setFrameShadow(QFrame::Sunken);

    dw_1 = new udw_columnvalues(this);
    dw_1->setGeometry(units_to_pixels(QRect(0, 0, 1637, 588)));
    dw_1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // Qt's default tab order follows creation, which would put the button first; these calls make
    // it list, text, button.
    setTabOrder(dw_1, mle_1);
    setTabOrder(mle_1, cb_1);
}

w_columnvalues* w_columnvalues::instance() {
    return the_window();
}

w_columnvalues* w_columnvalues::open(QWidget* owner) {
    QPointer<w_columnvalues>& window = the_window();
    if (window.isNull()) {
        // Opened without a parent, a child window belongs to the window that
        // is active at that moment; it needs one to live in.
        QWidget* parent = QApplication::activeWindow();
        if (parent == nullptr && owner != nullptr)
            parent = owner->window();
        if (parent == nullptr)
            return nullptr;
        window = new w_columnvalues(parent);
        // Both rectangles start at 0,0 and a child is moved relative to its parent, so no mapping
        // to the screen is needed. A window 600 wide in a parent 1000 wide lands at x 200.
        QRect place = window->rect();
        place.moveCenter(parent->rect().center());
        window->move(place.topLeft());
    }
    // A window that was already open keeps its first parent and its place, even when another
    // window is active now.
    window->show();
    window->raise();
    return window;
}

// `type` goes into the table part verbatim: "char(20)" gives "type=char(20)". of_populate depends
// on two choices made here: the column is named c_value, and it is column 1.
QString w_columnvalues::value_list_syntax(const QString& type) {
    const QString crlf = QStringLiteral("\r\n");
    const QString column =
        QStringLiteral(
            "column(band=detail id=1 tabsequence=10 border=\"0\" color=\"33554432\" x=\"1\" "
            "y=\"1\" name=c_value visible=\"1\" ") +
        QStringLiteral(
            "font.face=\"Arial\" font.height=\"-10\" font.weight=\"400\" font.family=\"2\" "
            "font.pitch=\"2\" font.charset=\"0\" background.mode=\"1\" "
            "background.color=\"536870912\" ") +
        QStringLiteral(
            "alignment=\"0\" height=\"76\" width=\"219\" format=\"[general]\" "
            "html.valueishtml=\"0\"  edit.limit=0 edit.case=any edit.focusrectangle=no "
            "edit.autoselect=yes edit.autohscroll=yes edit.imemode=0 )");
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
           QStringLiteral(" )") + crlf + column;
}

int16_t w_columnvalues::of_dwcreate(dw_control& adw_source, const QString& as_column) {
    // The definition is the list's own business: the user's clipboard is
    // left as it was.
    const QString type = adw_source.Describe(as_column + QStringLiteral(".coltype"));
    // The type of c_value is fixed in the definition, so each column shown needs a new definition,
    // not just new rows.
    dw_1->Reset();
    return dw_1->Create(value_list_syntax(type)) == 1 ? int16_t(1) : int16_t(-1);
}

int16_t w_columnvalues::of_getcolattributes(dw_control&, const QString&, QString&) {
    return 1;
}

int16_t w_columnvalues::of_populate(dw_control& adw_source, const QString& as_column) {
    const int16_t created = of_dwcreate(adw_source, as_column);
    // Set before the result is checked, so the attribute text appears even when the value list
    // could not be created.
    mle_1->setPlainText(adw_source.Describe(as_column + QStringLiteral(".attributes")));
    if (created != 1)
        return -1;

    // One block of the column's stored values, primary buffer, in row order.
    const int column = adw_source.Describe(as_column + QStringLiteral(".id")).toInt();
    // An id that is not a number became 0 above; the block is then not read and the list stays
    // empty.
    int32_t rows = adw_source.RowCount();
    std::vector<dw_value> values;
    if (column >= 1 && rows >= 1) {
        // The block is one column wide, so a row's value is its first element; an empty row still
        // adds a default dw_value.
        for (auto& row : adw_source.store().data_block(1, column, rows, column))
            values.push_back(row.empty() ? dw_value() : std::move(row.front()));
    }
    dw_store& list = dw_1->store();
    if (!values.empty() && list.set_column_values(QStringLiteral("c_value"), 1, values) != 1)
        return -1;
    // Without a successful sort, equal values that lie apart would both survive the loop below.
    if (dw_1->SetSort(QStringLiteral("c_value")) == 1)
        dw_1->Sort();

    // Upwards from the bottom: a row equal to the one kept below it goes.
    // Nulls never compare equal, so each stays.
    rows = dw_1->RowCount();
    // The comparison needs a last row to start from and at least one above it.
    if (rows < 2)
        return 1;
    dw_value kept = list.GetItem(rows, 1);
    // Discarding a row shifts only the rows below it, which are already done, so `row` stays
    // valid. With 2, 2, 5: 5 is kept, the 2 in row 2 differs and becomes `kept`, the 2 in row 1
    // equals it and goes, leaving 2, 5.
    for (int32_t row = rows - 1; row >= 1; --row) {
        dw_value value = list.GetItem(row, 1);
        if (dw_equal(value, kept))
            list.RowsDiscard(row, row, dw_buffer::primary);
        else
            kept = std::move(value);
    }
    return 1;
}

}  // namespace tarnvik
