// The list control driven as a user drives it: real clicks and moves under
// the offscreen platform, and the request texts the list services send.
#include "runtime/datawindow/dw_control.h"
#include "core/s_libentry.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/input_hold.h"
#include "runtime/units.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

using namespace tarnvik;

namespace {

// Library entries as the library list receives them, field n to column n.
std::vector<s_libentry> entries(int count) {
    std::vector<s_libentry> out;
    const QString kinds[] = {"8", "7", "3", "2"};
    for (int i = 0; i < count; ++i) {
        s_libentry e;
        e.s_pbversion = "PB12";
        e.s_systemclass = "window";
        e.s_objecttype = kinds[i % 4];
        e.s_filetype = "srw";
        // Names in an order of their own: sorting them changes the rows.
        e.s_objectname = QStringLiteral("obj_%1").arg((i * 7919) % 1000, 4, 10, QChar('0'));
        e.l_size = 100 + i;
        e.ul_offset = 512 * i;
        e.s_offset = QString::number(e.ul_offset, 16);
        e.dt_node = QDateTime(QDate(2024, 1, 1), QTime(10, 0));
        out.push_back(e);
    }
    return out;
}

// What a list's events received, in order.
class recording_control : public dw_control {
public:
    using dw_control::dw_control;
    QStringList log;
    std::function<int32_t(int, int, int32_t, const dwobject&)> on_clicked;
    std::function<int32_t(int32_t, const dwobject&)> on_itemfocuschanged;
    int32_t refuse_row_change = 0;
    int timer_ticks = 0;
    int edit_actions = 0;
    uint32_t last_flags = 0;

    int32_t clicked(int x, int y, int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("clicked %1 %2 %3").arg(row).arg(dwo.name(), dwo.type());
        return on_clicked ? on_clicked(x, y, row, dwo) : 0;
    }
    int32_t rbuttondown(int, int, int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("rbuttondown %1 %2").arg(row).arg(dwo.name());
        // As the list base does: the column under the pointer becomes current.
        if (dwo.type() == u"column")
            SetColumn(dwo.name());
        return 0;
    }
    int32_t rbuttonup(int, int, int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("rbuttonup %1 %2").arg(row).arg(dwo.name());
        return 0;
    }
    int32_t lbuttondown(uint32_t flags, int, int) override {
        last_flags = flags;
        log << QStringLiteral("lbuttondown");
        return 0;
    }
    int32_t lbuttonup(int, int, int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("lbuttonup %1 %2").arg(row).arg(dwo.name());
        return 0;
    }
    int32_t itemfocuschanged(int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("itemfocuschanged %1 %2").arg(row).arg(dwo.name());
        return on_itemfocuschanged ? on_itemfocuschanged(row, dwo) : 0;
    }
    int32_t rowfocuschanging(int32_t current, int32_t next) override {
        log << QStringLiteral("rowfocuschanging %1 %2").arg(current).arg(next);
        return refuse_row_change;
    }
    int32_t rowfocuschanged(int32_t row) override {
        log << QStringLiteral("rowfocuschanged %1").arg(row);
        return 0;
    }
    int32_t buttonclicked(int32_t row, int32_t rc, const dwobject& dwo) override {
        log << QStringLiteral("buttonclicked %1 %2 %3").arg(row).arg(rc).arg(dwo.name());
        return 0;
    }
    int32_t dwnmousemove(int, int, int32_t row, const dwobject& dwo) override {
        log << QStringLiteral("dwnmousemove %1 %2 %3").arg(row).arg(dwo.name(), dwo.band());
        return 0;
    }
    int32_t mousemove(uint32_t flags, int, int) override {
        log << QStringLiteral("mousemove %1").arg(flags);
        return 0;
    }
    int32_t getfocus() override {
        log << QStringLiteral("getfocus");
        return 0;
    }
    int32_t timer() override {
        ++timer_ticks;
        return 0;
    }
    int32_t editaction() override {
        ++edit_actions;
        return 0;
    }

    QStringList take(const QString& prefix = {}) {
        QStringList out;
        for (const QString& l : log)
            if (l.startsWith(prefix))
                out << l;
        log.clear();
        return out;
    }
};

// A library list on screen with `rows` entries.
struct library_list {
    recording_control list;
    explicit library_list(int rows = 20, QSize size = QSize(900, 400)) {
        list.resize(size);
        EXPECT_EQ(list.SetDataObject("dw_lib_dump_objects"), 1);
        list.assign_records(entries(rows));
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.log.clear();
    }
};

double scale() {
    return screen_dpi_scale();
}

// A point of the viewport for a position in definition units at zoom 100,
// with the list scrolled to the left.
QPoint at_units(dw_control& list, double x_units, double y_px) {
    const double z = list.zoom() / 100.0;
    const double hx = list.horizontalScrollBar()->value();
    return QPoint(int(std::lround(x_units * 7.0 / 32.0 * scale() * z - hx)), int(y_px));
}

double header_height(dw_control& list) {
    return std::round(list.Describe("datawindow.header.height").toDouble() / 4.0 * scale() *
                      list.zoom() / 100.0);
}

double row_height(dw_control& list) {
    return std::round(list.Describe("datawindow.detail.height").toDouble() / 4.0 * scale() *
                      list.zoom() / 100.0);
}

// The edit field that is open (closed ones linger until deleted).
template <class T>
T* open_field(dw_control& list) {
    for (T* w : list.findChildren<T*>())
        if (w->isVisible() && (std::is_same_v<T, QComboBox> || !w->parent()->inherits("QComboBox")))
            return w;
    return nullptr;
}

// The middle of the cell of `object` in row `row`.
QPoint cell(dw_control& list, const QString& object, int32_t row) {
    const double x =
        list.Describe(object + ".x").toDouble() + list.Describe(object + ".width").toDouble() / 2;
    const int32_t first = list.first_visible_row();
    const double y = header_height(list) + (row - first + 0.5) * row_height(list);
    return at_units(list, x, y);
}

QPoint header(dw_control& list, const QString& object, double from_left_units = -1) {
    const double x0 = list.Describe(object + ".x").toDouble();
    const double w = list.Describe(object + ".width").toDouble();
    return at_units(list, from_left_units < 0 ? x0 + w / 2 : x0 + from_left_units,
                    header_height(list) / 2);
}

// The sort service's header click, as it asks the list.
int32_t sort_on_header_click(dw_control& list) {
    if (!list.GetBandAtPointer().startsWith(u'h'))
        return 0;
    const int32_t pointer = list.PointerX();
    const QString object = list.GetObjectAtPointer();
    const qsizetype t = object.indexOf(QStringLiteral("_t\t"));
    if (t < 0)
        return 0;
    const QString header_name = object.left(t + 2);
    const int32_t x = list.Describe(header_name + ".x").toInt();
    const int32_t width = list.Describe(header_name + ".width").toInt();
    const int32_t position = pointer + list.Describe("Datawindow.HorizontalScrollPosition").toInt();
    if (!(position > x + 50 && position < x + width - 50))
        return 0;
    const QString column = header_name.left(header_name.size() - 2);
    const QString current = list.Describe("datawindow.table.sort");
    QString next = column + " A";
    if (current.startsWith(column + " A"))
        next = column + " D";
    if (list.SetSort(next) == 1)
        list.Sort();
    return 1;
}

QStringList column_values(dw_control& list, const QString& column) {
    QStringList out;
    for (int32_t r = 1; r <= list.RowCount(); ++r)
        out << list.GetItemString(r, column);
    return out;
}

}  // namespace

