/*
 * Builds small trees of menu items and checks that one item keeps its menu entry, its toolbar
 * button and its key in step. A test creates a bar, hangs menus and items under it, sets
 * properties, and then lets populate() fill a QMenuBar or QToolBar from the tree. Triggers, mouse
 * clicks, key presses and accessible actions on those widgets must come back as the item's clicked
 * signal, and later writes to the item must show on its actions. Tests that use real input show a
 * window first, since clicks and keys need live widgets.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "runtime/menu_item.h"

namespace tarnvik {

TEST(menu_item, accelerator_codes_become_key_sequences) {
    struct Case {
        int32_t code;
        QKeySequence expected;
    };
    // A code is a key in the low byte plus 256 for Ctrl, 512 for Alt and 1024 for Shift. So 334 =
    // 256 + 78 ('N') and 1363 = 1024 + 256 + 83 ('S'). Code 0 and a modifier with an unknown key
    // both give an empty sequence, not a bare modifier.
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
    // The bar is the root, so its parent is null. The other items join the tree by naming a parent
    // in the constructor, and nothing here deletes them one by one.
    menu_item bar("m_frame", menu_item::kind::bar, nullptr);
    auto* file = new menu_item("m_file", menu_item::kind::menu, &bar);
    file->set_text("&File");
    auto* open = new menu_item("m_open", menu_item::kind::item, file);
    open->set_text("&Open...\tCtrl+O");
    // 335 = 256 + 79, Ctrl+O, the same key the text spells after its tab. The text and the
    // shortcut are written separately.
    open->set_shortcut(335);
    open->set_toolbar_item_name("open!");
    // The text before the comma becomes the button's label and the text after it the tooltip, as
    // the iconText() and toolTip() checks below show.
    open->set_toolbar_item_text("Open,Open File");
    open->set_microhelp("Open File");
    auto* dash = new menu_item("m_dash11", menu_item::kind::item, file);
    dash->set_text("-");
    auto* exit = new menu_item("m_exit", menu_item::kind::item, file);
    exit->set_toolbar_item_name("exit!");
    // A space above zero asks for a separator in front of this button.
    exit->set_toolbar_item_space(1);
    auto* hidden = new menu_item("m_preview", menu_item::kind::item, file);
    hidden->set_toolbar_item_name("preview!");
    hidden->set_toolbar_item_visible(false);

    EXPECT_EQ(bar.items(), QList<menu_item*>{file});
    // Children are listed in the order they were constructed, which is also the order of the menu.
    EXPECT_EQ(file->items(), (QList<menu_item*>{open, dash, exit, hidden}));
    // The search starts at the bar and goes down through the file menu; an unknown name gives
    // null.
    EXPECT_EQ(bar.find("m_exit"), exit);
    EXPECT_EQ(bar.find("m_none"), nullptr);
    EXPECT_EQ(exit->parent_item()->parent_item(), &bar);
    EXPECT_EQ(dash->text(), "-");
    EXPECT_EQ(open->toolbar_action()->iconText(), "Open");
    EXPECT_EQ(open->toolbar_action()->toolTip(), "Open File");
    EXPECT_EQ(open->microhelp(), "Open File");

    // Declared after the tree, so the widgets are destroyed before the items whose actions they
    // show.
    QMenuBar menubar;
    bar.populate(menubar);
    ASSERT_EQ(menubar.actions().size(), 1);
    EXPECT_EQ(menubar.actions().at(0)->text(), "&File");
    // The dash counts as an entry, and so does m_preview, because only its button was hidden.
    EXPECT_EQ(file->menu()->actions().size(), 4);

    QToolBar toolbar;
    bar.populate(toolbar);
    const auto buttons = toolbar.actions();
    // The dash has no picture, so it gets no button, and m_preview is left out because its button
    // is hidden.
    ASSERT_EQ(buttons.size(), 3);  // open, the space before exit, exit
    EXPECT_EQ(buttons[0], open->toolbar_action());
    EXPECT_TRUE(buttons[1]->isSeparator());
    EXPECT_EQ(buttons[2], exit->toolbar_action());

    // The spy listens to the item, not to the QAction, so it proves that a trigger is passed on.
    // The second trigger meets a disabled action, so the count stays at 1.
    QSignalSpy clicks(open, &menu_item::clicked);
    open->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
    open->set_enabled(false);
    open->action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
}

namespace {

// A bar with one menu, for the item tests.
struct small_menu {
    // Must stay declared before file: members are initialised in declaration order, and file's
    // initialiser takes the address of bar.
    menu_item bar{"m_bar", menu_item::kind::bar, nullptr};
    menu_item* file = new menu_item("m_file", menu_item::kind::menu, &bar);

    // Appends an item to the file menu, with its name as its text. With the defaults it has no
    // key, and an empty picture leaves it without a toolbar action, so toolbar_action() is null.
    menu_item* add(const char* name, int32_t key = 0, const char* picture = "") {
        auto* item = new menu_item(QString::fromLatin1(name), menu_item::kind::item, file);
        item->set_text(QString::fromLatin1(name));
        item->set_shortcut(key);
        item->set_toolbar_item_name(QString::fromLatin1(picture));
        return item;
    }
};

// QIcon has no equality operator, so icons are compared through their rendered pixels at one fixed
// size. A null icon yields a null image, which differs from that of a real picture.
QImage image_of(const QIcon& icon) {
    return icon.pixmap(22).toImage();
}

}  // namespace

TEST(menu_item, enabled_visible_and_the_button_are_kept_apart) {
    // A hidden QAction reads as disabled; the item keeps what was written.
    struct Case {
        bool visible, enabled, toolbar_visible;
    };
    // All eight combinations of the three flags, so a setter that disturbs another flag shows up
    // in at least one row.
    const Case cases[] = {
        {true, true, true},  {true, false, true},  {false, true, true},   {false, false, true},
        {true, true, false}, {false, true, false}, {false, false, false}, {true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << " enabled " << c.enabled
                                        << " button " << c.toolbar_visible);
        small_menu m;
        menu_item* item = m.add("m_item", 334, "open!");
        // Written in both orders: the result does not depend on it.
        for (int order = 0; order < 2; ++order) {
            if (order == 0) {
                item->set_visible(c.visible);
                item->set_enabled(c.enabled);
            } else {
                item->set_enabled(c.enabled);
                item->set_visible(c.visible);
            }
            item->set_toolbar_item_visible(c.toolbar_visible);
            EXPECT_EQ(item->enabled(), c.enabled);
            EXPECT_EQ(item->visible(), c.visible);
            EXPECT_EQ(item->toolbar_item_visible(), c.toolbar_visible);
            EXPECT_EQ(item->action()->isVisible(), c.visible);
            EXPECT_EQ(item->toolbar_action()->isVisible(), c.toolbar_visible);
            if (c.toolbar_visible) {  // a hidden QAction always reads as disabled
                EXPECT_EQ(item->toolbar_action()->isEnabled(), c.enabled);
            }
            // The key action follows the enabled state even while the entry is hidden; otherwise
            // the key would die with the entry.
            EXPECT_EQ(item->key_action()->isEnabled(), c.enabled);
            // The entry carries the key while shown, the key action while not.
            EXPECT_EQ(item->action()->shortcut().isEmpty(), !c.visible);
            // Just one of the two actions may hold the key. If both held it in one window, Qt
            // would treat the key as ambiguous and trigger neither.
            EXPECT_EQ(item->key_action()->shortcut().isEmpty(), c.visible);
            // The item reports its code unchanged, whichever action holds the key at the moment.
            EXPECT_EQ(item->shortcut(), 334);
        }
    }
}

TEST(menu_item, enabled_writes_count_every_call_changed_or_not) {
    small_menu m;
    menu_item* item = m.add("m_item");
    EXPECT_EQ(item->enabled_writes(), 0);
    // Writes to other properties must not count, although hiding changes whether the entry's
    // QAction reads as enabled.
    item->set_visible(false);
    item->set_checked(true);
    EXPECT_EQ(item->enabled_writes(), 0);
    const bool writes[] = {true, true, false, false, true};  // the first sets what is there
    int count = 0;
    for (bool value : writes) {
        item->set_enabled(value);
        // The count goes 1, 2, 3, 4, 5 over the five writes, though only the third and fifth
        // change the value.
        EXPECT_EQ(item->enabled_writes(), ++count);
        EXPECT_EQ(item->enabled(), value);
    }
}

TEST(menu_item, entry_shows_the_menu_image_and_the_button_the_toolbar_picture) {
    struct Case {
        const char* picture;
        const char* menu_image;  // nullptr: not set
        const char* expected_image;
    };
    const Case cases[] = {
        {"open!", nullptr, "open!"},                      // the button's picture by default
        {"Query5!", "QueryGovernor!", "QueryGovernor!"},  // a picture of its own
        {"update5!", "", ""},                             // a button, no menu image
        {"", "QueryGovernor!", "QueryGovernor!"},         // a menu image, no button
        {"", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.picture << " / " << (c.menu_image ? c.menu_image : "-"));
        small_menu m;
        menu_item* item = m.add("m_item", 0, c.picture);
        // Null skips the call, while an empty string makes it. The two differ: without the call
        // the entry takes the button's picture, and with an empty name it shows no image.
        if (c.menu_image != nullptr)
            item->set_menu_image(QString::fromLatin1(c.menu_image));
        EXPECT_EQ(item->menu_image(), QString::fromLatin1(c.expected_image));
        EXPECT_EQ(item->toolbar_item_name(), QString::fromLatin1(c.picture));
        EXPECT_EQ(item->toolbar_action() != nullptr, *c.picture != '\0');
        EXPECT_EQ(item->action()->icon().isNull(), *c.expected_image == '\0');
        if (*c.picture != '\0') {
            EXPECT_FALSE(item->toolbar_action()->icon().isNull());
            // Both sides are comparisons: the rendered images must match exactly when the picture
            // names match. For "update5!" with an empty menu image, both sides are false.
            EXPECT_EQ(image_of(item->toolbar_action()->icon()) == image_of(item->action()->icon()),
                      QString::fromLatin1(c.picture) == QString::fromLatin1(c.expected_image));
        }
    }
}

TEST(menu_item, a_toolbar_only_item_has_a_button_but_no_entry) {
    small_menu m;
    menu_item* shown = m.add("m_shown", 0, "open!");
    menu_item* toolbar_only = m.add("m_toolbar_only", 0, "print!");
    toolbar_only->set_visible(false);
    menu_item* menu_only = m.add("m_menu_only", 0, "exit!");
    menu_only->set_toolbar_item_visible(false);
    menu_item* hidden = m.add("m_hidden", 0, "help!");
    hidden->set_visible(false);
    hidden->set_toolbar_item_visible(false);

    QToolBar toolbar;
    m.bar.populate(toolbar);
    // Buttons are chosen by toolbar visibility alone, so the item hidden in the menu is present
    // and the one shown only in the menu is absent.
    EXPECT_EQ(toolbar.actions(),
              (QList<QAction*>{shown->toolbar_action(), toolbar_only->toolbar_action()}));
    EXPECT_TRUE(toolbar_only->toolbar_action()->isVisible());
    EXPECT_FALSE(toolbar_only->action()->isVisible());
    EXPECT_TRUE(menu_only->action()->isVisible());
    EXPECT_FALSE(hidden->action()->isVisible());

    QSignalSpy clicks(toolbar_only, &menu_item::clicked);
    toolbar_only->toolbar_action()->trigger();
    EXPECT_EQ(clicks.count(), 1);
    toolbar_only->set_enabled(false);
    toolbar_only->toolbar_action()->trigger();
    EXPECT_EQ(clicks.count(), 1);  // the button follows the item's enabled state
}

TEST(menu_item, a_checkable_item_stays_checkable_and_entry_and_button_agree) {
    small_menu m;
    menu_item* item = m.add("m_toolbar", 0, "layer!");
    // The first set_checked() is what makes the item checkable, on the entry and the button alike.
    // Clearing the check at the end must not undo that.
    item->set_checked(true);
    EXPECT_TRUE(item->action()->isCheckable());
    EXPECT_TRUE(item->toolbar_action()->isCheckable());
    EXPECT_TRUE(item->toolbar_action()->isChecked());
    item->toolbar_action()->trigger();  // a click on the button toggles it
    EXPECT_FALSE(item->checked());
    EXPECT_FALSE(item->action()->isChecked());
    item->action()->trigger();
    EXPECT_TRUE(item->checked());
    EXPECT_TRUE(item->toolbar_action()->isChecked());
    item->set_checked(false);
    EXPECT_TRUE(item->action()->isCheckable());
    EXPECT_FALSE(item->action()->isChecked());
}

TEST(menu_item, buttons_follow_the_toolbar_order_and_equal_orders_keep_the_menu_order) {
    small_menu m;
    // Created after the file menu, so its items come later in menu order, which matters when
    // toolbar orders tie.
    auto* view = new menu_item("m_view", menu_item::kind::menu, &m.bar);
    struct Case {
        menu_item* parent;
        const char* name;
        int16_t order;
        int16_t space;
    };
    // Declared in menu order; the toolbar sorts by order.
    const Case cases[] = {
        {m.file, "m_open", 1, 0},  {m.file, "m_close", 3, 0}, {m.file, "m_save", 2, 0},
        {m.file, "m_print", 5, 1}, {view, "m_ruler", 9, 1},   {view, "m_first", 3, 0},
        {view, "m_zero_a", 0, 0},  {view, "m_zero_b", 0, 0},
    };
    for (const auto& c : cases) {
        auto* item = new menu_item(QString::fromLatin1(c.name), menu_item::kind::item, c.parent);
        // The picture is what gives an item a button; the text set next is read back through
        // iconText() to identify it.
        item->set_toolbar_item_name(QStringLiteral("open!"));
        item->set_toolbar_item_text(QString::fromLatin1(c.name));
        item->set_toolbar_item_order(c.order);
        item->set_toolbar_item_space(c.space);
        EXPECT_EQ(item->toolbar_item_order(), c.order);
    }
    QToolBar toolbar;
    m.bar.populate(toolbar);
    QStringList buttons;
    // Flattens the toolbar into labels with "|" for a separator. Order 0 sorts first like any
    // other number, and the separators stand directly before m_print (5) and m_ruler (9), the two
    // items with a space.
    for (const QAction* action : toolbar.actions())
        buttons << (action->isSeparator() ? QStringLiteral("|") : action->iconText());
    // m_close and m_first share order 3: the menu's order decides.
    EXPECT_EQ(buttons, (QStringList{"m_zero_a", "m_zero_b", "m_open", "m_save", "m_close",
                                    "m_first", "|", "m_print", "|", "m_ruler"}));
}

TEST(menu_item, a_check_by_the_program_stays_as_set_when_entry_or_button_is_clicked) {
    small_menu m;
    menu_item* item = m.add("m_ruler", 0, "parameter!");
    item->set_check_by_program(true);
    item->set_checked(true);
    QMainWindow window;
    m.bar.populate(*window.menuBar());
    QToolBar* toolbar = window.addToolBar("toolbar");
    m.bar.populate(*toolbar);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The toolbar creates this widget for the action. Clicking it, rather than triggering the
    // action, also tests the button's own toggling, which must be put back.
    auto* button = qobject_cast<QAbstractButton*>(toolbar->widgetForAction(item->toolbar_action()));
    ASSERT_NE(button, nullptr);

    // What the check read when each click fired.
    QList<bool> seen;
    // Runs while clicked is being emitted, so it records the value a handler would read, not just
    // the one left afterwards.
    QObject::connect(item, &menu_item::clicked, item, [&] { seen << item->checked(); });
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        item->set_checked(checked);
        EXPECT_EQ(button->isChecked(), checked);  // the button shows the check
        seen.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        item->action()->trigger();  // the menu entry
        // One entry from the button and one from the menu entry, both reading the value the
        // program set. A click that toggled first would record the opposite.
        EXPECT_EQ(seen, (QList<bool>{checked, checked}));
        EXPECT_EQ(item->checked(), checked);
        EXPECT_EQ(item->action()->isChecked(), checked);
        EXPECT_EQ(item->toolbar_action()->isChecked(), checked);
        EXPECT_EQ(button->isChecked(), checked);
    }
    // The program's own writes still reach entry and button.
    item->set_checked(true);
    EXPECT_TRUE(item->action()->isChecked());
    EXPECT_TRUE(button->isChecked());
}

// A checkable button offers assistive tools a toggle action alone; it
// toggles the button without a click. The item acts on it once, as on a
// click, whoever sets its check.
TEST(menu_item, a_button_toggled_through_its_accessible_action_acts_as_a_click) {
    for (bool by_program : {true, false}) {
        SCOPED_TRACE(by_program ? "check set by the program" : "check follows the click");
        small_menu m;
        menu_item* item = m.add("m_ruler", 0, "parameter!");
        item->set_check_by_program(by_program);
        item->set_checked(true);
        QMainWindow window;
        QToolBar* toolbar = window.addToolBar("toolbar");
        m.bar.populate(*toolbar);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QWidget* button = toolbar->widgetForAction(item->toolbar_action());
        // Qt owns the returned interface, so it is not deleted here.
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(access, nullptr);
        ASSERT_NE(access->actionInterface(), nullptr);
        ASSERT_TRUE(access->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));

        QList<bool> seen;  // the check each click read
        QObject::connect(item, &menu_item::clicked, item, [&] { seen << item->checked(); });
        access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        // Lets the event loop run, so that anything delivered late, such as a second click, is
        // recorded before the check.
        QTest::qWait(20);
        // As a click: the program's check stays for the program to set; a
        // check of the click's own has turned.
        EXPECT_EQ(seen, QList<bool>{by_program});
        EXPECT_EQ(item->checked(), by_program);
        EXPECT_EQ(item->toolbar_action()->isChecked(), item->checked());

        // A click after it fires once, as before.
        seen.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
        // Exactly one signal shows that handling the toggle left nothing behind to double or
        // swallow the next real click.
        EXPECT_EQ(seen.size(), 1);
    }
}

TEST(menu_item, an_enabled_items_key_acts_on_the_window_whatever_its_visibility) {
    struct Case {
        bool visible, enabled;
        int clicks;
    };
    const Case cases[] = {
        {true, true, 1},
        {false, true, 1},  // hidden in the menu: the key still acts
        {true, false, 0},
        {false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.visible << " enabled " << c.enabled);
        small_menu m;
        menu_item* item = m.add("m_item", 1360, "editdatafreeform!");  // Ctrl+Shift+P
        QMainWindow window;
        m.bar.populate(*window.menuBar());
        // Puts the key actions on the window itself, so a key still has a carrier when its menu
        // entry is hidden.
        m.bar.add_keys(window);
        window.show();
        window.activateWindow();
        // Window shortcuts fire only in the active window, so being merely exposed is not enough
        // here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // State is written after the widgets are filled, so the key has to move between the two
        // actions while both are in use.
        item->set_visible(c.visible);
        item->set_enabled(c.enabled);
        QSignalSpy clicks(item, &menu_item::clicked);
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(clicks.count(), c.clicks);
        // Shown again (or hidden again) later, the key still reaches it once.
        item->set_visible(!c.visible);
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        // The count runs on from the first press: an enabled item goes from 1 to 2 and a disabled
        // one stays at 0. Two carriers or none after the switch would break the total.
        EXPECT_EQ(clicks.count(), 2 * c.clicks);
    }
}

}  // namespace tarnvik
