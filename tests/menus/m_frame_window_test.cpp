#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "../app/app_environment.h"
#include "app/w_lib_frame.h"
#include "menus/m_frame.h"
#include "runtime/window_state.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

using test::settle;

// A real frame at a fixed size with three small sheets, "Sheet A" opened
// first and "Sheet C" last (and so active).
class window_menu_test : public ::testing::Test {
protected:
    void SetUp() override {
        frame = &env.open_frame();
        frame->showNormal();
        frame->resize(1000, 700);
        settle();
        for (const char* title : {"Sheet A", "Sheet B", "Sheet C"})
            sheets.push_back(open_sheet(QString::fromUtf8(title)));
        settle();
    }

    QWidget* open_sheet(const QString& title) {
        auto* sheet = new QWidget;
        sheet->setWindowTitle(title);
        sheet->resize(220, 160);
        EXPECT_EQ(frame->open_sheet(sheet), 1);
        return sheet;
    }

    m_frame& menu() { return *frame->menu_id(); }
    void click(const char* item) { menu().item(QString::fromUtf8(item))->action()->trigger(); }
    QMdiSubWindow* sub(int i) { return static_cast<QMdiSubWindow*>(window_of(sheets[i])); }
    QRect viewport() { return frame->mdi_1()->viewport()->rect(); }
    QToolBar* toolbar() { return frame->findChild<QToolBar*>(QStringLiteral("toolbar")); }

    // Opens the Window drop-down as the user would and closes it again.
    void open_window_menu() {
        QMenu* dropdown = menu().m_window->menu();
        dropdown->popup(QPoint(10, 10));
        settle();
        dropdown->hide();
        settle();
    }

    // What the Window drop-down shows after Toolbar: "-" for a separator,
    // the entry's text and " [x]" for a check.
    QStringList sheet_list() {
        const QList<QAction*> actions = menu().m_window->menu()->actions();
        const auto toolbar_item = actions.indexOf(menu().item("m_showtoolbar")->action());
        EXPECT_GE(toolbar_item, 0);
        QStringList shown;
        for (const QAction* action : actions.mid(toolbar_item + 1)) {
            if (action->isSeparator())
                shown << QStringLiteral("-");
            else
                shown << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : "");
        }
        return shown;
    }

    QAction* sheet_entry(const QString& text) {
        for (QAction* action : menu().m_window->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    test::app_environment env;
    w_lib_frame* frame = nullptr;
    std::vector<QWidget*> sheets;
};

// The strips along one axis: contiguous, in the order the sheets were opened,
// of even size (within a pixel) and covering the whole length.
void expect_strips(const std::vector<std::pair<int, int>>& strips, int start, int length) {
    ASSERT_FALSE(strips.empty());
    const double even = static_cast<double>(length) / static_cast<double>(strips.size());
    int at = start;
    for (const auto& [begin, size] : strips) {
        EXPECT_EQ(begin, at);
        EXPECT_LE(std::abs(size - even), 1.0);
        at = begin + size;
    }
    EXPECT_EQ(at, start + length);
}

}  // namespace

TEST_F(window_menu_test, tile_vertical_lays_the_sheets_side_by_side_over_the_viewport) {
    // A maximised sheet takes its place as a strip as well.
    sub(1)->showMaximized();
    settle();
    click("m_tilevertical");
    settle();
    const QRect view = viewport();
    ASSERT_GT(view.width(), 600);
    std::vector<std::pair<int, int>> strips;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect g = sub(i)->geometry();
        EXPECT_EQ(g.top(), view.top());
        EXPECT_EQ(g.height(), view.height());
        EXPECT_FALSE(sub(i)->isMaximized());
        strips.emplace_back(g.left(), g.width());
    }
    expect_strips(strips, view.left(), view.width());
}

TEST_F(window_menu_test, tile_horizontal_lays_the_sheets_one_above_the_other) {
    click("m_tilehorizontal");
    settle();
    const QRect view = viewport();
    std::vector<std::pair<int, int>> strips;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect g = sub(i)->geometry();
        EXPECT_EQ(g.left(), view.left());
        EXPECT_EQ(g.width(), view.width());
        strips.emplace_back(g.top(), g.height());
    }
    expect_strips(strips, view.top(), view.height());
}

TEST_F(window_menu_test, a_minimised_sheet_stays_minimised_and_the_others_share_the_viewport) {
    sub(1)->showMinimized();
    frame->mdi_1()->setActiveSubWindow(sub(2));
    settle();
    click("m_tilevertical");
    settle();
    EXPECT_TRUE(sub(1)->isMinimized());
    const QRect view = viewport();
    expect_strips({{sub(0)->geometry().left(), sub(0)->geometry().width()},
                   {sub(2)->geometry().left(), sub(2)->geometry().width()}},
                  view.left(), view.width());
}

TEST_F(window_menu_test, layer_sizes_every_sheet_to_the_viewport_without_maximising) {
    frame->mdi_1()->setActiveSubWindow(sub(1));
    settle();
    click("m_layer");
    settle();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sub(i)->geometry(), viewport());
        EXPECT_FALSE(sub(i)->isMaximized());
    }
    // The active sheet lies on top of the others.
    EXPECT_EQ(frame->mdi_1()->subWindowList(QMdiArea::StackingOrder).last(), sub(1));
    EXPECT_EQ(frame->get_active_sheet(), sheets[1]);
    // The next sheet takes over the normal state, not a maximised one.
    frame->wf_get_windowstate();
    EXPECT_EQ(frame->ie_windowstate, window_state::normal);
    QWidget* next = open_sheet(QStringLiteral("Sheet D"));
    frame->wf_set_windowstate(next);
    settle();
    EXPECT_FALSE(window_of(next)->isMaximized());
}