TEST(dw_control, shows_columns_in_x_order_under_their_header_texts) {
    library_list l;
    // Walking the pointer along the header meets the header texts in the
    // order of their x, which is not the order of the table's columns.
    QStringList seen;
    const int width = l.list.viewport()->width();
    for (int x = 0; x < width; x += 3) {
        QTest::mouseMove(l.list.viewport(), QPoint(x, int(header_height(l.list) / 2)));
        const QString o = l.list.GetObjectAtPointer().section('\t', 0, 0);
        if (!o.isEmpty() && (seen.isEmpty() || seen.back() != o))
            seen << o;
    }
    const QStringList expected = {"pbversion_t",  "systemclass_t", "objecttype_t", "filetype_t",
                                  "objectname_t", "l_offset_t",    "hexoffset_t",  "size_t"};
    ASSERT_GE(seen.size(), expected.size());
    EXPECT_EQ(seen.mid(0, expected.size()), expected);
    EXPECT_EQ(l.list.Describe("objectname_t.text"), "Name");

    // The cells under them show the row's values, the object type through its
    // code table.
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objecttype", 1));
    EXPECT_EQ(l.list.GetColumnName(), "objecttype");
    EXPECT_EQ(l.list.GetText(), "Window");
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objectname", 3));
    EXPECT_EQ(l.list.GetText(), entries(3)[2].s_objectname);

    // Something is drawn in the header text and the cells.
    QImage image(l.list.viewport()->size(), QImage::Format_ARGB32);
    l.list.viewport()->render(&image);
    const auto dark_pixels = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    // Both are left-aligned: look at their first 40 pixels.
    const QPoint name_header = header(l.list, "objectname_t", 0);
    EXPECT_GT(dark_pixels(QRect(name_header.x(), 1, 40, int(header_height(l.list)) - 2)), 0);
    const QPoint name_cell = cell(l.list, "objectname", 2);
    const QPoint cell_left = at_units(l.list, 1774, name_cell.y());
    EXPECT_GT(dark_pixels(QRect(cell_left.x(), name_cell.y() - 5, 40, 10)), 0);
    // An empty stretch of the header (under the right end of Name) has none.
    EXPECT_EQ(dark_pixels(QRect(name_header.x() + 120, 2, 40, int(header_height(l.list)) - 4)), 0);
}

TEST(dw_control, a_click_raises_clicked_with_row_and_object_and_moves_the_focus) {
    library_list l;
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objectname", 3));
    EXPECT_EQ(l.list.take(),
              (QStringList{"lbuttondown", "clicked 3 objectname column", "rowfocuschanging 1 3",
                           "rowfocuschanged 3", "itemfocuschanged 3 objectname",
                           "lbuttonup 3 objectname"}));
    EXPECT_EQ(l.list.GetRow(), 3);
    EXPECT_EQ(l.list.GetColumnName(), "objectname");

    // A header click reports row 0 and the header text; the focus stays.
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "size_t"));
    EXPECT_EQ(l.list.take("clicked"), QStringList{"clicked 0 size_t text"});
    EXPECT_EQ(l.list.GetRow(), 3);

    // A handler answering 1 keeps the row; so does rowfocuschanging refusing.
    l.list.on_clicked = [](int, int, int32_t, const dwobject&) { return 1; };
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objectname", 5));
    EXPECT_EQ(l.list.GetRow(), 3);
    l.list.on_clicked = nullptr;
    l.list.refuse_row_change = 1;
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objectname", 5));
    EXPECT_EQ(l.list.GetRow(), 3);
    EXPECT_EQ(l.list.take("rowfocuschanged"), QStringList{});

    // Ctrl reaches the handlers in the key flags.
    l.list.refuse_row_change = 0;
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      cell(l.list, "size", 4));
    EXPECT_EQ(l.list.last_flags & 0x8, 0x8u);
}

TEST(dw_control, a_clicked_handler_sorts_as_the_sort_service_does_and_the_list_never_sorts_itself) {
    library_list l(30);
    const QStringList loaded = column_values(l.list, "objectname");

    // Without a handler a header click changes nothing.
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "objectname_t"));
    EXPECT_EQ(column_values(l.list, "objectname"), loaded);
    EXPECT_EQ(l.list.Describe("datawindow.table.sort"), "?");

    l.list.on_clicked = [&](int, int, int32_t, const dwobject&) {
        return sort_on_header_click(l.list);
    };
    QStringList ascending = loaded;
    std::sort(ascending.begin(), ascending.end());
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());

    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "objectname_t"));
    EXPECT_EQ(l.list.Describe("datawindow.table.sort"), "objectname A");
    EXPECT_EQ(column_values(l.list, "objectname"), ascending);
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "objectname_t"));
    EXPECT_EQ(column_values(l.list, "objectname"), descending);

    // Within 50 units of the header's edge nothing happens.
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "objectname_t", 30));
    EXPECT_EQ(l.list.Describe("datawindow.table.sort"), "objectname D");

    // Scrolled to the right, the click is judged in the whole list's units.
    EXPECT_EQ(l.list.Modify("Datawindow.HorizontalScrollPosition=1500"), "");
    EXPECT_EQ(l.list.Describe("Datawindow.HorizontalScrollPosition"), "1500");
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "size_t"));
    EXPECT_EQ(l.list.Describe("datawindow.table.sort"), "size A");
}

