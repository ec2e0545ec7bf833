/*
 * Follows a list's column widths as they become a string of name and width pairs, go into the INI
 * file under the sheet's class and the list's name, and are applied to a list again. Saving builds
 * on of_get_gridlayout and loading ends in the rules checked for of_set_gridlayout, so the string
 * format is tested alone as well as through the file. The last tests click header buttons and look
 * for the column values window through its single instance(). Most tests share the grid_sheet
 * fixture, which keeps INI file and dialogs private to the test.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QTest>

#include "app/app_environment.h"
#include "lists/list_fixtures.h"
#include "lists/udw_base.h"
#include "lists/udw_columnvalues.h"
#include "lists/unv_dw_grid_srv.h"
#include "lists/w_columnvalues.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The widths of blockid, blocktype and secret.
QString widths(udw_base& list) {
    // Describe answers several properties at once, one per line, so the untouched widths read
    // "320\n215\n100".
    return list.Describe(QStringLiteral("blockid.width blocktype.width secret.width"));
}

// The library view's sheet with its list and the list's grid service, in a
// private application (INI file and dialogs of the test's own).
struct grid_sheet {
    // Members are built in this order and destroyed in reverse: the application has to be there
    // before the sheet and outlive it, and the list needs the sheet as its parent, which also
    // deletes it.
    app_environment env;
    w_s_library_dump sheet;
    udw_base* list = new udw_base(&sheet);
    unv_dw_grid_srv* grid = nullptr;

    grid_sheet() {
        sheet.layout()->addWidget(list);
        fill_grid(*list, 5);
        // The cast is unchecked and relies on the class name giving this type, which the first
        // test confirms with qobject_cast.
        grid = static_cast<unv_dw_grid_srv*>(list->of_createservice("unv_dw_grid_srv"));
    }
    QString stored() {
        return env.app().gnv_app->uf_profilestring("w_s_library_dump", "dw_lib_blocks_grid_layout",
                                                   "<none>");
    }
};

}  // namespace

TEST(unv_dw_grid_srv, is_created_by_its_class_name) {
    udw_base list;
    unv_dw_base_srv* service = list.of_createservice(QStringLiteral("unv_dw_grid_srv"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(service->class_name(), QStringLiteral("unv_dw_grid_srv"));
    EXPECT_NE(qobject_cast<unv_dw_grid_srv*>(service), nullptr);
    // Asking for the service later must return the very object created above, not a second one.
    EXPECT_EQ(list.of_getservice(QStringLiteral("unv_dw_grid_srv")), service);
}

TEST(unv_dw_grid_srv, layout_string_names_every_column_with_its_width) {
    grid_sheet g;
    QString layout = QStringLiteral("untouched");
    ASSERT_EQ(g.grid->of_get_gridlayout(layout), 1);
    // Hidden columns too, in the list's object order, each pair ending in a blank.
    EXPECT_EQ(layout, QStringLiteral("blockid 320 blocktype 215 secret 100 "));
}

TEST(unv_dw_grid_srv, widths_survive_a_save_and_a_load_through_the_ini_file) {
    grid_sheet g;
    // Two widths differ from the definition's and one stays, so the load below can't pass by
    // leaving everything as it was.
    ASSERT_EQ(g.list->Modify("blockid.width=400 secret.width=77"), QString());
    g.grid->of_save_gridlayout();
    // The blank after the last pair is lost in the INI file, so loading has to accept a string
    // without it.
    EXPECT_EQ(g.stored(), QStringLiteral("blockid 400 blocktype 215 secret 77"));
    EXPECT_TRUE(read(g.env.ini_path()).contains("[w_s_library_dump]"));

    // A new sheet of the same class with the definition's widths takes them back.
    w_s_library_dump sheet;
    auto* list = new udw_base(&sheet);
    fill_grid(*list, 1);
    auto* grid = static_cast<unv_dw_grid_srv*>(list->of_createservice("unv_dw_grid_srv"));
    // Makes sure the new list starts from the definition's widths; otherwise the load would prove
    // nothing.
    EXPECT_EQ(widths(*list), QStringLiteral("320\n215\n100"));
    grid->of_load_gridlayout();
    EXPECT_EQ(widths(*list), QStringLiteral("400\n215\n77"));

    // Saving again without a change writes the same value.
    grid->of_save_gridlayout();
    EXPECT_EQ(g.stored(), QStringLiteral("blockid 400 blocktype 215 secret 77"));
    EXPECT_TRUE(g.env.dialogs.messages.empty());
}

TEST(unv_dw_grid_srv, applies_layout_strings_as_far_as_they_make_sense) {
    struct Case {
        const char* why;
        QString layout;
        QString widths;  // blockid, blocktype, secret afterwards (from 320, 215, 100)
    };
    // Words are taken in pairs, and a bad pair is dropped alone. For "blockid wide blocktype 60"
    // blockid keeps 320, blocktype becomes 60 and secret, not named, keeps 100. If a doubled blank
    // counted as an empty word, each later name would be read as a width.
    const Case cases[] = {
        {"all pairs", "blockid 50 blocktype 60 secret 70 ", "50\n60\n70"},
        {"no trailing blank", "blockid 50 blocktype 60", "50\n60\n100"},
        {"a dummy pair is skipped with its width", "blockid 50 a_dummy_no_b 55 blocktype 60 ",
         "50\n60\n100"},
        {"a word as width drops its pair", "blockid wide blocktype 60 ", "320\n60\n100"},
        {"a fraction as width drops its pair", "blockid 1.5 blocktype 60", "320\n60\n100"},
        {"a width past any size drops its pair", "blockid 1e99 blocktype 60", "320\n60\n100"},
        {"a signed width is its number", "blockid +50 blocktype 060", "50\n60\n100"},
        {"a negative width drops its pair", "blockid -5 blocktype 60", "320\n60\n100"},
        {"a doubled blank keeps the pairs in step", "blockid 50  blocktype 60 secret 70",
         "50\n60\n70"},
        {"blanks around and between", "  blockid 50   blocktype 60  ", "50\n60\n100"},
        {"an unknown column is passed over", "gone 40 blockid 50 blocktype 60 ", "50\n60\n100"},
        {"a name that is no column is passed over", "blockid_t 40 secret 70 ", "320\n215\n70"},
        {"an odd last name has no width", "blockid 50 blocktype", "50\n215\n100"},
        {"NULL changes nothing", "NULL", "320\n215\n100"},
        {"empty changes nothing", "", "320\n215\n100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // New dialogs and a new list for each case, so neither messages nor widths carry over from
        // the one before.
        scripted_dialogs boxes;
        udw_base list;
        fill_grid(list, 1);
        auto* grid = static_cast<unv_dw_grid_srv*>(list.of_createservice("unv_dw_grid_srv"));
        // The result is 1 even when no pair could be applied, so it doesn't tell how many widths
        // changed.
        EXPECT_EQ(grid->of_set_gridlayout(c.layout), 1);
        EXPECT_EQ(widths(list), c.widths);
        EXPECT_TRUE(boxes.messages.empty());  // never the list's raw error text
    }
}

TEST(unv_dw_grid_srv, a_stale_entry_loads_quietly) {
    grid_sheet g;
    // Stored directly, because a save would name just the columns the list has. Both unknown names
    // stand before a known one, so stopping at the first would leave widths unset.
    g.env.app().gnv_app->uf_setprofilestring("w_s_library_dump", "dw_lib_blocks_grid_layout",
                                             "removed 90 blockid 50 other 12 blocktype 60");
    g.grid->of_load_gridlayout();
    EXPECT_EQ(widths(*g.list), QStringLiteral("50\n60\n100"));
    EXPECT_TRUE(g.env.dialogs.messages.empty());
}

TEST(unv_dw_grid_srv, nothing_stored_or_null_leaves_the_widths) {
    grid_sheet g;
    g.grid->of_load_gridlayout();  // no entry
    EXPECT_EQ(widths(*g.list), QStringLiteral("320\n215\n100"));
    g.env.app().gnv_app->uf_setprofilestring("w_s_library_dump", "dw_lib_blocks_grid_layout",
                                             "NULL");
    g.grid->of_load_gridlayout();
    EXPECT_EQ(widths(*g.list), QStringLiteral("320\n215\n100"));
    EXPECT_TRUE(g.env.dialogs.messages.empty());
}

TEST(unv_dw_grid_srv, a_list_without_columns_saves_null) {
    grid_sheet g;
    // Cutting before the first "column(band" leaves a definition that is still valid but has no
    // columns.
    const QString without_columns = grid_syntax().section(QStringLiteral("column(band"), 0, 0);
    ASSERT_EQ(g.list->Create(without_columns), 1);
    QString layout = QStringLiteral("untouched");
    EXPECT_EQ(g.grid->of_get_gridlayout(layout), -1);
    EXPECT_EQ(layout, QStringLiteral("untouched"));
    g.grid->of_save_gridlayout();
    // The failed layout is stored as the word "NULL", which a later load takes as no change.
    EXPECT_EQ(g.stored(), QStringLiteral("NULL"));
}

TEST(unv_dw_grid_srv, an_unbound_service_neither_loads_nor_saves) {
    app_environment env;
    unv_dw_grid_srv grid;
    grid.of_save_gridlayout();
    grid.of_load_gridlayout();
    // Without a list there is no section or entry name, so the save must not even create the file.
    EXPECT_FALSE(QFile::exists(env.ini_path()));
    EXPECT_EQ(grid.of_set_gridlayout(QStringLiteral("blockid 50")), -1);
    QString layout = QStringLiteral("untouched");
    EXPECT_EQ(grid.of_get_gridlayout(layout), -1);
    EXPECT_EQ(layout, QStringLiteral("untouched"));
}

TEST(unv_dw_grid_srv, a_column_button_opens_the_column_values_window) {
    grid_sheet g;
    g.sheet.resize(700, 400);
    g.sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g.sheet));
    const dwobject none;

    struct Case {
        QString object;
        bool opens;
    };
    // The opening case has to stay last: the window remains open after it, and a case expecting
    // none would then find it.
    const Case cases[] = {
        {"blockid_t", false},    // a header text
        {"blocktype", false},    // a column itself
        {"B_blocktype", false},  // the prefix is case-sensitive
        {"b_blocktype", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object.toStdString());
        EXPECT_EQ(g.grid->clicked(1, 1, 0, dwobject(&g.list->store(), c.object)), 0);
        EXPECT_EQ(w_columnvalues::instance() != nullptr, c.opens);
    }
    EXPECT_EQ(g.grid->clicked(1, 1, 0, none), 0);

    // A button named after something that is no column of the list.
    delete w_columnvalues::instance();
    // The window from the loop is deleted first, so the final check can see whether a new one
    // opened. Without its prefix this button's name is "selectfolder", which is not a column.
    ASSERT_EQ(g.list->Modify(QStringLiteral("create button(band=header text=\"x\" x=\"600\" "
                                            "y=\"8\" height=\"56\" width=\"50\" "
                                            "name=b_selectfolder visible=\"1\" )")),
              QString());
    EXPECT_EQ(g.grid->clicked(1, 1, 0, dwobject(&g.list->store(), "b_selectfolder")), 0);
    EXPECT_EQ(w_columnvalues::instance(), nullptr);
}

TEST(unv_dw_grid_srv, clicking_the_button_on_the_list_shows_the_columns_values) {
    grid_sheet g;
    g.sheet.resize(700, 400);
    g.sheet.show();
    g.sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.sheet));

    // A real mouse click on the painted button, with row 0 standing for the header, so the list
    // itself has to pass the event to the service.
    QTest::mouseClick(g.list->viewport(), Qt::LeftButton, {},
                      g.list->painted_rect(QStringLiteral("b_blocktype"), 0).center());
    w_columnvalues* window = w_columnvalues::instance();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), &g.sheet);
    // blocktype of rows 1 to 5 is t1 t2 t0 t1 t2.
    auto& values = window->dw_1->store();
    // Five rows hold three different values, so duplicates are merged, and the window lists them
    // in ascending order whatever the row order.
    ASSERT_EQ(values.RowCount(), 3);
    EXPECT_EQ(values.GetItemString(1, 1), QStringLiteral("t0"));
    EXPECT_EQ(values.GetItemString(2, 1), QStringLiteral("t1"));
    EXPECT_EQ(values.GetItemString(3, 1), QStringLiteral("t2"));
    delete window;
}
