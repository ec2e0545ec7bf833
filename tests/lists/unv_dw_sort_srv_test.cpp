// The header-click sort service on a real list: clicks on the header texts,
// the indicators it keeps in the list's definition, and the sort order saved
// in an INI file of the test's own.
#include "lists/unv_dw_sort_srv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <algorithm>

#include "../app/app_environment.h"
#include "base/ini_file.h"
#include "lists/service_list_fixture.h"
#include "runtime/datawindow/dw_providers.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

unv_dw_sort_srv* attach_sort(service_list& l) {
    auto* sort =
        qobject_cast<unv_dw_sort_srv*>(l.list->of_createservice(QStringLiteral("unv_dw_sort_srv")));
    EXPECT_NE(sort, nullptr);
    return sort;
}

QString criteria(service_list& l) {
    return l.list->Describe(QStringLiteral("datawindow.table.sort"));
}

QString arrow(int n) {
    return QStringLiteral("pfc_sortindicator_arrow_%1").arg(n, 3, 10, QChar(u'0'));
}
QString number(int n) {
    return QStringLiteral("pfc_sortindicator_number_%1").arg(n, 3, 10, QChar(u'0'));
}

// What the list's definition holds of indicator n, property by property.
QString describe(service_list& l, const QString& object, const QString& property) {
    return l.list->Describe(object + u'.' + property);
}

// The names of the rows sorted by `less`, from the rows as loaded.
template <class Less>
QStringList names_sorted(Less less) {
    std::vector<service_row> rows = service_rows();
    std::stable_sort(rows.begin(), rows.end(), less);
    QStringList out;
    for (const auto& r : rows)
        out << r.name;
    return out;
}

QStringList loaded_names() {
    QStringList out;
    for (const auto& r : service_rows())
        out << r.name;
    return out;
}

}  // namespace

TEST(unv_dw_sort_srv, a_header_click_builds_the_criteria_from_the_current_ones) {
    struct Case {
        QString before;
        QString header;
        bool ctrl;
        QString after;
    };
    const Case cases[] = {
        {"", "name_t", false, "name A"},                       // no criteria: ascending
        {"name A", "name_t", false, "name D"},                 // a second click reverses
        {"name D", "name_t", false, "name A"},                 // and a third again
        {"name D, size A", "size_t", false, "size D"},         // a plain click drops the others
        {"name D, size A", "kind_t", false, "kind A"},         // a new column alone, ascending
        {"name D", "size_t", true, "name D, size A"},          // Ctrl adds at the end
        {"name D", "name_t", true, "name A"},                  // Ctrl reverses a sorted column
        {"name D, size A", "name_t", true, "name A, size A"},  // in its place
        {"name D, size A", "size_t", true, "name D, size D"},
        {"", "kind_t", true, "kind A"},  // Ctrl on a list without criteria
    };
    service_list l;
    attach_sort(l);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.before + " / " + c.header + (c.ctrl ? QStringLiteral(" ctrl") : QString()))
                         .toStdString());
        ASSERT_EQ(l.list->SetSort(c.before), 1);
        l.click(l.header(c.header), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(criteria(l), c.after);
    }
}

TEST(unv_dw_sort_srv, clicks_sort_the_rows_ascending_then_descending_and_ctrl_adds_a_key) {
    service_list l;
    attach_sort(l);
    EXPECT_EQ(l.column(QStringLiteral("name")), loaded_names());

    l.click(l.header(QStringLiteral("name_t")));
    const QStringList ascending =
        names_sorted([](const service_row& a, const service_row& b) { return a.name < b.name; });
    EXPECT_EQ(l.column(QStringLiteral("name")), ascending);

    l.click(l.header(QStringLiteral("name_t")));
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(l.column(QStringLiteral("name")), descending);

    // Size first, then Ctrl on name: equal sizes in ascending name order.
    l.click(l.header(QStringLiteral("size_t")));
    l.click(l.header(QStringLiteral("name_t")), Qt::ControlModifier);
    EXPECT_EQ(criteria(l), "size A, name A");
    EXPECT_EQ(l.column(QStringLiteral("name")),
              names_sorted([](const service_row& a, const service_row& b) {
                  return a.size != b.size ? a.size < b.size : a.name < b.name;
              }));
}

