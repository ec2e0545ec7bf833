#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "app/w_lib_frame.h"
#include "editor/editor_openers.h"
#include "editor/w_lib_notepad.h"
#include "menus/m_frame.h"
#include "runtime/window_state.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/settle.h"
#include "views/library_view_harness.h"

namespace tarnvik {

namespace {

using test::settle;

// A real frame at a fixed size, shown and active, with the sheets a user
// opens: a library sheet first, an editor sheet "Sheet B", and another
// library sheet last (and so active).
class window_menu_test : public test::library_view_harness {
protected:
    window_menu_test() { register_editor_openers(true); }
    ~window_menu_test() override {
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }

    void SetUp() override {
        frame->showNormal();
        frame->resize(1000, 700);
        ASSERT_TRUE(test::make_active(*frame));
        settle();
        sheets.push_back(open_library(QStringLiteral("a.pbl")));
        sheets.push_back(open_editor(QStringLiteral("Sheet B")));
        sheets.push_back(open_library(QStringLiteral("c.pbl")));
        for (QWidget* sheet : sheets)
            ASSERT_NE(sheet, nullptr);
        settle();
    }

    QWidget* open_library(const QString& name) {
        library_writer writer(library_form::ansi);
        writer.add_entry({QStringLiteral("w_main.srw"),
                          source_data(library_form::ansi, QStringLiteral("forward\r\n")), QString(),
                          1330716950});
        return open(write(name, writer.build()));
    }

    // An editor sheet as File/New opens it, titled `title`.
    QWidget* open_editor(const QString& title) {
        frame->wf_get_windowstate();
        w_lib_notepad* sheet = w_lib_notepad::open_sheet(*frame);
        EXPECT_NE(sheet, nullptr);
        if (sheet != nullptr)
            sheet->wf_set_text(QStringLiteral("text\n"), title);
        settle();
        return sheet;
    }

    m_frame& menu() { return *frame->menu_id(); }
    QMdiSubWindow* sub(int i) { return static_cast<QMdiSubWindow*>(window_of(sheets[i])); }
    QRect viewport() { return frame->mdi_1()->viewport()->rect(); }
    QToolBar* toolbar() { return frame->findChild<QToolBar*>(QStringLiteral("toolbar")); }

