#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>

#include "runtime/menu_item.h"

namespace tarnvik {

TEST(menu_item, accelerator_codes_become_key_sequences) {
    struct Case {
        int32_t code;
        QKeySequence expected;
    };
    const Case cases[] = {
        {334, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {627, QKeySequence(Qt::ALT | Qt::Key_F4)},
        {1363, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {116, QKeySequence(Qt::Key_F5)},
        {0, QKeySequence()},
        {256 + 255, QKeySequence()},  // no such key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(menu_item::key_sequence(c.code), c.expected);
    }
}

TEST(menu_item, a_menu_tree_keeps_its_order_and_fills_bar_and_toolbar) {
    menu_item bar("m_frame", menu_item::kind::bar, nullptr);
    auto* file = new menu_item("m_file", menu_item::kind::menu, &bar);
    file->set_text("&File");
    auto* open = new menu_item("m_open", menu_item::kind::item, file);
    open->set_text("&Open...\tCtrl+O");
    open->set_shortcut(335);
    open->set_toolbar_item_name("open!");
    open->set_toolbar_item_text("Open,Open File");
    open->set_microhelp("Open File");
    auto* dash = new menu_item("m_dash11", menu_item::kind::item, file);
    dash->set_text("-");
    auto* exit = new menu_item("m_exit", menu_item::kind::item, file);
    exit->set_toolbar_item_name("exit!");
    exit->set_toolbar_item_space(1);
    auto* hidden = new menu_item("m_preview", menu_item::kind::item, file);
    hidden->set_toolbar_item_name("preview!");
    hidden->set_toolbar_item_visible(false);

    EXPECT_EQ(bar.items(), QList<menu_item*>{file});
    EXPECT_EQ(file->items(), (QList<menu_item*>{open, dash, exit, hidden}));
    EXPECT_EQ(bar.find("m_exit"), exit);
    EXPECT_EQ(bar.find("m_none"), nullptr);
    EXPECT_EQ(exit->parent_item()->parent_item(), &bar);
    EXPECT_EQ(dash->text(), "-");
    EXPECT_EQ(open->toolbar_action()->iconText(), "Open");
    EXPECT_EQ(open->toolbar_action()->toolTip(), "Open File");
    EXPECT_EQ(open->microhelp(), "Open File");

    QMenuBar menubar;
    bar.populate(menubar);
    ASSERT_EQ(menubar.actions().size(), 1);
    EXPECT_EQ(menubar.actions().at(0)->text(), "&File");
    EXPECT_EQ(file->menu()->actions().size(), 4);

    QToolBar toolbar;
    bar.populate(toolbar);
    const auto buttons = toolbar.actions();
    ASSERT_EQ(buttons.size(), 3);  // open, the space before exit, exit
    EXPECT_EQ(buttons[0], open->toolbar_action());
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(buttons[2], exit->toolbar_action());

    QSignalSpy clicks(open, &menu_item::clicked);
    open->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
    open->set_enabled(false);
    open->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace tarnvik
