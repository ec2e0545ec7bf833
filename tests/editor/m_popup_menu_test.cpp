/*
 * Tests the editor's context menu, first as a bare m_popup_menu object and then as the user meets
 * it in a shown sheet. The fixture opens the menu through the editor, finds it as the
 * application's active pop-up and picks items with the keyboard; the results are read from the
 * editor's text, the selection, the clipboard and the recorded message boxes. Each opening shows
 * the editor's state at that moment, so a test opens the menu again after every change it wants to
 * see. The clipboard and the search settings of gn_app() are shared beyond a single sheet.
 */
#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <memory>

#include "app/app_environment.h"
#include "editor/m_popup_menu.h"
#include "editor/sheet_editor_probe.h"
#include "editor/w_find.h"
#include "editor/w_lib_notepad.h"
#include "editor/w_replace.h"

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

// What the user sees of an item: its text, or "-" for a separator line.
QString shown(const QAction* action) {
    return action->isSeparator() ? QStringLiteral("-") : action->text();
}

// The menu now open, null when none is.
QMenu* open_menu() {
    // Relies on the menu being opened without blocking: the call that opens it has returned while
    // the menu is still up.
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The open menu's action with this text up to its tab.
QAction* action_named(QMenu* menu, const QString& caption) {
    for (QAction* action : menu->actions()) {
        // An item's text carries its key behind a tab, so "Undo\tCtrl+Z" is found as "Undo". The
        // dots belong to the caption: "Find..." must be given whole.
        if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
            return action;
    }
    return nullptr;
}

// The enabled state of each item of the open menu, by its caption.
std::map<QString, bool> enabled_items(QMenu* menu) {
    std::map<QString, bool> states;
    for (QAction* action : menu->actions()) {
        // Separators are left out, as they have no caption of their own to serve as a key in the
        // map.
        if (!action->isSeparator())
            states[action->text().section(QLatin1Char('\t'), 0, 0)] = action->isEnabled();
    }
    return states;
}

// Closes the open menu with Escape and lets its deferred delete run.
void escape(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Escape);
    QApplication::processEvents();
}

// Chooses an item of the open menu with the keyboard, as a user does.
void choose(QMenu* menu, const QString& caption) {
    QAction* action = action_named(menu, caption);
    // A fatal failure here leaves only this helper; the calling test runs on and fails at its own
    // checks.
    ASSERT_NE(action, nullptr) << caption.toStdString();
    // Return triggers the highlighted item, so the item has to be made the active one first.
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
}

// Gives each test a fresh sheet and lets the probe's helpers, such as send and text, work on that
// sheet's editor. After sheet.reset() there is no editor left, so editor() and the helpers built
// on it must not be called any more.
class context_menu : public ::testing::Test, protected test::sheet_editor_probe {
protected:
    void SetUp() override {
        // The clipboard outlives a test; what an earlier one copied would otherwise decide whether
        // Paste is enabled.
        QApplication::clipboard()->clear();
        sheet = std::make_unique<w_lib_notepad>();
        sheet->resize(600, 400);
        sheet->show();
    }
    void TearDown() override {
        // A failed assertion can leave a test with its menu still open. It is closed while the
        // sheet that opened it still exists.
        if (QMenu* menu = open_menu())
            menu->close();
        // Does nothing when the test has already destroyed the sheet itself.
        sheet.reset();
    }

    u_scilexer& editor() override { return *sheet->uo_editor; }
    // A right-click in the editor, as the control hands it on.
    QMenu* right_click() {
        // The last two arguments are the place of the click in the editor's own coordinates. The
        // result is null when no menu came up, so callers check it before use.
        editor().rbuttondown(2, 20, 20);
        return open_menu();
    }

    // Declared before the sheet, so it is set up first and outlives it.
    test::app_environment env;
    std::unique_ptr<w_lib_notepad> sheet;
};

}  // namespace