TEST(unv_dw_sort_srv, a_click_anywhere_on_a_header_text_sorts) {
    struct Case {
        QString object;
        double from_left;  // units right of the object's left edge
        QString after;     // the criteria afterwards ("kind A": nothing changed)
        int32_t clicked;   // what of_clicked reports for that place
    };
    const Case cases[] = {
        {"name_t", 300, "name A", 1},  // the middle of a wide header
        // Near either end too: only the list's resize grip at the very edge
        // takes a press for itself.
        {"name_t", 30, "name A", 1},
        {"name_t", 570, "name A", 1},
        // A narrow header sorts over its whole width.
        {"id_t", 40, "id A", 1},
        {"id_t", 12, "id A", 1},
        {"id_t", 60, "id A", 1},
        // A header object that is no header text.
        {"b_size", 50, "kind A", 0},
    };
    service_list l;
    unv_dw_sort_srv* sort = attach_sort(l);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.object + " " + QString::number(c.from_left)).toStdString());
        ASSERT_EQ(l.list->SetSort(QStringLiteral("kind A")), 1);
        l.click(l.header(c.object, c.from_left));
        EXPECT_EQ(criteria(l), c.after);
        // The same place asked directly.
        ASSERT_EQ(l.list->SetSort(QStringLiteral("kind A")), 1);
        EXPECT_EQ(sort->of_clicked(), c.clicked);
    }

    // A click in the rows changes nothing.
    l.click(l.cell(QStringLiteral("name"), 2));
    EXPECT_EQ(sort->of_clicked(), 0);
    EXPECT_EQ(criteria(l), "kind A");
}

TEST(unv_dw_sort_srv, a_header_whose_column_the_list_does_not_have_reports_the_refusal) {
    service_list l;
    unv_dw_sort_srv* sort = attach_sort(l);
    ASSERT_EQ(l.list->Modify(QStringLiteral(
                  "create text(band=header text='Ghost' x='1600' y='8' height='56' width='300' "
                  "name=ghost_t visible='1')")),
              "");
    ASSERT_EQ(l.list->SetSort(QStringLiteral("size D")), 1);
    ASSERT_EQ(sort->of_showsortindicators(), 1);
    l.move(l.header(QStringLiteral("ghost_t")));
    EXPECT_EQ(sort->of_clicked(), -1);
    // Criteria, rows and indicators stay as they were.
    EXPECT_EQ(criteria(l), "size D");
    EXPECT_EQ(describe(l, arrow(1), "tag"), "size D");
}

TEST(unv_dw_sort_srv, a_scrolled_list_judges_the_click_in_the_whole_lists_units) {
    service_list l(QSize(200, 300));
    attach_sort(l);
    ASSERT_EQ(l.list->Modify(QStringLiteral("Datawindow.HorizontalScrollPosition=600")), "");
    ASSERT_EQ(l.list->Describe(QStringLiteral("Datawindow.HorizontalScrollPosition")), "600");
    // The middle of kind_t (x 1029) lies 600 units further left on screen; in
    // the visible part's units alone it would be outside kind_t's range.
    l.click(l.header(QStringLiteral("kind_t")));
    EXPECT_EQ(criteria(l), "kind A");
}

