// The header hot-tracking service on a real list: the bars it adds when bound,
// the hot look under the pointer, and the header's own look once the pointer
// has left it.
#include "lists/unv_dw_hottrack_srv.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "lists/service_list_fixture.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

unv_dw_hottrack_srv* attach_hottrack(service_list& l) {
    auto* hot = qobject_cast<unv_dw_hottrack_srv*>(
        l.list->of_createservice(QStringLiteral("unv_dw_hottrack_srv")));
    EXPECT_NE(hot, nullptr);
    return hot;
}

// The background and bar of a header text: "mode colour bar-visibility".
QString look(service_list& l, const QString& header) {
    return l.list
        ->Describe(header + ".background.mode " + header + ".background.color " + header +
                   "_rect.visible")
        .replace(u'\n', u' ');
}

// Whether the list's watch timer runs.
bool timer_running(service_list& l) {
    for (const QTimer* t : l.list->findChildren<QTimer*>())
        if (t->isActive() && t->interval() == 200)
            return true;
    return false;
}

// Waits up to `ms` for `done`.
template <class Done>
bool wait_for(Done done, int ms = 2000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QTest::qWait(20);
    return done();
}

}  // namespace

TEST(unv_dw_hottrack_srv, binding_adds_a_hidden_bar_under_each_visible_columns_header) {
    service_list l;
    unv_dw_hottrack_srv* hot = attach_hottrack(l);
    ASSERT_NE(hot, nullptr);
    struct Case {
        QString column;
        QString x, width;
    };
    const Case cases[] = {{"name", "9", "600"},
                          {"size", "619", "400"},
                          {"kind", "1029", "400"},
                          {"id", "1439", "80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        const QString bar = c.column + "_t_rect";
        // y: the header's y 8 plus its height 56, less 10.
        EXPECT_EQ(l.list->Describe(bar + ".type " + bar + ".band " + bar + ".x " + bar + ".y " +
                                   bar + ".height " + bar + ".width " + bar + ".visible " + bar +
                                   ".brush.color " + bar + ".pen.width"),
                  "rectangle\nheader\n" + c.x + "\n54\n10\n" + c.width + "\n0\n4227327\n5");
    }
    // The hidden column gets none.
    EXPECT_EQ(l.list->Describe("secret_t_rect.type"), "!");
}

TEST(unv_dw_hottrack_srv, the_program_list_gets_its_bars_and_a_freeform_list_none) {
    // The library list's definition: every visible detail column has a bar.
    service_list library(QSize(700, 300), QStringLiteral("dw_lib_dump_objects"));
    unv_dw_hottrack_srv* hot = attach_hottrack(library);
    QStringList columns;
    const int32_t n = hot->of_get_objects(columns, "column", "detail", true);
    ASSERT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i) {
        const QString h = columns[i] + "_t";
        SCOPED_TRACE(h.toStdString());
        EXPECT_EQ(library.list->Describe(h + "_rect.y").toInt(),
                  library.list->Describe(h + ".y").toInt() +
                      library.list->Describe(h + ".height").toInt() - 10);
        EXPECT_EQ(library.list->Describe(h + "_rect.width"), library.list->Describe(h + ".width"));
    }

    // A style other than grid, tabular or free form: -1 and no bars.
    service_list l;
    ASSERT_EQ(l.list->Modify("datawindow.processing=4"), "");
    unv_dw_hottrack_srv other;
    EXPECT_EQ(other.of_set_requestor(l.list), -1);
    EXPECT_EQ(l.list->Describe("name_t_rect.type"), "!");
    unv_dw_hottrack_srv unbound;
    EXPECT_EQ(unbound.of_set_requestor(nullptr), -1);
}

TEST(unv_dw_hottrack_srv, a_header_under_the_pointer_turns_hot_and_back_to_its_own_look) {
    service_list l;
    attach_hottrack(l);
    // Their own looks: name_t opaque grey, size_t transparent.
    const QString name_own = "2 12632256 0";
    const QString size_own = "1 536870912 0";
    ASSERT_EQ(look(l, "name_t"), name_own);
    ASSERT_EQ(look(l, "size_t"), size_own);
    EXPECT_FALSE(timer_running(l));

    l.move(l.header("name_t"));
    EXPECT_EQ(look(l, "name_t"), "2 1073741824 1");
    EXPECT_TRUE(timer_running(l));

    // Straight to the next header: the first is itself again at once.
    l.move(l.header("size_t", 100));
    EXPECT_EQ(look(l, "name_t"), name_own);
    EXPECT_EQ(look(l, "size_t"), "2 1073741824 1");

    // A header object that is no text (the button) changes nothing.
    l.move(l.header("b_size"));
    EXPECT_EQ(look(l, "size_t"), "2 1073741824 1");

    // Down into the rows: still hot until the timer notices.
    l.move(l.cell("name", 2));
    EXPECT_EQ(look(l, "size_t"), "2 1073741824 1");
    EXPECT_TRUE(wait_for([&] { return look(l, "size_t") == size_own; }));
    EXPECT_FALSE(timer_running(l));
    EXPECT_EQ(look(l, "name_t"), name_own);
}