TEST(dw_control, right_button_reports_row_and_object_and_leaves_the_row) {
    library_list l;
    QTest::mouseClick(l.list.viewport(), Qt::RightButton, {}, cell(l.list, "filetype", 4));
    EXPECT_EQ(l.list.take("rbutton"),
              (QStringList{"rbuttondown 4 filetype", "rbuttonup 4 filetype"}));
    EXPECT_EQ(l.list.GetColumnName(), "filetype");
    EXPECT_EQ(l.list.GetRow(), 1);

    // Over the header: row 0; below the last row: row 0 and the list itself.
    QTest::mouseClick(l.list.viewport(), Qt::RightButton, {}, header(l.list, "size_t"));
    EXPECT_EQ(l.list.take("rbuttondown"), QStringList{"rbuttondown 0 size_t"});
    library_list few(2);
    QTest::mouseClick(few.list.viewport(), Qt::RightButton, {}, cell(few.list, "filetype", 6));
    EXPECT_EQ(few.list.take("rbuttondown"), QStringList{"rbuttondown 0 datawindow"});
}

TEST(dw_control, current_row_and_column_through_calls_and_keys) {
    library_list l(50);
    EXPECT_EQ(l.list.SetRow(0), -1);
    EXPECT_EQ(l.list.GetRow(), 1);
    EXPECT_EQ(l.list.SetRow(51), -1);
    EXPECT_EQ(l.list.take(), QStringList{});

    EXPECT_EQ(l.list.SetRow(40), 1);
    EXPECT_EQ(l.list.take(),
              (QStringList{"rowfocuschanging 1 40", "rowfocuschanged 40", "itemfocuschanged 40 "}));
    // The row came into view.
    EXPECT_LE(l.list.first_visible_row(), 40);
    EXPECT_GE(l.list.last_visible_row(), 40);

    EXPECT_EQ(l.list.SetColumn("size"), 1);
    EXPECT_EQ(l.list.take(), QStringList{"itemfocuschanged 40 size"});
    EXPECT_EQ(l.list.SetColumn("nosuchcolumn"), -1);

    // Right moves to the next column on screen (Offset after Name), not to
    // the next table column.
    l.list.setFocus();
    l.list.SetColumn("objectname");
    QTest::keyClick(&l.list, Qt::Key_Right);
    EXPECT_EQ(l.list.GetColumnName(), "l_offset");
    QTest::keyClick(&l.list, Qt::Key_Down);
    EXPECT_EQ(l.list.GetRow(), 41);
    QTest::keyClick(&l.list, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(l.list.GetRow(), 1);
    EXPECT_EQ(l.list.first_visible_row(), 1);
}

namespace {

// A list whose columns can be edited: text, number, a code table drop-down
// and a drop-down from the column values definition.
const char edit_syntax[] = R"(release 9;
datawindow(units=0 color=1073741824 processing=1 )
header(height=72 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=char(20) name=name dbname="name" )
 column=(type=long name=size dbname="size" )
 column=(type=char(10) name=kind dbname="kind" values="Window~t8/Menu~t4/" )
 column=(type=char(30) name=pick dbname="pick" )
 column=(type=char(10) name=locked dbname="locked" ) )
text(band=header text="Name" x="9" y="8" height="56" width="500" name=name_t font.face="Tahoma" font.height="-8" font.weight="400" background.mode="1" )
column(band=detail id=1 tabsequence=10 x="9" y="4" height="64" width="500" name=name edit.limit=20 edit.autoselect=no font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=2 tabsequence=20 x="520" y="4" height="64" width="300" name=size edit.limit=0 font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=3 tabsequence=30 x="830" y="4" height="64" width="400" name=kind ddlb.limit=0 ddlb.allowedit=no font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=4 tabsequence=40 x="1240" y="4" height="64" width="500" name=pick dddw.name=dw_columnvalues dddw.displaycolumn=c_displayvalue dddw.datacolumn=c_value dddw.allowedit=no font.face="Tahoma" font.height="-8" background.mode="1" )
column(band=detail id=5 tabsequence=50 x="1750" y="4" height="64" width="300" name=locked edit.displayonly=yes font.face="Tahoma" font.height="-8" background.mode="1" )
)";

// The two rows the editing tests start from.
int32_t fill_edit_rows(dw_control& list) {
    return list.store().assign_rows(
        {{QString("alpha"), int64_t(5), QString("8"), QString("b"), QString("fixed")},
         {QString("beta"), int64_t(6), QString("4"), QString("a"), QString("fixed")}});
}

}  // namespace

TEST(dw_control, in_place_editing_commits_with_accept_text) {
    recording_control list;
    list.resize(800, 300);
    QString error;
    ASSERT_EQ(list.Create(edit_syntax, &error), 1) << error.toStdString();
    ASSERT_EQ(fill_edit_rows(list), 2);
    dw_store* child = nullptr;
    ASSERT_EQ(list.GetChild("pick", child), 1);
    child->assign_rows({{QString("a"), QString("Apple")}, {QString("b"), QString("Banana")}});
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.viewport()->repaint();

    // Text: typing and AcceptText write the value; the edit field calls see
    // the field.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "name", 2));
    ASSERT_TRUE(list.is_editing());
    auto* line = open_field<QLineEdit>(list);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(list.GetText(), "beta");
    EXPECT_EQ(list.SelectText(1, 3), 3);
    EXPECT_EQ(list.SelectedText(), "bet");
    EXPECT_EQ(list.Cut(), 3);
    EXPECT_EQ(QApplication::clipboard()->text(), "bet");
    EXPECT_EQ(list.GetText(), "a");
    EXPECT_TRUE(list.CanUndo());
    EXPECT_EQ(list.Undo(), 1);
    EXPECT_EQ(list.GetText(), "beta");
    line->end(false);
    QTest::keyClicks(line, "max");
    EXPECT_GT(list.edit_actions, 0);
    EXPECT_EQ(list.GetItemString(2, "name"), "beta");  // not yet accepted
    EXPECT_EQ(list.AcceptText(), 1);
    EXPECT_EQ(list.GetItemString(2, "name"), "betamax");
    EXPECT_EQ(list.Describe("name.edit.style"), "edit");
    EXPECT_EQ(list.Describe("name.edit.DisplayOnly"), "no");

    // A number column refuses a text that is no number, and keeps its value.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "size", 1));
    EXPECT_EQ(list.GetColumnName(), "size");
    line = open_field<QLineEdit>(list);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, "12x");
    EXPECT_EQ(list.AcceptText(), -1);
    EXPECT_EQ(list.store().GetItemNumber(1, "size"), 5);
    // ... and the focus does not leave it until the text fits.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "name", 2));
    EXPECT_EQ(list.GetColumnName(), "size");
    line->selectAll();
    QTest::keyClicks(line, "42");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(list.store().GetItemNumber(1, "size"), 42);

    // A code table drop-down shows display values and stores data values.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "kind", 1));
    auto* box = open_field<QComboBox>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "Window");
    box->setCurrentIndex(box->findText("Menu"));
    EXPECT_EQ(list.AcceptText(), 1);
    EXPECT_EQ(list.GetItemString(1, "kind"), "4");
    EXPECT_EQ(list.Describe("kind.edit.style"), "ddlb");
    EXPECT_EQ(list.Describe("kind.ddlb.AllowEdit"), "no");

    // A drop-down from another definition lists the child's rows.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "pick", 1));
    box = open_field<QComboBox>(list);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), "Banana");
    box->setCurrentIndex(0);
    EXPECT_EQ(list.AcceptText(), 1);
    EXPECT_EQ(list.GetItemString(1, "pick"), "a");
    EXPECT_EQ(list.Describe("pick.edit.style"), "dddw");

    // A display-only column opens a field that cannot change the value.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "locked", 2));
    line = open_field<QLineEdit>(list);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isReadOnly());
    EXPECT_EQ(list.Describe("locked.edit.DisplayOnly"), "yes");
    EXPECT_EQ(list.SelectText(1, 5), 5);
    EXPECT_EQ(list.Copy(), 5);
    EXPECT_EQ(list.Cut(), -1);
    EXPECT_EQ(list.Paste(), -1);
    EXPECT_EQ(list.AcceptText(), 1);
    EXPECT_EQ(list.GetItemString(2, "locked"), "fixed");
}