TEST(unv_dw_sort_srv, indicators_follow_the_criteria_with_the_names_tags_and_places_given) {
    service_list l;
    attach_sort(l);
    const QString tab = QStringLiteral("\t");
    const auto x_of = [&](const QString& header, int offset) {
        return "0" + tab + "Long(describe(\"" + header + ".x\")) + Long(describe(\"" + header +
               ".width\"))- " + QString::number(offset);
    };

    // One key: the arrow alone, at the header's right end less 68.
    l.click(l.header(QStringLiteral("name_t")));
    EXPECT_EQ(describe(l, arrow(1), "text"), "t");
    EXPECT_EQ(describe(l, arrow(1), "tag"), "name A");
    EXPECT_EQ(describe(l, arrow(1), "band"), "foreground");
    EXPECT_EQ(describe(l, arrow(1), "x"), x_of("name_t", 68));
    EXPECT_EQ(l.list->store().property_value(arrow(1), "x", 1), QString::number(9 + 600 - 68));
    EXPECT_EQ(
        l.list->Describe(arrow(1) + ".y " + arrow(1) + ".height " + arrow(1) + ".width " +
                         arrow(1) + ".font.face " + arrow(1) + ".font.height " + arrow(1) +
                         ".font.charset " + arrow(1) + ".color " + arrow(1) + ".background.mode " +
                         arrow(1) + ".background.color " + arrow(1) + ".visible"),
        "0\n48\n55\nMarlett\n-12\n2\n0\n1\n553648127\n1");
    EXPECT_EQ(describe(l, number(1), "tag"), "!");

    // Two keys: numbers beside the arrows, 84 units left of the right end.
    l.click(l.header(QStringLiteral("size_t")), Qt::ControlModifier);
    EXPECT_EQ(criteria(l), "name A, size A");
    EXPECT_EQ(describe(l, number(1), "text"), "1");
    EXPECT_EQ(describe(l, number(1), "tag"), "name A");
    EXPECT_EQ(describe(l, number(1), "x"), x_of("name_t", 84));
    EXPECT_EQ(describe(l, arrow(2), "tag"), "size A");
    EXPECT_EQ(describe(l, number(2), "text"), "2");
    EXPECT_EQ(describe(l, number(2), "x"), x_of("size_t", 84));
    EXPECT_EQ(l.list->store().property_value(number(2), "x", 1), QString::number(619 + 400 - 84));
    EXPECT_EQ(l.list->Describe(number(2) + ".y " + number(2) + ".font.face " + number(2) +
                               ".font.height " + number(2) + ".band"),
              "8\nTahoma\n-6\nforeground");

    // Reversing size changes its arrow in place.
    l.click(l.header(QStringLiteral("size_t")), Qt::ControlModifier);
    EXPECT_EQ(describe(l, arrow(2), "text"), "u");
    EXPECT_EQ(describe(l, arrow(2), "tag"), "size D");
    EXPECT_EQ(describe(l, number(2), "tag"), "size D");

    // A resized column keeps its arrow at its header's right end.
    ASSERT_EQ(l.list->Modify(QStringLiteral("name.width=700")), "");
    EXPECT_EQ(l.list->store().property_value(arrow(1), "x", 1), QString::number(9 + 700 - 68));

    // Back to one key: the second pair and the first number go.
    l.click(l.header(QStringLiteral("kind_t")));
    EXPECT_EQ(describe(l, arrow(1), "tag"), "kind A");
    EXPECT_EQ(describe(l, arrow(1), "x"), x_of("kind_t", 68));
    for (const QString& gone : {number(1), arrow(2), number(2)})
        EXPECT_EQ(describe(l, gone, "tag"), "!") << gone.toStdString();
}

TEST(unv_dw_sort_srv, a_refresh_without_criteria_removes_every_indicator) {
    service_list l;
    unv_dw_sort_srv* sort = attach_sort(l);
    ASSERT_EQ(l.list->SetSort(QStringLiteral("name A, size D, kind A")), 1);
    ASSERT_EQ(sort->of_showsortindicators(), 1);
    EXPECT_EQ(describe(l, number(3), "text"), "3");
    const QString objects = l.list->Describe(QStringLiteral("datawindow.objects"));

    ASSERT_EQ(l.list->SetSort(QString()), 1);
    EXPECT_EQ(sort->of_showsortindicators(), 1);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(describe(l, arrow(n), "tag"), "!");
        EXPECT_EQ(describe(l, number(n), "tag"), "!");
    }
    EXPECT_FALSE(l.list->Describe(QStringLiteral("datawindow.objects")).contains("pfc_"));
    EXPECT_NE(objects, l.list->Describe(QStringLiteral("datawindow.objects")));

    // Not bound to a list: -1.
    unv_dw_sort_srv unbound;
    EXPECT_EQ(unbound.of_showsortindicators(), -1);
}