TEST(unv_dw_hottrack_srv, a_header_without_a_background_of_its_own_looks_as_before) {
    service_list l;
    attach_hottrack(l);
    const QPoint kind = l.header("kind_t");
    const QRect header_band(0, 0, l.viewport()->width(), int(l.header_px()));
    const QImage before = l.image().copy(header_band);

    l.move(kind);
    EXPECT_NE(l.image().copy(header_band), before);

    // Out of the rows and headers altogether (onto the list's frame): the
    // next tick finds no object.
    l.move(QPoint(-1, -1));
    EXPECT_EQ(l.list->GetObjectAtPointer(), "");
    EXPECT_TRUE(wait_for([&] { return !timer_running(l); }));
    EXPECT_EQ(l.list->Describe("kind_t_rect.visible"), "0");
    EXPECT_NE(l.list->Describe("kind_t.background.mode"), "2");
    EXPECT_EQ(l.image().copy(header_band), before);
}

TEST(unv_dw_hottrack_srv, the_pointer_resting_on_the_hot_header_keeps_it_hot) {
    service_list l;
    attach_hottrack(l);
    l.move(l.header("kind_t"));
    QTest::qWait(500);  // two ticks and more
    EXPECT_EQ(look(l, "kind_t"), "2 1073741824 1");
    EXPECT_TRUE(timer_running(l));
}

TEST(unv_dw_hottrack_srv, borders_change_only_when_switched_on) {
    struct Case {
        std::optional<bool> useborder;
        QString hot, cold;
    };
    const Case cases[] = {
        {false, "0", "0"},
        {true, "6", "0"},
        {std::nullopt, "0", "0"},  // no value: the switch stays off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.useborder ? int(*c.useborder) : -1);
        service_list l;
        ASSERT_EQ(l.list->Modify("name_t.border='2'"), "");
        unv_dw_hottrack_srv* hot = attach_hottrack(l);
        hot->of_set_useborder(c.useborder);
        l.move(l.header("name_t"));
        EXPECT_EQ(l.list->Describe("name_t.border"), c.useborder.value_or(false) ? c.hot : "2");
        l.move(l.header("size_t", 100));
        EXPECT_EQ(l.list->Describe("name_t.border"), c.useborder.value_or(false) ? c.cold : "2");
    }
}

TEST(unv_dw_hottrack_srv, a_service_that_goes_restores_the_hot_header_and_stops_the_timer) {
    service_list l;
    auto hot = std::make_unique<unv_dw_hottrack_srv>();
    ASSERT_EQ(hot->of_set_requestor(l.list), 1);
    // Events as the list forwards them: row 0, the header text under the
    // pointer.
    hot->dwnmousemove(0, 0, 0, dwobject(&l.list->store(), "name_t"));
    EXPECT_EQ(look(l, "name_t"), "2 1073741824 1");
    EXPECT_TRUE(timer_running(l));
    // Not a header: a row's object, or a text of the detail band.
    hot->dwnmousemove(0, 0, 2, dwobject(&l.list->store(), "size_t"));
    EXPECT_EQ(look(l, "size_t"), "1 536870912 0");
    hot->dwnmousemove(0, 0, 0, dwobject(&l.list->store(), "size"));
    EXPECT_EQ(look(l, "name_t"), "2 1073741824 1");

    hot.reset();
    EXPECT_EQ(look(l, "name_t"), "2 12632256 0");
    EXPECT_FALSE(timer_running(l));
}

TEST(unv_dw_hottrack_srv, the_header_suffix_takes_a_trimmed_text_only) {
    struct Case {
        std::optional<QString> suffix;
        QString kept;
    };
    const Case cases[] = {
        {QStringLiteral("   "), "_t"},
        {std::nullopt, "_t"},
        {QStringLiteral(" _h "), "_h"},
    };
    for (const Case& c : cases) {
        unv_dw_hottrack_srv hot;
        hot.of_set_header_suffix(c.suffix);
        EXPECT_EQ(hot.is_defaultheadersuffix, c.kept);
    }
}