TEST(m_popup_menu, items_in_menu_order_with_their_texts_keys_and_help) {
    m_popup_menu menu;
    ASSERT_EQ(menu.items().size(), 1);
    EXPECT_EQ(menu.items().at(0), menu.m_popup);
    EXPECT_EQ(menu.m_popup->text(), "Popup");
    // One row for each item, in menu order. The key is listed twice, as the number the item
    // reports and as the text of the Qt shortcut on its action, because the two are checked
    // separately.
    struct Case {
        const char* name;
        const char* text;
        int32_t shortcut;
        const char* key;
        const char* microhelp;
        const char* image;
    };
    const Case cases[] = {
        {"m_undo", "Undo\tCtrl+Z", 346, "Ctrl+Z", "Undo last command", "Undo!"},
        {"m_redo", "Redo\tCtrl+Y", 345, "Ctrl+Y", "Redo the last undone command", "Redo!"},
        {"m_-2", "-", 0, "", "", ""},
        {"m_cut", "Cut\tCtrl+X", 344, "Ctrl+X", "Cut selected to clipboard", "Cut!"},
        {"m_copy", "Copy\tCtrl+C", 323, "Ctrl+C", "Copy selected to clipboard", "Copy!"},
        {"m_paste", "Paste\tCtrl+V", 342, "Ctrl+V", "Paste from clipboard", "Paste!"},
        {"m_delete", "Delete", 0, "", "Delete selected", "Clear!"},
        {"m_-3", "-", 0, "", "", ""},
        {"m_selectall", "Select All\tCtrl+A", 321, "Ctrl+A", "Select all", "SelectAll!"},
        {"m_1", "-", 0, "", "", ""},
        {"m_find", "Find...\tCtrl+F", 326, "Ctrl+F", "Find", "Find!"},
        {"m_replace", "Replace...\tCtrl+H", 328, "Ctrl+H", "Replace", "Replace!"},
        {"m_-4", "-", 0, "", "", ""},
        {"m_commentselection", "Comment Selection", 0, "", "Comment the selected lines",
         "Comment!"},
        {"m_uncommentselection", "Uncomment Selection", 0, "", "Uncomment the selected lines",
         "Uncomment!"},
    };
    const QList<QAction*> actions = menu.m_popup->menu()->actions();
    // Both lists must be as long as the table before the loop may index them side by side; a
    // missing item stops the test here instead of reading past the end.
    ASSERT_EQ(menu.m_popup->items().size(), qsizetype(std::size(cases)));
    ASSERT_EQ(actions.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const menu_item* item = menu.m_popup->items().at(qsizetype(i));
        EXPECT_EQ(item->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(item->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(shown(actions.at(qsizetype(i))), QString::fromLatin1(c.text));
        EXPECT_EQ(item->shortcut(), c.shortcut);
        EXPECT_EQ(item->action()->shortcut(), QKeySequence(QString::fromLatin1(c.key)));
        EXPECT_EQ(item->microhelp(), QString::fromLatin1(c.microhelp));
        EXPECT_EQ(item->menu_image(), QString::fromLatin1(c.image));
        EXPECT_EQ(item->action()->icon().isNull(), *c.image == '\0');  // the picture shows
        // Qt would take an ampersand as the mark of an access key. The item's text was compared
        // with this one above, so checking the table's text covers the item too.
        EXPECT_FALSE(QString::fromLatin1(c.text).contains(QLatin1Char('&')));
        EXPECT_TRUE(item->enabled());
        EXPECT_TRUE(item->visible());
        EXPECT_FALSE(item->checked());
    }
    EXPECT_EQ(menu.m_popup->menu()->font().family(), "Tahoma");
    EXPECT_EQ(menu.m_popup->menu()->font().pointSize(), 8);
}

TEST(m_popup_menu, edit_status_sets_nine_items_and_leaves_the_rest) {
    struct Case {
        bool cancopy, canpaste, canredo, canundo;
        int32_t textlen;
    };
    // The last two rows set copy and redo against paste and undo, so a flag of one pair wired to
    // an item of the other shows up. The length of -1 fixes the rule for Select All: only 0
    // disables it.
    const Case cases[] = {
        {false, false, false, false, 0},
        {true, true, true, true, 12},
        {true, false, true, false, 1},
        {false, true, false, true, -1},
    };
    for (const Case& c : cases) {
        // A new menu for each case, so that no state is carried over from the row before.
        m_popup_menu menu;
        menu.mf_editstatus(c.cancopy, c.canpaste, c.canredo, c.canundo, c.textlen);
        EXPECT_EQ(menu.m_undo->enabled(), c.canundo);
        EXPECT_EQ(menu.m_redo->enabled(), c.canredo);
        // Commenting needs a selection just as copying does, so these five items share one flag.
        for (const menu_item* item : {menu.m_cut, menu.m_copy, menu.m_delete,
                                      menu.m_commentselection, menu.m_uncommentselection})
            EXPECT_EQ(item->enabled(), c.cancopy) << item->name().toStdString();
        EXPECT_EQ(menu.m_paste->enabled(), c.canpaste);
        EXPECT_EQ(menu.m_selectall->enabled(), c.textlen != 0);
        // Find, Replace and the separators have no flag and stay enabled even in the row where
        // everything is off.
        for (const menu_item* item :
             {menu.m_find, menu.m_replace, menu.m_sep2, menu.m_sep3, menu.m_1, menu.m_sep4})
            EXPECT_TRUE(item->enabled()) << item->name().toStdString();
    }
}

TEST_F(context_menu, in_an_empty_sheet_only_find_and_replace_and_the_clipboard_serve) {
    set_text("");
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    // The whole map is compared, so a missing or an additional item fails as well as a wrong
    // state. Paste is taken from the editor's own answer, since the state of a cleared clipboard
    // is not what this test is about.
    const std::map<QString, bool> expected = {
        {"Undo", false},
        {"Redo", false},
        {"Cut", false},
        {"Copy", false},
        {"Paste", editor().of_canpaste()},
        {"Delete", false},
        {"Select All", false},
        {"Find...", true},
        {"Replace...", true},
        {"Comment Selection", false},
        {"Uncomment Selection", false},
    };
    EXPECT_EQ(enabled_items(menu), expected);
    escape(menu);

    QApplication::clipboard()->setText("pasted");
    // The open menu does not follow the clipboard in this test; it is closed and opened again to
    // pick up the new text.
    menu = right_click();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(enabled_items(menu).at("Paste"));
    escape(menu);
}

TEST_F(context_menu, one_selected_character_enables_the_five_selection_items_together) {
    set_text("some text");
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    // There is text but no selection yet: Select All is already enabled while the five selection
    // items are not.
    std::map<QString, bool> states = enabled_items(menu);
    EXPECT_TRUE(states.at("Select All"));
    for (const char* caption :
         {"Cut", "Copy", "Delete", "Comment Selection", "Uncomment Selection"})
        EXPECT_FALSE(states.at(QString::fromLatin1(caption))) << caption;
    escape(menu);

    // Selects just the "m" of "some", the smallest selection there is.
    send(sci::SCI_SETSEL, 2, 3);
    menu = right_click();  // a second menu, built afresh
    ASSERT_NE(menu, nullptr);
    states = enabled_items(menu);
    for (const char* caption :
         {"Cut", "Copy", "Delete", "Comment Selection", "Uncomment Selection"})
        EXPECT_TRUE(states.at(QString::fromLatin1(caption))) << caption;
    escape(menu);
}

TEST_F(context_menu, undo_and_redo_follow_the_history) {
    set_text("abc");
    QTest::keyClick(&editor(), Qt::Key_End);
    // Typed as key presses, so that the "d" enters the undo history as the user's own edit: Undo
    // gives "abc" and Redo brings "abcd" back.
    QTest::keyClicks(&editor(), "d");
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(enabled_items(menu).at("Undo"));
    EXPECT_FALSE(enabled_items(menu).at("Redo"));
    choose(menu, "Undo");
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(open_menu(), nullptr);

    menu = right_click();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(enabled_items(menu).at("Redo"));
    choose(menu, "Redo");
    EXPECT_EQ(text(), "abcd");
}

TEST_F(context_menu, a_chosen_item_runs_its_action_on_the_editor) {
    // One chain in which each step needs the one before: Cut fills the clipboard for Paste, and
    // Select All makes the selection that Copy and Delete then work on.
    set_text("alpha beta");
    send(sci::SCI_SETSEL, 0, 6);  // "alpha "
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Cut");
    EXPECT_EQ(text(), "beta");
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha ");

    // Position 4 is the end of "beta", so the pasted "alpha " lands behind it and the text is 10
    // characters long, the end that Select All must reach.
    send(sci::SCI_GOTOPOS, 4);
    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Paste");
    EXPECT_EQ(text(), "betaalpha ");

    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Select All");
    EXPECT_EQ(send(sci::SCI_GETSELECTIONSTART), 0);
    EXPECT_EQ(send(sci::SCI_GETSELECTIONEND), 10);

    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "betaalpha ");

    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Delete");
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(context_menu, comment_selection_comments_the_selected_lines) {
    // The SQL setting decides the comment mark, which is why "--" is expected below.
    editor().of_set_sql();
    set_text("select 1\nfrom dual\n");
    // The first line with its line end takes 9 bytes, so 12 lies inside "from". A line that is
    // only partly selected is still commented as a whole.
    send(sci::SCI_SETSEL, 0, 12);
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Comment Selection");
    EXPECT_EQ(text(), "--select 1\n--from dual\n");
    // This selection stays inside the first line, so the second keeps its "--".
    send(sci::SCI_SETSEL, 0, 5);
    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Uncomment Selection");
    EXPECT_EQ(text(), "select 1\n--from dual\n");
}

TEST_F(context_menu, escape_sends_nothing_and_the_menu_goes) {
    set_text("keep me");
    // With "keep" selected, Cut and Delete are enabled, so an item run by mistake would show in
    // the text.
    send(sci::SCI_SETSEL, 0, 4);
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    // A QPointer turns null when its object is destroyed, which tells a deleted menu from one that
    // is merely hidden.
    QPointer<QMenu> watched(menu);
    escape(menu);
    EXPECT_TRUE(watched.isNull()) << "the menu outlived its pop-up";
    EXPECT_EQ(open_menu(), nullptr);
    EXPECT_EQ(text(), "keep me");
    EXPECT_TRUE(env.dialogs.messages.empty());

    // After a choice too.
    menu = right_click();
    ASSERT_NE(menu, nullptr);
    watched = menu;
    choose(menu, "Copy");
    EXPECT_TRUE(watched.isNull());
}

TEST_F(context_menu, a_choice_acts_on_the_sheet_that_opened_the_menu_only) {
    w_lib_notepad other;
    other.show();
    // Sent to the other editor directly, because set_text and send reach only the fixture's sheet.
    other.uo_editor->SendScintilla(sci::SCI_SETTEXT, 0UL, "other text");
    set_text("this text");
    send(sci::SCI_SETSEL, 0, 5);  // "this "
    // Selects "other ". If the choice went to the wrong sheet, these 6 characters would go and the
    // length would drop from 10 to 4.
    other.uo_editor->SendScintilla(sci::SCI_SETSEL, 0UL, 6L);
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Delete");
    EXPECT_EQ(text(), "text");
    const long length = other.uo_editor->SendScintilla(sci::SCI_GETTEXTLENGTH);
    EXPECT_EQ(length, 10);
}

TEST_F(context_menu, a_menu_open_when_its_sheet_closes_goes_with_it) {
    set_text("text");
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    QPointer<QMenu> watched(menu);
    sheet.reset();
    // No event loop runs between the reset and the check, so a deletion that was only posted is
    // carried out here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(open_menu(), nullptr);
}

TEST_F(context_menu, opens_at_the_place_of_the_click) {
    set_text("text");
    editor().rbuttondown(2, 30, 40);
    QMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    // The menu's corner is in screen coordinates, the click in those of the editor, hence the
    // conversion.
    EXPECT_EQ(menu->pos(), editor().mapToGlobal(QPoint(30, 40)));
    escape(menu);
}

TEST_F(context_menu, find_and_replace_open_their_dialogs_on_this_editor) {
    set_text("find the word here");
    send(sci::SCI_SETSEL, 9, 13);  // "word"
    QMenu* menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Find...");
    w_find* find = w_find::instance();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(gn_app().iuo_editor.data(), sheet->uo_editor);
    // Opening the dialog from the menu hands over two things through gn_app(): the editor to
    // search and the selected word as the text to find.
    EXPECT_EQ(gn_app().is_findstr, "word");
    find->close();
    // Carries out a deletion posted by the close, so that the Find dialog is out of the way before
    // Replace is opened.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    menu = right_click();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Replace...");
    w_replace* replace = w_replace::instance();
    ASSERT_NE(replace, nullptr);
    EXPECT_TRUE(replace->isVisible());
    EXPECT_EQ(gn_app().iuo_editor.data(), sheet->uo_editor);
    replace->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(context_menu, opens_from_the_mouse_and_from_the_menu_key) {
    set_text("one two three");
    send(sci::SCI_SETSEL, 4, 7);  // "two"
    const QPoint at(50, 12);
    // The event carries the same point twice, in the viewport's coordinates and in those of the
    // screen; the menu must open at the latter.
    QContextMenuEvent by_mouse(QContextMenuEvent::Mouse, at, editor().viewport()->mapToGlobal(at));
    QApplication::sendEvent(editor().viewport(), &by_mouse);
    QMenu* menu = open_menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->pos(), editor().viewport()->mapToGlobal(at));
    EXPECT_TRUE(enabled_items(menu).at("Copy"));
    escape(menu);

    // The mouse event must have left "two" selected, because Cut below removes it and leaves both
    // blanks. Where the menu opens is not checked for this event.
    QContextMenuEvent by_key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                             editor().viewport()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(editor().viewport(), &by_key);
    menu = open_menu();
    ASSERT_NE(menu, nullptr);
    choose(menu, "Cut");
    EXPECT_EQ(text(), "one  three");
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(context_menu, shift_f10_opens_it_at_the_caret_as_in_the_lists) {
    set_text("one two three");
    send(sci::SCI_SETSEL, 4, 7);  // "two"
    // The key is meant for the control that has the focus; the events are processed so that the
    // change of focus is complete before it is pressed.
    editor().setFocus();
    QApplication::processEvents();
    QTest::keyClick(&editor(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = open_menu();
    // The point checked next is one pixel above the menu's corner, so that a menu hanging directly
    // below the caret's line passes even at the bottom edge: in a viewport 100 pixels high the
    // corner may lie at 1 to 100, and 100 is tested as 99.
    ASSERT_NE(menu, nullptr) << "no context menu from Shift+F10";
    // Where a keyboard user looks: at the caret, inside the text's area.
    EXPECT_TRUE(editor().viewport()->rect().contains(
        editor().viewport()->mapFromGlobal(menu->pos()) - QPoint(0, 1)))
        << menu->pos().x() << "," << menu->pos().y();
    EXPECT_EQ(text(), "one two three");  // the key typed nothing
    choose(menu, "Cut");
    EXPECT_EQ(text(), "one  three");
}

}  // namespace tarnvik