TEST(unv_dw_sort_srv, the_arrows_are_drawn_pointing_up_and_down) {
    service_list l;
    unv_dw_sort_srv* sort = attach_sort(l);
    // The arrow's box: x 541 to 596 units, y 0 to 48 units.
    const auto halves = [&] {
        const QImage image = l.image();
        const QPoint left_top = l.at_units(9 + 600 - 68, 0);
        const QPoint right = l.at_units(9 + 600 - 68 + 55, 0);
        const int height = int(std::round(48 / 4.0 * screen_dpi_scale()));
        const int w = right.x() - left_top.x();
        const int upper = dark_pixels(image, QRect(left_top.x(), 0, w, height / 2));
        const int lower =
            dark_pixels(image, QRect(left_top.x(), height / 2, w, height - height / 2));
        return std::pair(upper, lower);
    };
    const auto [upper_none, lower_none] = halves();
    EXPECT_EQ(upper_none + lower_none, 0);

    ASSERT_EQ(l.list->SetSort(QStringLiteral("name A")), 1);
    sort->of_showsortindicators();
    const auto [upper_up, lower_up] = halves();
    // An upward triangle is widest at its foot.
    EXPECT_GT(upper_up + lower_up, 4);
    EXPECT_GT(lower_up, upper_up);

    ASSERT_EQ(l.list->SetSort(QStringLiteral("name D")), 1);
    sort->of_showsortindicators();
    const auto [upper_down, lower_down] = halves();
    EXPECT_GT(upper_down + lower_down, 4);
    EXPECT_GT(upper_down, lower_down);
}

TEST(unv_dw_sort_srv, a_sorted_narrow_header_toggles_through_its_arrow) {
    // The arrow of id_t (80 wide) covers its middle: a click there is a
    // click on id_t.
    service_list l;
    attach_sort(l);
    l.click(l.header(QStringLiteral("id_t")));
    EXPECT_EQ(criteria(l), "id A");
    l.move(l.header(QStringLiteral("id_t")));
    ASSERT_EQ(l.list->GetObjectAtPointer().section('\t', 0, 0), arrow(1));
    l.click(l.header(QStringLiteral("id_t")));
    EXPECT_EQ(criteria(l), "id D");
}

namespace {

// The list's sort dialog, answered by the test.
class answering_dialogs : public dw_dialog_provider {
public:
    std::optional<QString> sort;
    std::optional<QString> ask_sort(dw_store&) override { return sort; }
    std::optional<QString> ask_filter(dw_store&) override { return std::nullopt; }
    std::optional<dw_save_request> ask_save_as(dw_store&) override { return std::nullopt; }
};

}  // namespace

TEST(unv_dw_sort_srv, criteria_from_the_lists_sort_dialog_show_in_the_indicators) {
    service_list l;
    attach_sort(l);
    l.click(l.header(QStringLiteral("name_t")));
    ASSERT_EQ(describe(l, arrow(1), "tag"), "name A");

    answering_dialogs dialogs;
    l.list->store().set_dialog_provider(&dialogs);
    dialogs.sort = QStringLiteral("size D, kind A");
    l.list->ue_sortdlg();
    EXPECT_EQ(criteria(l), "size D, kind A");
    EXPECT_EQ(describe(l, arrow(1), "tag"), "size D");
    EXPECT_EQ(describe(l, arrow(1), "text"), "u");
    EXPECT_EQ(describe(l, number(1), "text"), "1");
    EXPECT_EQ(describe(l, arrow(2), "tag"), "kind A");

    // A cancelled dialog leaves criteria and indicators.
    dialogs.sort.reset();
    l.list->ue_sortdlg();
    EXPECT_EQ(describe(l, arrow(2), "tag"), "kind A");
    l.list->store().set_dialog_provider(nullptr);
}

TEST(unv_dw_sort_srv, of_get_sort_parses_the_criteria_and_leaves_the_arrays_without_them) {
    service_list l;
    unv_dw_sort_srv* sort = attach_sort(l);
    ASSERT_EQ(l.list->SetSort(QStringLiteral("name A, size D")), 1);
    QStringList names{"x", "y", "z"}, directions{"x", "y", "z"};
    EXPECT_EQ(sort->of_get_sort(names, directions), 2);
    EXPECT_EQ(names, (QStringList{"name", "size", "z"}));
    EXPECT_EQ(directions, (QStringList{"A", "D", "z"}));

    ASSERT_EQ(l.list->SetSort(QString()), 1);
    QStringList kept{"k"}, kept_directions{"d"};
    EXPECT_EQ(sort->of_get_sort(kept, kept_directions), -1);
    EXPECT_EQ(kept, QStringList{"k"});
    EXPECT_EQ(kept_directions, QStringList{"d"});

    // of_set_sortexpr with no text does nothing; of_sort without criteria
    // neither.
    EXPECT_EQ(sort->of_set_sortexpr(QString()), 0);
    EXPECT_EQ(sort->of_set_sortexpr(std::nullopt), 0);
    EXPECT_EQ(sort->of_set_sortexpr(QStringLiteral("nosuchcolumn A")), -1);
    EXPECT_EQ(describe(l, arrow(1), "tag"), "!");
    sort->of_sort();
    EXPECT_EQ(l.column(QStringLiteral("name")), loaded_names());
    QString text;
    EXPECT_EQ(sort->of_get_sortexpr(text), -1);
    EXPECT_EQ(text, "?");

    // Criteria the list takes show in the indicators at once.
    EXPECT_EQ(sort->of_set_sortexpr(QStringLiteral("kind D")), 1);
    EXPECT_EQ(describe(l, arrow(1), "tag"), "kind D");
    EXPECT_EQ(sort->of_get_sortexpr(text), 1);
    EXPECT_EQ(text, "kind D");
}