    // Chooses the Window item `name` with the mouse: a click on Window in the
    // menu bar, then on the item in the drop-down.
    void click(const char* name) {
        QMenuBar* bar = frame->menuBar();
        QMenu* dropdown = menu().m_window->menu();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(dropdown->menuAction()).center());
        settle();
        ASSERT_EQ(QApplication::activePopupWidget(), dropdown);
        QAction* action = menu().item(QString::fromUtf8(name))->action();
        ASSERT_TRUE(action->isEnabled()) << name;
        QTest::mouseClick(dropdown, Qt::LeftButton, {}, dropdown->actionGeometry(action).center());
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // Chooses a Window item from the keyboard: Alt+W, then the item's access key.
    void press(Qt::Key access_key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_W, Qt::AltModifier);
        settle();
        QWidget* dropdown = QApplication::activePopupWidget();
        ASSERT_EQ(dropdown, menu().m_window->menu());
        QTest::keyClick(dropdown, access_key);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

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
    press(Qt::Key_H);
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
    EXPECT_TRUE(sub(1)->isMinimized());
    const QRect view = viewport();
    expect_strips({{sub(0)->geometry().left(), sub(0)->geometry().width()},
                   {sub(2)->geometry().left(), sub(2)->geometry().width()}},
                  view.left(), view.width());
}

TEST_F(window_menu_test, layer_sizes_every_sheet_to_the_viewport_without_maximising) {
    frame->mdi_1()->setActiveSubWindow(sub(1));
    settle();
    press(Qt::Key_L);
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
    QWidget* next = open_editor(QStringLiteral("Sheet D"));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(window_of(next)->isMaximized());
}

TEST_F(window_menu_test, cascade_fills_the_viewport_from_each_sheets_offset_and_shows_every_title) {
    // A maximised sheet takes its place in the cascade as well.
    sub(0)->showMaximized();
    settle();
    QWidget* active = frame->get_active_sheet();
    press(Qt::Key_C);
    const QRect view = viewport();
    ASSERT_GT(view.width(), 600);
    const QList<QMdiSubWindow*> stack = frame->mdi_1()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    for (qsizetype i = 0; i < stack.size(); ++i) {
        SCOPED_TRACE(stack[i]->windowTitle().toStdString());
        const QRect g = stack[i]->geometry();
        EXPECT_FALSE(stack[i]->isMaximized());
        // As large as the viewport less the sheet's offset from its corner.
        EXPECT_EQ(g.bottomRight(), view.bottomRight());
        EXPECT_EQ(g.left() - view.left(), g.top() - view.top());
        if (i == 0) {
            EXPECT_EQ(g.topLeft(), view.topLeft());
            continue;
        }
        // Each lies lower and further right than the one under it, by at
        // least that one's title bar, so no sheet above covers a title.
        const QRect below = stack[i - 1]->geometry();
        const int title_height = stack[i - 1]->widget()->geometry().top();
        ASSERT_GT(title_height, 10);
        EXPECT_GE(g.top() - below.top(), title_height);
        EXPECT_GT(g.left(), below.left());
        for (qsizetype under = 0; under < i; ++under) {
            const QRect title(stack[under]->geometry().topLeft(),
                              QSize(stack[under]->width(), title_height));
            EXPECT_FALSE(g.intersects(title)) << "covers the title of sheet " << under;
        }
    }
    // The sheet that was active stays so, on top.
    EXPECT_EQ(frame->get_active_sheet(), active);
    EXPECT_EQ(stack.last(), window_of(active));
}

TEST_F(window_menu_test, cascade_of_many_sheets_starts_again_at_the_corner_and_stays_inside) {
    for (int i = 4; i <= 12; ++i)
        sheets.push_back(open_editor(QStringLiteral("Sheet %1").arg(i)));
    frame->resize(700, 480);
    settle();
    click("m_cascade");
    const QRect view = viewport();
    int at_corner = 0;
    for (QMdiSubWindow* sheet : frame->mdi_1()->subWindowList()) {
        SCOPED_TRACE(sheet->windowTitle().toStdString());
        const QRect g = sheet->geometry();
        EXPECT_TRUE(view.contains(g));
        EXPECT_EQ(g.bottomRight(), view.bottomRight());
        // Never smaller than half the viewport: the cascade starts again
        // at the corner first.
        EXPECT_GE(g.width() * 2, view.width());
        EXPECT_GE(g.height() * 2, view.height());
        if (g.topLeft() == view.topLeft())
            ++at_corner;
    }
    EXPECT_GE(at_corner, 2);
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
    // A library sheet is titled with its file's path.
    const QString a = sheets[0]->windowTitle();
    const QString c = sheets[2]->windowTitle();
    ASSERT_TRUE(a.endsWith(QStringLiteral("/a.pbl")));
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 " + a, "&2 Sheet B", "&3 " + c + " [x]"}));

    // Chosen from the keyboard by its number.
    press(Qt::Key_1);
    EXPECT_EQ(frame->get_active_sheet(), sheets[0]);
    EXPECT_EQ(sheet_list(), (QStringList{"-", "&1 " + a + " [x]", "&2 Sheet B", "&3 " + c}));

    // A minimised sheet chosen with the mouse comes back.
    sub(1)->showMinimized();
    settle();
    QMenu* dropdown = menu().m_window->menu();
    QTest::mouseClick(frame->menuBar(), Qt::LeftButton, {},
                      frame->menuBar()->actionGeometry(dropdown->menuAction()).center());
    settle();
    ASSERT_EQ(QApplication::activePopupWidget(), dropdown);
    QAction* second = sheet_entry(QStringLiteral("&2 Sheet B"));
    ASSERT_NE(second, nullptr);
    QTest::mouseClick(dropdown, Qt::LeftButton, {}, dropdown->actionGeometry(second).center());
    settle();
    EXPECT_EQ(frame->get_active_sheet(), sheets[1]);
    EXPECT_FALSE(sub(1)->isMinimized());

    // The list follows closing, opening and renaming without the menu opening.
    window_of(sheets[0])->close();
    settle();
    open_editor(QStringLiteral("Tom & Jerry"));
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
        open_editor(QStringLiteral("Sheet %1").arg(i));
    open_window_menu();
    const QStringList shown = sheet_list();
    ASSERT_EQ(shown.size(), 11);
    EXPECT_EQ(shown[9], "&9 Sheet 9");
    EXPECT_EQ(shown[10], "10 Sheet 10 [x]");
}

}  // namespace tarnvik