TEST_F(window_menu_test, cascade_offsets_each_sheet_from_the_one_before) {
    sub(0)->showMaximized();
    settle();
    click("m_cascade");
    settle();
    std::vector<QPoint> corners;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sub(i)->isMaximized());
        corners.push_back(sub(i)->geometry().topLeft());
    }
    std::sort(corners.begin(), corners.end(),
              [](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
    for (size_t i = 1; i < corners.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(corners[i].y(), corners[i - 1].y());  // every title bar shows
        EXPECT_GT(corners[i].x(), corners[i - 1].x());
    }
}

TEST_F(window_menu_test, arranging_with_no_sheet_changes_nothing) {
    for (QWidget* sheet : sheets)
        window_of(sheet)->close();
    settle();
    // The items are disabled then; the commands themselves must not trip
    // over an empty frame either.
    for (const char* name : {"m_tilevertical", "m_tilehorizontal", "m_layer", "m_cascade"}) {
        SCOPED_TRACE(name);
        menu_item* item = menu().item(QString::fromUtf8(name));
        EXPECT_FALSE(item->enabled());
        item->set_enabled(true);
        item->action()->trigger();
        item->set_enabled(false);
    }
    EXPECT_TRUE(frame->mdi_1()->subWindowList().isEmpty());
}

TEST_F(window_menu_test, the_toolbar_item_shows_and_hides_the_toolbar_with_its_check) {
    menu_item* item = menu().item("m_showtoolbar");
    ASSERT_NE(toolbar(), nullptr);
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_TRUE(item->checked());
    click("m_showtoolbar");
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_FALSE(item->checked());
    // The menu items stay usable while the toolbar is hidden.
    EXPECT_TRUE(menu().item("m_tilevertical")->enabled());
    click("m_showtoolbar");
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_TRUE(item->checked());
}

TEST_F(window_menu_test, opening_the_window_menu_takes_the_check_from_the_toolbar) {
    menu_item* item = menu().item("m_showtoolbar");
    // Hidden through the toolbar's own context menu entry.
    toolbar()->toggleViewAction()->trigger();
    ASSERT_FALSE(toolbar()->isVisible());
    open_window_menu();
    EXPECT_FALSE(item->checked());
    // The next click inverts the real state: the toolbar shows again.
    click("m_showtoolbar");
    EXPECT_TRUE(toolbar()->isVisible());
    EXPECT_TRUE(item->checked());

    // And the other way round.
    toolbar()->toggleViewAction()->trigger();
    toolbar()->toggleViewAction()->trigger();
    item->set_checked(false);
    open_window_menu();
    EXPECT_TRUE(item->checked());
    click("m_showtoolbar");
    EXPECT_FALSE(toolbar()->isVisible());
    EXPECT_FALSE(item->checked());
}

TEST_F(window_menu_test, the_open_sheets_are_listed_after_toolbar_and_activate_when_chosen) {
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 Sheet A", "&2 Sheet B", "&3 Sheet C [x]"}));

    QAction* first = sheet_entry(QStringLiteral("&1 Sheet A"));
    ASSERT_NE(first, nullptr);
    first->trigger();
    settle();
    EXPECT_EQ(frame->get_active_sheet(), sheets[0]);
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 Sheet A [x]", "&2 Sheet B", "&3 Sheet C"}));

    // A minimised sheet chosen from the list comes back.
    sub(1)->showMinimized();
    settle();
    sheet_entry(QStringLiteral("&2 Sheet B"))->trigger();
    settle();
    EXPECT_EQ(frame->get_active_sheet(), sheets[1]);
    EXPECT_FALSE(sub(1)->isMinimized());

    // The list follows closing, opening and renaming without the menu opening.
    window_of(sheets[0])->close();
    settle();
    open_sheet(QStringLiteral("Tom & Jerry"));
    settle();
    sheets[2]->setWindowTitle(QStringLiteral("Sheet C2"));
    settle();
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 Sheet B", "&2 Sheet C2", "&3 Tom && Jerry [x]"}));
    open_window_menu();
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 Sheet B", "&2 Sheet C2", "&3 Tom && Jerry [x]"}));

    // With no sheet left, nothing follows Toolbar.
    for (QMdiSubWindow* open : frame->mdi_1()->subWindowList())
        open->close();
    settle();
    EXPECT_EQ(sheet_list(), QStringList());
    open_window_menu();
    EXPECT_EQ(sheet_list(), QStringList());
}

TEST_F(window_menu_test, ten_sheets_are_all_listed_and_the_first_nine_have_access_keys) {
    for (int i = 4; i <= 10; ++i)
        open_sheet(QStringLiteral("Sheet %1").arg(i));
    settle();
    open_window_menu();
    const QStringList shown = sheet_list();
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[9], "&9 Sheet 9");
    EXPECT_EQ(shown[10], "10 Sheet 10 [x]");
}

}  // namespace tarnvik