TEST(unv_dw_sort_srv, the_library_list_sorts_by_a_header_click) {
    service_list l(QSize(700, 300), QStringLiteral("dw_lib_dump_objects"));
    attach_sort(l);
    l.click(l.header(QStringLiteral("objectname_t")));
    EXPECT_EQ(criteria(l), "objectname A");
    EXPECT_EQ(describe(l, arrow(1), "tag"), "objectname A");
    EXPECT_EQ(l.list->store().property_value(arrow(1), "x", 1),
              QString::number(l.list->Describe("objectname_t.x").toInt() +
                              l.list->Describe("objectname_t.width").toInt() - 68));
}

TEST(unv_dw_sort_srv, the_sort_order_is_saved_and_restored_through_the_ini_file) {
    app_environment env;
    const QString section = QStringLiteral("w_s_service_sheet");
    const QString key = QStringLiteral("dw_test_sort_expr");
    {
        service_list l;
        unv_dw_sort_srv* sort = attach_sort(l);
        // Nothing stored: restoring changes nothing.
        sort->of_load_sortexpr();
        EXPECT_EQ(criteria(l), "?");
        EXPECT_EQ(describe(l, arrow(1), "tag"), "!");

        ASSERT_EQ(l.list->SetSort(QStringLiteral("size D, name A")), 1);
        sort->of_save_sortexpr();
        EXPECT_EQ(ini_file(env.ini_path()).profile_string(section, key, QString()),
                  "size D, name A");
    }
    {
        service_list l;
        unv_dw_sort_srv* sort = attach_sort(l);
        sort->of_load_sortexpr();
        EXPECT_EQ(criteria(l), "size D, name A");
        EXPECT_EQ(describe(l, arrow(1), "tag"), "size D");
        EXPECT_EQ(describe(l, number(2), "tag"), "name A");
        // Restoring does not sort; the list's reload does.
        EXPECT_EQ(l.column(QStringLiteral("name")), loaded_names());
        sort->of_sort();
        EXPECT_EQ(l.column(QStringLiteral("name")),
                  names_sorted([](const service_row& a, const service_row& b) {
                      return a.size != b.size ? a.size > b.size : a.name < b.name;
                  }));

        // Without criteria the list saves "NULL", which a restore hands to
        // the list, which refuses it: the criteria and indicators stay.
        ASSERT_EQ(l.list->SetSort(QString()), 1);
        sort->of_save_sortexpr();
        EXPECT_EQ(ini_file(env.ini_path()).profile_string(section, key, QString()), "NULL");
        ASSERT_EQ(l.list->SetSort(QStringLiteral("kind A")), 1);
        sort->of_load_sortexpr();
        EXPECT_EQ(criteria(l), "kind A");
        EXPECT_EQ(describe(l, arrow(1), "tag"), "kind A");
        EXPECT_EQ(describe(l, arrow(2), "tag"), "!");
    }
    {
        // A list in no window has no section: nothing is read or written.
        udw_base alone;
        alone.setObjectName(QStringLiteral("dw_test"));
        ASSERT_EQ(alone.Create(service_grid_syntax()), 1);
        auto* sort = qobject_cast<unv_dw_sort_srv*>(
            alone.of_createservice(QStringLiteral("unv_dw_sort_srv")));
        ASSERT_NE(sort, nullptr);
        ASSERT_EQ(alone.SetSort(QStringLiteral("size A")), 1);
        sort->of_save_sortexpr();
        EXPECT_EQ(ini_file(env.ini_path()).profile_string(section, key, QString()), "NULL");
    }
}