// The edit field of a row the viewport shows in part is cut where the rows
// end: the list's frame below it is the list's, not the field's, for the
// pointer as for the eye.
TEST(dw_control, the_edit_field_of_a_row_shown_in_part_is_cut_where_the_rows_end) {
    dw_control list;
    QString error;
    ASSERT_EQ(list.Create(edit_syntax, &error), 1) << error.toStdString();
    ASSERT_EQ(fill_edit_rows(list), 2);
    // The header and half the first row.
    const int frame = list.frameWidth();
    ASSERT_GT(frame, 0);
    list.resize(900, 2 * frame + int(header_height(list) + 0.5 * row_height(list)));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    ASSERT_EQ(list.SetColumn("name"), 1);
    ASSERT_EQ(list.edit_current(), 1);
    QWidget* field = list.edit_field();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(field->isVisible());
    const QRect rows = list.viewport()->geometry();
    ASSERT_GT(field->geometry().bottom(), rows.bottom()) << "the field is not cut at all";
    const int x = field->geometry().center().x();
    EXPECT_EQ(list.childAt(x, rows.bottom()), field);
    EXPECT_NE(list.childAt(x, rows.bottom() + 1), field);
}

TEST(dw_control, a_focus_handler_that_changes_the_definition_leaves_no_dangling_field) {
    // The click moves the focus first; the field over the cell opens after
    // the focus events, which may have replaced or changed the objects.
    struct change {
        const char* what;
        std::function<void(dw_control&)> run;
        bool field_opens;
    };
    const change changes[] = {
        {"a new definition", [](dw_control& l) { l.Create(edit_syntax); }, false},
        {"the clicked column destroyed", [](dw_control& l) { l.Modify("destroy name"); }, false},
        {"objects added",
         [](dw_control& l) {
             for (int i = 0; i < 20; ++i)
                 l.Modify(QStringLiteral("create text(band=header text=\"t\" x=\"0\" y=\"0\" "
                                         "height=\"10\" width=\"10\" name=t%1)")
                              .arg(i));
         },
         true},
    };
    for (const change& c : changes) {
        SCOPED_TRACE(c.what);
        recording_control list;
        list.resize(800, 300);
        ASSERT_EQ(list.Create(edit_syntax), 1);
        ASSERT_EQ(fill_edit_rows(list), 2);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        bool changed = false;
        list.on_itemfocuschanged = [&](int32_t row, const dwobject&) {
            if (row == 2 && !changed) {
                changed = true;
                c.run(list);
            }
            return 0;
        };
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell(list, "name", 2));
        EXPECT_TRUE(changed);
        EXPECT_EQ(list.is_editing(), c.field_opens);
        if (c.field_opens) {
            EXPECT_EQ(list.GetText(), "beta");
        }
    }
}

TEST(dw_control, the_library_list_opens_no_edit_field) {
    // Its columns have no tab order: clicks move the focus only.
    library_list l;
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "objectname", 2));
    EXPECT_FALSE(l.list.is_editing());
    EXPECT_EQ(l.list.SelectText(1, 2), -1);
    EXPECT_EQ(l.list.SelectedText(), "");
    EXPECT_FALSE(l.list.CanUndo());
    EXPECT_EQ(l.list.Describe("objecttype.edit.DisplayOnly"), "yes");
}

TEST(dw_control, zoom_scales_what_is_shown_and_keeps_units) {
    library_list l(200);
    const int32_t rows_at_100 = l.list.last_visible_row();
    struct step {
        const char* command;
        const char* answer;
    };
    for (const step s : {step{"datawindow.zoom=110", "110"}, step{"datawindow.zoom=120", "120"},
                         step{"datawindow.zoom=100", "100"}}) {
        SCOPED_TRACE(s.command);
        const QString answer = QString::fromUtf8(s.answer);
        EXPECT_EQ(l.list.Modify(QString::fromUtf8(s.command)), "");
        EXPECT_EQ(l.list.Describe("datawindow.zoom"), answer);
        EXPECT_EQ(l.list.zoom(), answer.toInt());
    }
    l.list.Modify("datawindow.zoom=120");
    EXPECT_LT(l.list.last_visible_row(), rows_at_100);
    // Geometry keeps its units; the pointer is measured in them too.
    EXPECT_EQ(l.list.Describe("objectname_t.x"), "1774");
    QTest::mouseMove(l.list.viewport(), header(l.list, "objectname_t", 100));
    EXPECT_TRUE(l.list.GetObjectAtPointer().startsWith("objectname_t\t"));
    EXPECT_NEAR(l.list.PointerX(), 1874, 6);
}

TEST(dw_control, timers_raise_timer_until_killed) {
    recording_control list;
    EXPECT_EQ(list.set_timer(0, 10), 1);
    EXPECT_EQ(list.set_timer(0, 10), 1);  // the same timer again, not a second one
    QElapsedTimer clock;
    clock.start();
    while (list.timer_ticks < 3 && clock.elapsed() < 2000)
        QTest::qWait(5);
    EXPECT_GE(list.timer_ticks, 3);
    EXPECT_EQ(list.kill_timer(0), 1);
    EXPECT_EQ(list.kill_timer(0), 0);
    const int ticks = list.timer_ticks;
    QTest::qWait(50);
    EXPECT_EQ(list.timer_ticks, ticks);
    EXPECT_EQ(list.set_timer(1, -5), -1);
}

TEST(dw_control, rows_added_while_drawing_is_off_are_laid_out_when_it_comes_back) {
    library_list l(200);  // more rows than it shows: the range counts every row
    const int range = l.list.verticalScrollBar()->maximum();
    ASSERT_GT(range, 0);
    l.list.SetRedraw(false);
    for (int i = 0; i < 500; ++i)
        l.list.store().InsertRow(0);
    EXPECT_EQ(l.list.verticalScrollBar()->maximum(), range);  // nothing laid out meanwhile
    l.list.SetRedraw(true);
    EXPECT_EQ(l.list.verticalScrollBar()->maximum(), range + 500);
    l.list.store().InsertRow(0);  // and each change again while drawing is on
    EXPECT_EQ(l.list.verticalScrollBar()->maximum(), range + 501);
}

TEST(dw_control, scrolling_repaints_only_visible_rows) {
    library_list l(100'000);
    QTest::qWait(20);
    l.list.viewport()->repaint();
    const int32_t first = l.list.first_visible_row();
    const int32_t last = l.list.last_visible_row();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(l.list.last_paint().first_row, 1);
    EXPECT_EQ(l.list.last_paint().last_row, last);
    EXPECT_LT(last, 40);

    // One row down: what was shown moves, and only the row that comes into
    // view is painted.
    const int paints = l.list.last_paint().paints;
    l.list.verticalScrollBar()->setValue(1);
    QApplication::processEvents();
    ASSERT_GT(l.list.last_paint().paints, paints);
    EXPECT_EQ(l.list.first_visible_row(), 2);
    EXPECT_LE(l.list.last_paint().painted_rows, 2);
    EXPECT_GE(l.list.last_paint().first_row, 2);
    EXPECT_LE(l.list.last_paint().last_row, l.list.last_visible_row());

    // Far down the list: the rows painted are the visible ones.
    l.list.verticalScrollBar()->setValue(70'000);
    QApplication::processEvents();
    EXPECT_EQ(l.list.Describe("DataWindow.FirstRowOnPage"), "70001");
    EXPECT_GE(l.list.last_paint().first_row, 70'001);
    EXPECT_LE(l.list.last_paint().last_row, l.list.last_visible_row());
    EXPECT_LE(l.list.last_paint().painted_rows, last);

    // Redraw off: nothing is painted until it is on again.
    l.list.SetRedraw(false);
    const int before = l.list.last_paint().paints;
    l.list.Modify("datawindow.zoom=110");
    QApplication::processEvents();
    EXPECT_EQ(l.list.last_paint().paints, before);
    l.list.SetRedraw(true);
    QApplication::processEvents();
    EXPECT_GT(l.list.last_paint().paints, before);
}

TEST(dw_control, scrolling_rows_taller_than_the_view_far_down) {
    // Rows of a million pixels: a scroll of thousands of rows is more pixels
    // than an int holds, and whatever is shown is painted again.
    library_list l(3000);
    ASSERT_EQ(l.list.Modify("datawindow.detail.height=4000000").toStdString(), "");
    QApplication::processEvents();
    for (const int32_t row : {3000, 1, 2999}) {
        SCOPED_TRACE(row);
        const int paints = l.list.last_paint().paints;
        EXPECT_EQ(l.list.ScrollToRow(row), 1);
        QApplication::processEvents();
        EXPECT_EQ(l.list.first_visible_row(), row);
        EXPECT_GT(l.list.last_paint().paints, paints);
        EXPECT_EQ(l.list.last_paint().first_row, row);
    }
}

namespace {

QString arrow_request(const QString& header) {
    const QString x =
        QStringLiteral("0\tLong(describe(\"%1.x\")) + Long(describe(\"%1.width\"))- 68")
            .arg(header);
    return QStringLiteral(
               " CREATE text(band=foreground alignment='0' text='t' tag='objectname A' border='0' "
               "color='0' x='%1' y='0' height='48' width='55' html.valueishtml='0'  "
               "name=pfc_sortindicator_arrow_001 visible='1'  font.face='Marlett' "
               "font.height='-12' font.weight='400'  font.family='0' font.pitch='2' "
               "font.charset='2' background.mode='1' background.color='553648127')")
        .arg(x);
}

}  // namespace

TEST(dw_control, resizing_a_column_moves_what_depends_on_its_geometry) {
    library_list l;
    ASSERT_EQ(l.list.Modify(arrow_request("objectname_t")), "");
    l.list.viewport()->repaint();
    // The arrow sits 68 units left of the header's right end.
    const auto arrow_at = [&](int right_units) {
        QTest::mouseMove(l.list.viewport(), at_units(l.list, right_units - 68 + 20, 6));
        return l.list.GetObjectAtPointer().section('\t', 0, 0);
    };
    EXPECT_EQ(arrow_at(1774 + 919), "pfc_sortindicator_arrow_001");

    // Drag the right edge of the Name column 40 px to the right.
    const QPoint edge = at_units(l.list, 1774 + 919, header_height(l.list) / 2);
    QTest::mousePress(l.list.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(l.list.viewport(), edge + QPoint(20, 0));
    QTest::mouseMove(l.list.viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(l.list.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    EXPECT_EQ(l.list.take("clicked"), QStringList{});
    const int width = l.list.Describe("objectname.width").toInt();
    EXPECT_NEAR(width, 919 + 40 * 32 / 7, 6);
    // The header follows the column, the columns to the right move.
    EXPECT_EQ(l.list.Describe("objectname_t.width").toInt(), width);
    EXPECT_EQ(l.list.Describe("l_offset.x").toInt(), 2702 + width - 919);
    EXPECT_EQ(l.list.Describe("l_offset_t.x").toInt(), 2702 + width - 919);
    EXPECT_EQ(l.list.Describe("pbversion.x"), "9");
    EXPECT_EQ(arrow_at(1774 + width), "pfc_sortindicator_arrow_001");

    // The width memory's two batches restore the layout as saved.
    EXPECT_EQ(l.list.Modify("objectname.Width=1 l_offset.Width=1 "), "");
    EXPECT_EQ(l.list.Modify("objectname.Width=919 l_offset.Width=293 "), "");
    EXPECT_EQ(l.list.Describe("objectname.width objectname_t.width l_offset.x hexoffset.x"),
              "919\n919\n2702\n3003");
    EXPECT_EQ(arrow_at(1774 + 919), "pfc_sortindicator_arrow_001");

    // The indicator refresh moves the arrow to another header in place, then
    // removes it.
    const QString n = "pfc_sortindicator_arrow_001";
    const QString p = "0\tLong(describe(\"size_t.x\")) + Long(describe(\"size_t.width\"))- 68";
    EXPECT_EQ(l.list.Modify(n + ".tag='size D' " + n + ".text='u' " + n + ".X='" + p + "'"), "");
    EXPECT_EQ(l.list.Describe(n + ".tag"), "size D");
    EXPECT_EQ(arrow_at(3351 + 338), n);
    EXPECT_EQ(l.list.Modify("DESTROY " + n), "");
    EXPECT_EQ(arrow_at(3351 + 338), "size_t");
    EXPECT_EQ(l.list.Describe(n + ".tag"), "!");
}

TEST(dw_control, a_column_width_near_the_int_range_moves_the_columns_right_of_it) {
    // The columns right of objectname (x 1774, width 919) move by the
    // growth, which takes their x past what an int holds.
    library_list l;
    const QString huge = "2147483000";
    ASSERT_EQ(l.list.Modify("objectname.width=" + huge).toStdString(), "");
    EXPECT_EQ(l.list.Describe("objectname_t.width"), huge);
    EXPECT_EQ(l.list.Describe("l_offset.x").toLongLong(), 2702LL + 2147483000LL - 919);
    EXPECT_EQ(l.list.Describe("pbversion.x"), "9");
    l.list.viewport()->repaint();
}

TEST(dw_control, numbers_past_any_screen_give_the_farthest_place_that_can_be_shown) {
    // A place far past what a screen shows still scrolls into reach; a
    // scroll position that is no number is refused.
    library_list l;
    ASSERT_EQ(l.list.Modify("l_offset.x=1e300").toStdString(), "");
    l.list.viewport()->repaint();
    EXPECT_GT(l.list.horizontalScrollBar()->maximum(), 1'000'000);
    for (const QString& position : QStringList{"nan", "inf", "-inf"}) {
        SCOPED_TRACE(position.toStdString());
        EXPECT_NE(
            l.list.Modify(QString("datawindow.horizontalscrollposition=") + position).toStdString(),
            "");
        EXPECT_EQ(l.list.Describe("datawindow.horizontalscrollposition").toStdString(), "0");
    }
}

TEST(dw_control, the_list_services_requests_work_on_a_live_list) {
    library_list l;
    const QString tab = "\t", dq = "\"";
    EXPECT_EQ(l.list.Describe("DataWindow.Processing"), "1");
    EXPECT_EQ(l.list.Describe("Datawindow.HorizontalScrollPosition"), "0");
    EXPECT_EQ(l.list.Describe("DataWindow.FirstRowOnPage"), "1");

    // Hot-track bars under the header texts, shown and hidden.
    const QString h = "objectname_t";
    const QString y = QString::number(l.list.Describe(h + ".y").toInt() +
                                      l.list.Describe(h + ".height").toInt() - 10);
    const QString bar = "create rectangle(band=header  x=\"" + l.list.Describe("objectname.x") +
                        "\" y=\"" + y + "\" height=\"10\" width=\"" +
                        l.list.Describe(h + ".width") + "\" name=" + h +
                        "_rect visible=\"0\" brush.color=\"4227327\" pen.style=\"0\" "
                        "pen.width=\"5\" pen.color=\"4227327\"  background.mode=\"2\" "
                        "background.color=\"4227327\" )";
    EXPECT_EQ(l.list.Modify(bar), "");
    EXPECT_EQ(l.list.Modify(h + "_rect.visible='1'"), "");
    dwobject text(&l.list.store(), h);
    EXPECT_EQ(text.set("background.mode", "2"), "");
    EXPECT_EQ(text.set("background.color", "1073741824"), "");
    EXPECT_EQ(text.get("background.mode"), "2");
    l.list.viewport()->repaint();
    QImage image(l.list.viewport()->size(), QImage::Format_ARGB32);
    l.list.viewport()->render(&image);
    const QPoint under = at_units(l.list, 1774 + 400, header_height(l.list) - 4);
    EXPECT_EQ(QColor(image.pixel(under)), QColor(255, 128, 64));  // the orange bar

    // The grid look: computed field, cell expressions, header weights.
    EXPECT_EQ(
        l.list.Modify(
            "create compute(band=header expression=\"~\"none~\" \"border=\"0\" "
            "color=\"33554432\" x=\"9\" y=\"108\" height=\"56\" width=\"288\" "
            "format=\"[GENERAL]\" html.valueishtml=\"0\"  name=currentcolumnname visible=\"1\"  "
            "font.face=\"Arial\" font.height=\"-8\" font.weight=\"400\" font.family=\"2\" "
            "font.pitch=\"2\" font.charset=\"0\" background.mode=\"1\" "
            "background.color=\"553648127\" )"),
        "");
    for (const QString& c : QStringList{"objectname", "size"}) {
        EXPECT_EQ(l.list.Modify(c + ".Background.Mode='0' " + c + ".Background.Color='0" + tab +
                                "if ( currentcolumnname = " + dq + c + dq +
                                " or GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,"
                                "15790320),if (Mod(GetRow(),2)=1,14211288,16777215))' " +
                                c + ".Border='0" + tab + "if ( currentcolumnname = " + dq + c + dq +
                                " and GetRow() = CurrentRow(),5,0)' "),
                  "");
        EXPECT_EQ(l.list.Modify(c + "_t.Font.Weight='400" + tab + "if( currentcolumnname  = " + dq +
                                c + dq + " , 700,400)'"),
                  "");
    }
    EXPECT_EQ(l.list.Modify("DataWindow.Detail.Color='0" + tab +
                            "if(GetRow() = CurrentRow(),if (Mod(GetRow(),2)=1,13158600,15790320),"
                            "if (Mod(GetRow(),2)=1,14211288,16777215))'"),
              "");
    // Its focus handler names the current column through the handle.
    l.list.on_itemfocuschanged = [&](int32_t, const dwobject& dwo) {
        dwobject(&l.list.store(), "currentcolumnname").set("expression", "'" + dwo.name() + "'");
        return l.list.SetRedraw(true);
    };
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, cell(l.list, "size", 4));
    EXPECT_EQ(l.list.store().property_value("size_t", "font.weight", 1), "700");
    EXPECT_EQ(l.list.store().property_value("objectname_t", "font.weight", 1), "400");
    l.list.viewport()->render(&image);
    // The current cell of size is the darker even-row shade; row 3's
    // objectname cell the odd-row shade.
    const QPoint current = cell(l.list, "size", 4) + QPoint(0, -4);
    EXPECT_EQ(QColor(image.pixel(current)), QColor(240, 240, 240));
    const QPoint other = cell(l.list, "objectname", 3) + QPoint(-30, -4);
    EXPECT_EQ(QColor(image.pixel(other)), QColor(216, 216, 216));

    // A button in the header raises buttonclicked.
    EXPECT_EQ(l.list.Modify("create button(band=header text='...' x='9' y='4' height='60' "
                            "width='100' name=b_objectname )"),
              "");
    QTest::mouseClick(l.list.viewport(), Qt::LeftButton, {}, header(l.list, "b_objectname"));
    EXPECT_EQ(l.list.take("buttonclicked"), QStringList{"buttonclicked 0 0 b_objectname"});
}

TEST(dw_control, pointer_queries_use_the_last_position_seen) {
    library_list l;
    EXPECT_EQ(l.list.GetBandAtPointer(), "");
    EXPECT_EQ(l.list.PointerX(), 0);
    QTest::mouseMove(l.list.viewport(), cell(l.list, "size", 2));
    EXPECT_EQ(l.list.take("dwnmousemove"), QStringList{"dwnmousemove 2 size detail"});
    EXPECT_EQ(l.list.GetBandAtPointer(), "detail\t2");
    EXPECT_EQ(l.list.GetObjectAtPointer(), "size\t2");
    EXPECT_NEAR(l.list.PointerX(), 3351 + 338 / 2, 5);
    QTest::mouseMove(l.list.viewport(), header(l.list, "objectname_t"));
    EXPECT_EQ(l.list.take("dwnmousemove"), QStringList{"dwnmousemove 0 objectname_t header"});
    EXPECT_EQ(l.list.GetBandAtPointer(), "header\t1");
    EXPECT_EQ(l.list.GetObjectAtPointer(), "objectname_t\t1");
    // Leaving the list forgets the position.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(l.list.viewport(), &leave);
    EXPECT_EQ(l.list.GetObjectAtPointer(), "");
    EXPECT_EQ(l.list.GetBandAtPointer(), "");
    EXPECT_EQ(l.list.PointerX(), 0);
}

TEST(dw_control, focus_raises_getfocus) {
    library_list l;
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    l.list.take();
    l.list.activateWindow();
    l.list.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(l.list.take("getfocus"), QStringList{"getfocus"});
}

TEST(dw_control, pages_and_pdf_come_from_the_printed_list) {
    library_list l(300);
    const QString count = l.list.Describe("evaluate('pagecount()',0)");
    ASSERT_GT(count.toInt(), 1);
    EXPECT_EQ(l.list.Describe("evaluate('page()',1)"), "1");
    EXPECT_EQ(l.list.Describe("evaluate('page()',300)"), count);

    QTemporaryDir dir;
    const QString file = dir.filePath("list.pdf");
    ASSERT_EQ(l.list.SaveAs(file, dw_save_type::pdf), 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(QString::number(QString::fromLatin1(bytes).count(
                  QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")))),
              count);
}

// A window printed as a PDF holds the words of the list's layers that show
// and none of those it does not: the background and foreground layers' texts
// beyond the list's right edge are left out, though a PDF would keep them as
// its text, clipped away or not.
TEST(dw_control, a_printed_list_holds_the_text_of_its_layers_that_shows_and_no_other) {
    if (!test::has_program(QStringLiteral("pdftotext")) ||
        !test::has_program(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdftotext or qpdf is not installed";
    const char layers_syntax[] = R"(release 9;
datawindow(units=0 color=16777215 processing=0 )
header(height=72 color="536870912" )
detail(height=80 color="536870912" )
table(column=(type=char(20) name=name dbname="name" ) )
text(band=background text="underneath" x="9" y="8" height="56" width="500" name=t_under font.face="DejaVu Sans" font.height="-8" background.mode="1" )
text(band=background text="farbehind" x="4000" y="8" height="56" width="500" name=t_behind font.face="DejaVu Sans" font.height="-8" background.mode="1" )
text(band=foreground text="overhead" x="9" y="100" height="56" width="500" name=t_over font.face="DejaVu Sans" font.height="-8" background.mode="1" )
text(band=foreground text="farabove" x="4000" y="100" height="56" width="500" name=t_above font.face="DejaVu Sans" font.height="-8" background.mode="1" )
column(band=detail id=1 x="9" y="4" height="64" width="500" name=name font.face="DejaVu Sans" font.height="-8" background.mode="1" )
)";
    dw_control list;
    QString error;
    ASSERT_EQ(list.Create(layers_syntax, &error), 1) << error.toStdString();
    ASSERT_EQ(list.store().InsertRow(0), 1);
    ASSERT_EQ(list.store().SetItem(1, QStringLiteral("name"), QStringLiteral("rowtext")), 1);
    list.resize(300, 200);
    list.show();
    QCoreApplication::processEvents();
    ASSERT_GT(convert_units(4000, unit_conversion::x_units_to_pixels, 1.0),
              list.viewport()->width() + 20)
        << "the far texts lie beyond the list's right edge";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("window.pdf"));
    {
        QPdfWriter writer(file);
        writer.setResolution(96);
        QPainter painter(&writer);
        list.render(&painter);
    }
    // Read on and off the page: the far texts would lie past the paper's edge.
    const std::optional<std::vector<test::pdf_word>> found =
        test::pdf_words_on_and_off_the_page(file);
    ASSERT_TRUE(found.has_value());
    QStringList words;
    for (const test::pdf_word& w : *found)
        words << w.text;
    EXPECT_EQ(words.join(u' ').toStdString(), "underneath rowtext overhead");
}

// The list's own Save As to PDF: a progress with Cancel, which holds the
// list's input, while the pages are written, stopped by a click within one
// page; a file that cannot be written is named, with the reason, for the
// caller to tell.
TEST(dw_control, save_as_pdf_shows_its_pages_and_a_cancel_click_stops_it) {
    library_list l(300);
    const int pages = l.list.Describe("evaluate('pagecount()',0)").toInt();
    ASSERT_GT(pages, 2);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("list.pdf");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    test::scripted_dialogs boxes;
    dw_standard_dialogs dialogs;
    l.list.store().set_dialog_provider(&dialogs);
    const auto& formats = dw_standard_dialogs::save_formats();
    const int pdf = int(std::find_if(formats.begin(), formats.end(),
                                     [](const auto& f) { return f.type == dw_save_type::pdf; }) -
                        formats.begin());
    boxes.answer_save(file, pdf);
    boxes.answer_message(1);  // replace the old file

    // The click comes as the event loop first turns, after the first page.
    QString label;
    bool holds_input = false, clicked = false;
    QTimer::singleShot(0, &l.list, [&] {
        auto* progress = l.list.findChild<QProgressDialog*>("pdf_progress");
        if (!progress)
            return;
        label = progress->labelText();
        holds_input = progress->isVisible() && input_hold::active();
        if (auto* cancel = progress->findChild<QPushButton*>()) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            clicked = true;
        }
    });
    EXPECT_EQ(l.list.SaveAs(), -1);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(holds_input);
    EXPECT_EQ(label, QString("Page 1 of %1").arg(pages));
    EXPECT_EQ(boxes.messages.size(), 1u);  // the replace question, nothing after Cancel
    EXPECT_EQ(l.list.store().save_failure(), QString());  // a cancel is no failure
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
    EXPECT_EQ(l.list.findChild<QProgressDialog*>(), nullptr);

    // Not cancelled: every page.
    const QString whole = dir.filePath("whole.pdf");
    boxes.answer_save(whole, pdf);
    ASSERT_EQ(l.list.SaveAs(), 1);
    QFile written(whole);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(written.readAll())
                  .count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))),
              pages);
    EXPECT_EQ(boxes.messages.size(), 1u);

    // A folder that is not there: the store carries the file and why, for
    // whoever asked for the save to tell; the list itself says nothing more.
    const QString lost = dir.filePath("no/such/list.pdf");
    boxes.answer_save(lost, pdf);
    EXPECT_EQ(l.list.SaveAs(), -1);
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(l.list.store().save_failure(), QDir::toNativeSeparators(lost) +
                                                 " could not be written.\n" +
                                                 QString::fromLocal8Bit(std::strerror(ENOENT)));
    l.list.store().set_dialog_provider(nullptr);
}

// A store taken from its control and kept after the control is gone: what the
// control answered for it (zoom, pages, the edit field's commit) comes from
// the store's own model then, and nothing reaches the control.
TEST(dw_control, a_store_that_outlives_its_control_answers_without_it) {
    auto list = std::make_unique<recording_control>();
    list->resize(800, 300);
    ASSERT_EQ(list->Create(edit_syntax), 1);
    ASSERT_EQ(fill_edit_rows(*list), 2);
    list->show();
    list->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    EXPECT_EQ(list->Modify("datawindow.zoom=150"), "");
    EXPECT_EQ(list->zoom(), 150);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell(*list, "name", 2));
    ASSERT_TRUE(list->is_editing());
    // The field has the focus and a selection: destroyed, it loses both.
    QLineEdit* line = open_field<QLineEdit>(*list);
    ASSERT_NE(line, nullptr);
    line->selectAll();
    ASSERT_TRUE(line->hasFocus());

    std::unique_ptr<dw_store> store(&list->store());
    store->setParent(nullptr);
    list.reset();

    EXPECT_EQ(store->AcceptText(), 1);
    EXPECT_EQ(store->GetItemString(2, "name"), "beta");
    EXPECT_EQ(store->Modify("datawindow.zoom=120"), "");
    EXPECT_EQ(store->Describe("datawindow.zoom"), "120");
    EXPECT_EQ(store->Describe("evaluate('page()',1)"), "1");
    EXPECT_EQ(store->SetSort(QStringLiteral("name D")), 1);
    EXPECT_EQ(store->Sort(), 1);
    EXPECT_EQ(store->GetItemString(1, "name"), "beta");
    EXPECT_EQ(store->SetRow(2), 1);
}

// The control deleted by a handler of its store's signal, in the middle of
// one of the store's calls: the call and those after it run on without it.
TEST(dw_control, a_control_destroyed_while_its_store_is_in_use) {
    auto* list = new recording_control;
    list->resize(800, 300);
    ASSERT_EQ(list->Create(edit_syntax), 1);
    ASSERT_EQ(fill_edit_rows(*list), 2);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell(*list, "name", 1));
    ASSERT_TRUE(list->is_editing());
    std::unique_ptr<dw_store> store(&list->store());
    store->setParent(nullptr);
    QObject::connect(store.get(), &dw_store::rows_reset, store.get(), [&list] {
        delete list;
        list = nullptr;
    });

    EXPECT_EQ(store->SetFilter(QStringLiteral("size > 5 and page() = 1")), 1);
    EXPECT_EQ(store->Filter(), 1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(store->RowCount(), 1);
    EXPECT_EQ(store->AcceptText(), 1);
    EXPECT_EQ(store->Describe("evaluate('pagecount()',1)"), "1");
    EXPECT_EQ(store->Modify("datawindow.zoom=80"), "");
    EXPECT_EQ(store->Describe("datawindow.zoom"), "80");
}

TEST(dw_control, tab_moves_between_columns_only_in_a_list_that_takes_typing) {
    // A list between two fields, as on a window. In a list with an editable
    // column Tab and Shift+Tab move its current column; in one that takes no
    // typing they move on to the next and the previous control.
    struct Case {
        const char* what;
        const char* syntax;  // null: the library list's definition
        bool takes_typing;
    };
    const Case cases[] = {
        {"a list that takes no typing", nullptr, false},
        {"a list with editable columns", edit_syntax, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* before = new QLineEdit(&window);
        before->setObjectName("before");
        auto* list = new dw_control(&window);
        auto* after = new QLineEdit(&window);
        after->setObjectName("after");
        before->setGeometry(0, 0, 200, 24);
        list->setGeometry(0, 30, 800, 300);
        after->setGeometry(0, 340, 200, 24);
        if (c.syntax != nullptr) {
            QString error;
            ASSERT_EQ(list->Create(QString::fromLatin1(c.syntax), &error), 1)
                << error.toStdString();
            ASSERT_EQ(fill_edit_rows(*list), 2);
        } else {
            ASSERT_EQ(list->SetDataObject("dw_lib_dump_objects"), 1);
            ASSERT_EQ(list->assign_records(entries(3)), 3);
        }
        window.show();
        ASSERT_TRUE(test::make_active(window));
        list->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), list);
        // The second column on screen is current: there is one on each side.
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Right);
        QTest::keyClick(list, Qt::Key_Left);
        const int column = list->GetColumn();
        ASSERT_GT(column, 0);

        QTest::keyClick(list, Qt::Key_Tab);
        QApplication::processEvents();
        if (c.takes_typing) {
            EXPECT_TRUE(QApplication::focusWidget() == list ||
                        list->isAncestorOf(QApplication::focusWidget()));
            EXPECT_NE(list->GetColumn(), column);
            // Shift+Tab from the edit field or the list goes back a column.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::processEvents();
            EXPECT_EQ(list->GetColumn(), column);
            EXPECT_TRUE(QApplication::focusWidget() == list ||
                        list->isAncestorOf(QApplication::focusWidget()));
        } else {
            EXPECT_EQ(QApplication::focusWidget(), after);
            EXPECT_EQ(list->GetColumn(), column);
            list->setFocus();
            QApplication::processEvents();
            QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::focusWidget(), before);
            EXPECT_EQ(list->GetColumn(), column);
        }
    }
}
