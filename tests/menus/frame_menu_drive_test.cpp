#include <gtest/gtest.h>

#include <Qsci/qsciscintillabase.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string>

#include "app/globals.h"
#include "app/n_appobject.h"
#include "app/sheet_openers.h"
#include "editor/editor_openers.h"
#include "editor/find_replace_harness.h"
#include "editor/scilexer_probe.h"
#include "editor/w_find.h"
#include "editor/w_lib_notepad.h"
#include "editor/w_replace.h"
#include "menus/frame_key_filter.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "views/library_view_harness.h"
#include "views/search_view_openers.h"
#include "views/w_lib_search_objects.h"

// The frame menu driven as the user drives it: the real library view and
// editor sheet in a shown, active frame, keys pressed on the focused control,
// items and toolbar buttons clicked, and the items' states and the commands'
// effects read back.
namespace tarnvik {

namespace {

using test::settle;
using test::text_of;

// The items with a toolbar button, in toolbar order.
const QStringList button_items = {
    "m_new",         "m_open",          "m_close",    "m_saveas",       "m_print",
    "m_exit",        "m_undo",          "m_redo",     "m_cut",          "m_copy",
    "m_paste",       "m_clear",         "m_find",     "m_findnext",     "m_replace",
    "m_selectall",   "m_sort",          "m_filter",   "m_printpreview", "m_refresh",
    "m_preferences", "m_searchobjects", "m_launchpb", "m_tilevertical", "m_tilehorizontal",
    "m_layer",       "m_cascade"};
const QStringList sheet_items = {"m_close",          "m_print", "m_tilevertical",
                                 "m_tilehorizontal", "m_layer", "m_cascade"};
const QStringList search_items = {"m_find", "m_findnext", "m_replace"};
const QStringList list_items = {"m_sort", "m_filter", "m_printpreview", "m_saveas"};
const QStringList edit_items = {"m_undo",  "m_redo",  "m_cut",      "m_copy",
                                "m_paste", "m_clear", "m_selectall"};
const QStringList subscribed_items = {"m_find",    "m_findnext",         "m_replace", "m_refresh",
                                      "m_preview", "m_updatedatawindow", "m_launchpb"};

const QStringList entry_names = {QStringLiteral("w_main.srw"), QStringLiteral("d_orders.srd"),
                                 QStringLiteral("n_util.sru")};

library_writer library_of(const QStringList& names) {
    library_writer writer(library_form::ansi);
    for (const QString& name : names)
        writer.add_entry({name, source_data(library_form::ansi, QStringLiteral("forward\r\n")),
                          QString(), 1330716950});
    return writer;
}

// A sheet of the tests' own with one line edit and no link to the routing
// service: it serves nothing and never reports its activation.
class plain_sheet : public QWidget {
public:
    plain_sheet() : field(new QLineEdit(this)), other(new QLineEdit(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(field);
        layout->addWidget(other);
    }
    QLineEdit* field;
    QLineEdit* other;
};

class frame_menu_drive : public test::library_view_harness {
protected:
    frame_menu_drive() {
        register_editor_openers(true);
        QGuiApplication::clipboard()->clear();
        gn_app().is_findstr.clear();
        frame->show();
        EXPECT_TRUE(test::make_active(*frame));
    }
    ~frame_menu_drive() override {
        test::close_search_dialogs(*frame);
        settle();
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }

    m_frame& menu() const { return *frame->menu_id(); }
    menu_item* item(const QString& name) const { return menu().item(name); }

    // The names of the enabled items among `names`, in their order.
    QStringList enabled_of(const QStringList& names) const {
        QStringList on;
        for (const QString& name : names) {
            if (item(name)->enabled())
                on << name;
        }
        return on;
    }

    // Makes the frame the active window again (after a dialog took it).
    void activate_frame() {
        EXPECT_TRUE(test::make_active(*frame));
        settle();
    }

    // Closes `dialog` and gives the focus back to the editor in the frame.
    void close_and_return_to(QWidget* dialog, w_lib_notepad* editor) {
        dialog->close();
        settle();
        activate_frame();
        editor->uo_editor->setFocus();
        settle();
    }

    w_s_library_dump* open_library(const QStringList& names = entry_names) {
        const QString path = write(QStringLiteral("three.pbl"), library_of(names).build());
        w_s_library_dump* sheet = open(path);
        EXPECT_NE(sheet, nullptr);
        if (sheet != nullptr) {
            sheet->dw_lib_blocks->setFocus();
            settle();
        }
        return sheet;
    }

    w_lib_notepad* open_editor(const QString& text) {
        w_lib_notepad* sheet = w_lib_notepad::open_sheet(*frame);
        EXPECT_NE(sheet, nullptr);
        if (sheet != nullptr) {
            sheet->wf_set_text(text, QStringLiteral("test.txt"));
            sheet->uo_editor->setFocus();
        }
        settle();
        return sheet;
    }

    QMdiSubWindow* sub_of(QWidget* sheet) const {
        for (QMdiSubWindow* sub : frame->mdi_1()->subWindowList()) {
            if (sub->widget() == sheet)
                return sub;
        }
        return nullptr;
    }

    void activate(QWidget* sheet) {
        frame->mdi_1()->setActiveSubWindow(sub_of(sheet));
        settle();
    }

    // Presses `key` on the control that has the focus, as the keyboard does.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key, modifiers);
        settle();
    }

    static std::pair<long, long> selection_of(w_lib_notepad* sheet) {
        u_scilexer& editor = *sheet->uo_editor;
        return {editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }

    // Copy is disabled for the focused control, and Ctrl+C there neither
    // clicks it nor changes the clipboard.
    void expect_ctrl_c_does_nothing() {
        EXPECT_FALSE(item("m_copy")->enabled());
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        settle();
        QSignalSpy copied(item("m_copy"), &menu_item::clicked);
        press(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(copied.count(), 0);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    }

    // Clicks a row of the library list, as the user picks an entry.
    static void click_row(w_s_library_dump* library, int32_t row) {
        udw_pbl_dump& list = *library->dw_lib_blocks;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.painted_rect(QStringLiteral("objectname"), row).center());
        settle();
    }

    // Clicks into the editor's text, on its first character (a click in the
    // margin would select a line).
    static void click_into(w_lib_notepad* editor) {
        u_scilexer& text = *editor->uo_editor;
        const QPoint first(static_cast<int>(text.SendScintilla(
                               QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L)),
                           static_cast<int>(text.SendScintilla(
                               QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 0L)));
        QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, first + QPoint(1, 2));
        settle();
    }

    // Each shown entry of the drop-down open now, with its state ("+" for
    // enabled, "-" for disabled), as the user reads it; empty when none is open.
    static QStringList shown_states() {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList states;
        if (popup == nullptr)
            return states;
        for (const QAction* action : popup->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            states << (action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) +
                          action->text().section(QLatin1Char('\t'), 0, 0);
        }
        return states;
    }

    // Opens the drop-down of `menu` with a click on its title in the menu bar.
    void open_by_mouse(menu_item* menu) const {
        QMenuBar* bar = frame->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->action()).center());
        settle();
    }

    // Opens a drop-down with Alt and its letter, pressed on the focused control.
    static void open_by_keys(Qt::Key letter) { press(letter, Qt::AltModifier); }

    // Leaves the drop-down open now, and the menu bar, with Escape, as the
    // user does: the focus goes back to where it was.
    void close_menu() const {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            settle();
        }
        if (QApplication::focusWidget() == frame->menuBar()) {
            QTest::keyClick(frame->menuBar(), Qt::Key_Escape);
            settle();
        }
    }

    // The toolbar's button of `name`.
    QWidget* button_of(const QString& name) const {
        auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("toolbar"));
        return toolbar != nullptr ? toolbar->widgetForAction(item(name)->toolbar_action())
                                  : nullptr;
    }
};

}  // namespace

TEST_F(frame_menu_drive, with_no_sheet_only_the_always_available_buttons_are_enabled) {
    auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    QStringList shown;
    QStringList enabled;
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const auto found = std::find_if(
            button_items.begin(), button_items.end(),
            [&](const QString& name) { return item(name)->toolbar_action() == action; });
        ASSERT_NE(found, button_items.end()) << action->iconText().toStdString();
        shown << *found;
        if (action->isEnabled())
            enabled << *found;
    }
    EXPECT_EQ(shown, button_items);
    EXPECT_EQ(enabled,
              (QStringList{"m_new", "m_open", "m_exit", "m_preferences", "m_searchobjects"}));
}

TEST_F(frame_menu_drive, sheets_switch_the_sheet_search_reload_and_list_items) {
    w_lib_notepad* editor = open_editor(QStringLiteral("alpha beta\n"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(enabled_of(sheet_items), sheet_items);
    EXPECT_EQ(enabled_of(subscribed_items), search_items);
    EXPECT_EQ(enabled_of(list_items), QStringList{});

    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), library->dw_lib_blocks);
    EXPECT_EQ(enabled_of(sheet_items), sheet_items);
    EXPECT_EQ(enabled_of(subscribed_items), QStringList{"m_refresh"});
    EXPECT_EQ(enabled_of(list_items), list_items);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        activate(editor);
        EXPECT_EQ(enabled_of(subscribed_items), search_items);
        EXPECT_EQ(enabled_of(list_items), QStringList{});
        EXPECT_TRUE(item("m_selectall")->enabled());  // always on in the editor
        activate(library);
        EXPECT_EQ(enabled_of(subscribed_items), QStringList{"m_refresh"});
        EXPECT_EQ(enabled_of(list_items), list_items);
    }

    // File/Close closes one sheet, then the last: nothing sheet-bound,
    // subscribed or focus-bound is left on.
    item("m_close")->action()->trigger();
    settle();
    EXPECT_EQ(frame->get_active_sheet(), editor);
    EXPECT_EQ(enabled_of(sheet_items), sheet_items);
    editor->uo_editor->of_setnotmodified();
    item("m_close")->action()->trigger();
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    EXPECT_EQ(enabled_of(sheet_items), QStringList{});
    EXPECT_EQ(enabled_of(subscribed_items), QStringList{});
    EXPECT_EQ(enabled_of(edit_items + list_items), QStringList{});
}

TEST_F(frame_menu_drive, a_sheet_without_a_link_leaves_nothing_of_the_sheet_before_enabled) {
    w_lib_notepad* editor = open_editor(QStringLiteral("text\n"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(enabled_of(subscribed_items), search_items);
    auto* plain = new plain_sheet;
    ASSERT_EQ(frame->open_sheet(plain), 1);
    settle();
    ASSERT_EQ(frame->get_active_sheet(), plain);
    EXPECT_EQ(enabled_of(subscribed_items), QStringList{});

    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(enabled_of(subscribed_items), QStringList{"m_refresh"});
    activate(plain);
    EXPECT_EQ(enabled_of(subscribed_items), QStringList{});

    // Losing the active sheet to no sheet at all, while sheets remain,
    // changes nothing.
    activate(editor);
    ASSERT_EQ(enabled_of(subscribed_items), search_items);
    emit frame->mdi_1()->subWindowActivated(nullptr);
    settle();
    EXPECT_EQ(enabled_of(subscribed_items), search_items);
    EXPECT_EQ(enabled_of(sheet_items), sheet_items);
}

TEST_F(frame_menu_drive, ctrl_c_in_a_line_edit_goes_through_the_copy_item) {
    auto* plain = new plain_sheet;
    ASSERT_EQ(frame->open_sheet(plain), 1);
    plain->field->setText(QStringLiteral("hello world"));
    plain->other->setFocus();
    settle();
    ASSERT_FALSE(item("m_copy")->enabled());
    // A line edit loses its selection with the focus: select while it has
    // none, then give it the focus, which enables Copy.
    plain->field->setSelection(6, 5);
    plain->field->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), plain->field);
    ASSERT_TRUE(item("m_copy")->enabled());
    QSignalSpy copied(item("m_copy"), &menu_item::clicked);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.count(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "world");
    EXPECT_EQ(plain->field->text(), "hello world");

    // A selection made with the focus in place, which the line edit reports
    // to no one: the key finds Copy enabled all the same.
    plain->field->deselect();
    plain->other->setFocus();
    plain->field->setFocus();
    settle();
    ASSERT_FALSE(item("m_copy")->enabled());
    plain->field->setSelection(0, 5);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.count(), 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello");

    // Ctrl+A likewise goes through its item, which selects the whole text.
    QSignalSpy selected(item("m_selectall"), &menu_item::clicked);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(plain->field->selectedText(), "hello world");
}

TEST_F(frame_menu_drive, a_key_in_a_window_of_its_own_stays_with_that_window) {
    QDialog dialog(frame);
    auto* field = new QLineEdit(&dialog);
    field->setText(QStringLiteral("own"));
    dialog.show();
    ASSERT_TRUE(test::make_active(dialog));
    field->setFocus();
    field->selectAll();
    QSignalSpy copied(item("m_copy"), &menu_item::clicked);
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.count(), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "own");  // the field's own copy
}

// On the library list Copy is disabled (the list has no edit field to copy
// from), so Ctrl+C does nothing there: the key neither reaches an item nor the
// list.
TEST_F(frame_menu_drive, ctrl_c_on_the_library_list_does_nothing) {
    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), library->dw_lib_blocks);
    expect_ctrl_c_does_nothing();
}

TEST_F(frame_menu_drive, ctrl_c_where_copy_is_disabled_does_nothing) {
    // A label whose text can be selected copies it on Ctrl+C by itself; the
    // Edit items know no such control, so Copy is disabled and the key with it.
    auto* sheet = new QWidget;
    auto* label = new QLabel(QStringLiteral("label text"), sheet);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::StrongFocus);
    ASSERT_EQ(frame->open_sheet(sheet), 1);
    label->setFocus();
    settle();
    label->setSelection(0, 5);
    ASSERT_EQ(QApplication::focusWidget(), label);
    ASSERT_EQ(label->selectedText(), "label");
    expect_ctrl_c_does_nothing();
}

TEST_F(frame_menu_drive, a_disabled_items_key_never_reaches_the_editor) {
    const QString text = QStringLiteral("first line\nsecond line\nthird line\n");
    w_lib_notepad* editor = open_editor(text);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor->uo_editor);
    ASSERT_FALSE(item("m_launchpb")->enabled());
    // Ctrl+Shift+L deletes the caret's line in the editor's own key map.
    press(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text_of(*editor->uo_editor), text);
}

TEST_F(frame_menu_drive, ctrl_f_g_and_h_reach_the_editor_sheets_search) {
    w_lib_notepad* editor = open_editor(QStringLiteral("alpha beta gamma beta\n"));
    ASSERT_NE(editor, nullptr);

    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(w_find::instance(), nullptr);
    EXPECT_TRUE(w_find::instance()->isVisible());
    EXPECT_EQ(w_find::instance()->windowTitle(), "Find Text");
    close_and_return_to(w_find::instance(), editor);

    press(Qt::Key_H, Qt::ControlModifier);
    ASSERT_NE(w_replace::instance(), nullptr);
    EXPECT_TRUE(w_replace::instance()->isVisible());
    EXPECT_EQ(w_replace::instance()->windowTitle(), "Replace Text");
    close_and_return_to(w_replace::instance(), editor);

    // Find Next repeats the last search without a dialog, and says so when
    // the text is not there.
    gn_app().is_findstr = QStringLiteral("beta");
    editor->uo_editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selection_of(editor), (std::pair<long, long>{6, 10}));
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(selection_of(editor), (std::pair<long, long>{17, 21}));
    EXPECT_TRUE(env.dialogs.messages.empty());
    gn_app().is_findstr = QStringLiteral("delta");
    press(Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Find Next");
    EXPECT_EQ(env.dialogs.messages[0].text, "Cannot find text \"delta\"");
}

TEST_F(frame_menu_drive, ctrl_a_in_the_editor_selects_everything_through_the_item) {
    const QString text = QStringLiteral("one\ntwo\nthree");
    w_lib_notepad* editor = open_editor(text);
    ASSERT_NE(editor, nullptr);
    QSignalSpy selected(item("m_selectall"), &menu_item::clicked);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selection_of(editor), (std::pair<long, long>{0, text.size()}));
}

// A drop-down opened from the keyboard shows every item as the same
// drop-down opened with the mouse: the menu bar takes the focus in keyboard
// mode, and the items that follow the focused control keep following the
// control of the sheet the user was in.
TEST_F(frame_menu_drive, a_menu_opened_from_the_keyboard_shows_the_items_as_the_mouse_does) {
    w_lib_notepad* editor = open_editor(QStringLiteral("one\ntwo\n"));
    ASSERT_NE(editor, nullptr);
    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    settle();

    enum class focus { list, editor };
    struct Case {
        focus on;
        const char* menu;
        Qt::Key letter;
        QStringList enabled;  // items that must be on, whichever way the menu opens
    };
    const Case cases[] = {
        {focus::list, "m_data", Qt::Key_D, {"m_sort", "m_filter", "m_printpreview", "m_refresh"}},
        {focus::list, "m_file", Qt::Key_F, {"m_saveas", "m_print", "m_close"}},
        {focus::list, "m_edit", Qt::Key_E, {}},
        {focus::editor, "m_edit", Qt::Key_E, {"m_paste", "m_selectall", "m_find", "m_replace"}},
        {focus::editor, "m_data", Qt::Key_D, {}},
        {focus::editor, "m_file", Qt::Key_F, {"m_print", "m_close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on == focus::list ? "list " : "editor ") + c.menu);
        QWidget* control = nullptr;
        if (c.on == focus::list) {
            activate(library);
            click_row(library, 2);
            control = library->dw_lib_blocks;
        } else {
            activate(editor);
            click_into(editor);
            control = editor->uo_editor;
        }
        ASSERT_EQ(QApplication::focusWidget(), control);
        menu_item* menu = item(QString::fromLatin1(c.menu));

        open_by_mouse(menu);
        const QStringList by_mouse = shown_states();
        ASSERT_FALSE(by_mouse.isEmpty()) << "the click opened no drop-down";
        close_menu();
        ASSERT_EQ(QApplication::focusWidget(), control);

        open_by_keys(c.letter);
        ASSERT_EQ(QApplication::activePopupWidget(), menu->menu());
        const QStringList by_keys = shown_states();
        for (const QString& name : c.enabled) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_TRUE(item(name)->action()->isEnabled());
        }
        close_menu();
        EXPECT_EQ(QApplication::focusWidget(), control);

        EXPECT_EQ(by_keys.join(u' ').toStdString(), by_mouse.join(u' ').toStdString());
        for (const QString& name : c.enabled)
            EXPECT_TRUE(by_mouse.contains(QLatin1Char('+') +
                                          item(name)->text().section(QLatin1Char('\t'), 0, 0)))
                << name.toStdString();
    }
}

TEST_F(frame_menu_drive, alt_e_a_selects_all_of_the_editors_text) {
    const QString text = QStringLiteral("first line\nsecond line\nthird");
    w_lib_notepad* editor = open_editor(text);
    ASSERT_NE(editor, nullptr);
    click_into(editor);
    ASSERT_EQ(QApplication::focusWidget(), editor->uo_editor);
    ASSERT_EQ(selection_of(editor).first, selection_of(editor).second);

    QSignalSpy selected(item("m_selectall"), &menu_item::clicked);
    open_by_keys(Qt::Key_E);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_EQ(popup, item("m_edit")->menu());
    QTest::keyClick(popup, Qt::Key_A);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(selection_of(editor), (std::pair<long, long>{0, text.size()}));
    EXPECT_EQ(QApplication::focusWidget(), editor->uo_editor);
}

// Alt alone puts the menu bar in keyboard mode, with the focus; an item's key
// pressed then acts on the control the items were set from.
TEST_F(frame_menu_drive, ctrl_a_while_the_menu_bar_holds_the_focus_selects_the_editors_text) {
    const QString text = QStringLiteral("alpha\nbeta");
    w_lib_notepad* editor = open_editor(text);
    ASSERT_NE(editor, nullptr);
    click_into(editor);
    press(Qt::Key_Alt, Qt::NoModifier);
    ASSERT_EQ(QApplication::focusWidget(), frame->menuBar());
    EXPECT_TRUE(item("m_selectall")->enabled());
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection_of(editor), (std::pair<long, long>{0, text.size()}));
    close_menu();
    EXPECT_EQ(QApplication::focusWidget(), editor->uo_editor);
}

TEST_F(frame_menu_drive, f5_on_the_library_view_reloads_it) {
    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->dw_lib_blocks->RowCount(), 3);
    write(QStringLiteral("three.pbl"),
          library_of(entry_names + QStringList{QStringLiteral("m_main.srm")}).build());
    press(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(library->dw_lib_blocks->RowCount(), 4);
}

TEST_F(frame_menu_drive, toolbar_buttons_act_as_their_items) {
    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    QWidget* sort = button_of(QStringLiteral("m_sort"));
    ASSERT_NE(sort, nullptr);
    ASSERT_TRUE(sort->isEnabled());
    list_dialogs.sort = QStringLiteral("objectname D");
    QTest::mouseClick(sort, Qt::LeftButton);
    settle();
    EXPECT_FALSE(list_dialogs.sort.has_value()) << "the sort dialog was not asked";
    QStringList names = entry_names;
    std::sort(names.begin(), names.end(), std::greater<>());
    EXPECT_EQ(column(*library->dw_lib_blocks, QStringLiteral("objectname")), names);

    w_lib_notepad* editor = open_editor(QStringLiteral("alpha\n"));
    ASSERT_NE(editor, nullptr);
    QWidget* find = button_of(QStringLiteral("m_find"));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isEnabled());
    QTest::mouseClick(find, Qt::LeftButton);
    settle();
    ASSERT_NE(w_find::instance(), nullptr);
    EXPECT_TRUE(w_find::instance()->isVisible());

    // A disabled button does nothing.
    QWidget* reload = button_of(QStringLiteral("m_refresh"));
    ASSERT_NE(reload, nullptr);
    EXPECT_FALSE(reload->isEnabled());
}

TEST_F(frame_menu_drive, ctrl_n_and_ctrl_w_open_and_close_sheets_from_the_editor) {
    w_lib_notepad* editor = open_editor(QStringLiteral("text\n"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), editor->uo_editor);
    editor->uo_editor->of_setnotmodified();
    press(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(frame->wf_getsheetcount(), 2);
    auto* fresh = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, editor);
    fresh->uo_editor->setFocus();
    settle();
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(frame->wf_getsheetcount(), 1);
    EXPECT_EQ(frame->get_active_sheet(), editor);
    editor->uo_editor->setFocus();
    settle();
    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    EXPECT_EQ(enabled_of(sheet_items + subscribed_items), QStringList{});
}

TEST(frame_key_filter, the_menu_keys_are_those_of_the_items) {
    QWidget window;
    m_frame menu;
    frame_key_filter keys(&window, &menu, {});
    struct Case {
        QKeySequence key;
        bool menu_key;
    };
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), true},  // Sort
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), true},  // Launch PB, disabled
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), true},  // Preview Datawindow, hidden
        {QKeySequence(Qt::Key_F5), true},
        {QKeySequence(Qt::ALT | Qt::Key_F4), true},
        {QKeySequence(Qt::Key_C), false},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), false},
        {QKeySequence(Qt::Key_Delete), false},  // the Delete item has no key
        {QKeySequence(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        EXPECT_EQ(keys.is_menu_key(c.key), c.menu_key);
    }
    // The keypad's flag is no part of the key.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_5, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(frame_key_filter::key_of(keypad), QKeySequence(Qt::CTRL | Qt::Key_5));
    const QKeyEvent modifier_alone(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(frame_key_filter::key_of(modifier_alone).isEmpty());
}

// File/Exit asks every sheet that may refuse before any closes: answered No,
// every sheet stays as it was, in its order and with the same sheet active;
// answered Yes, every sheet closes without a second question, and the frame
// with them.
TEST_F(frame_menu_drive, exit_asks_before_any_sheet_closes) {
    register_search_openers(true);
    const QString question =
        QStringLiteral("The text of test.txt has been changed.\r\nDiscard the changes?");
    struct Case {
        const char* how;
        bool by_keys;
    };
    for (const Case c : {Case{"mouse", false}, Case{"Alt+F, X", true}}) {
        SCOPED_TRACE(c.how);
        // A frame of its own: the one before has closed.
        env.app().gw_frame.reset();
        frame = &env.open_frame();
        frame->show();
        activate_frame();
        env.dialogs.messages.clear();

        QList<QPointer<QWidget>> sheets;
        for (const char* name : {"one.pbl", "two.pbl"})
            sheets << open(write(QString::fromLatin1(name), library_of(entry_names).build()));
        QTest::keyClick(frame, Qt::Key_F3);
        settle();
        sheets << qobject_cast<w_lib_search_objects*>(frame->get_active_sheet());
        w_lib_notepad* kept = open_editor(QStringLiteral("kept as it is\n"));
        ASSERT_NE(kept, nullptr);
        kept->uo_editor->of_setnotmodified();
        sheets << kept;
        w_lib_notepad* changed = open_editor(QStringLiteral("changed\n"));
        ASSERT_NE(changed, nullptr);
        sheets << changed;
        ASSERT_FALSE(sheets.contains(nullptr));
        click_into(changed);
        press(Qt::Key_X, Qt::NoModifier);  // the user types
        ASSERT_TRUE(changed->uo_editor->of_ismodified());
        activate(sheets[1]);
        ASSERT_EQ(frame->get_active_sheet(), sheets[1]);
        const auto stacked = [&] {
            QList<QWidget*> order;
            for (QMdiSubWindow* sub : frame->mdi_1()->subWindowList(QMdiArea::StackingOrder))
                order << sub->widget();
            return order;
        };
        const QList<QWidget*> stacking = stacked();

        const auto exit_by_menu = [&] {
            if (c.by_keys) {
                open_by_keys(Qt::Key_F);
                ASSERT_EQ(QApplication::activePopupWidget(), item("m_file")->menu());
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_X);
            } else {
                open_by_mouse(item("m_file"));
                QMenu* popup = item("m_file")->menu();
                ASSERT_EQ(QApplication::activePopupWidget(), popup);
                QTest::mouseClick(popup, Qt::LeftButton, {},
                                  popup->actionGeometry(item("m_exit")->action()).center());
            }
            settle();
        };

        env.dialogs.answer_message(2);  // No
        exit_by_menu();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Quellpad");
        EXPECT_EQ(env.dialogs.messages[0].text, question);
        EXPECT_TRUE(frame->isVisible());
        QList<QWidget*> left;
        for (QMdiSubWindow* sub : frame->mdi_1()->subWindowList(QMdiArea::CreationOrder))
            left << sub->widget();
        EXPECT_EQ(left, (QList<QWidget*>(sheets.begin(), sheets.end())));
        EXPECT_EQ(stacked(), stacking);
        EXPECT_EQ(frame->get_active_sheet(), sheets[1]);
        EXPECT_TRUE(changed->uo_editor->of_ismodified());

        env.dialogs.answer_message(1);  // Yes
        exit_by_menu();
        ASSERT_EQ(env.dialogs.messages.size(), 2u);  // asked once, not again as it closed
        EXPECT_EQ(env.dialogs.messages[1].text, question);
        for (const QPointer<QWidget>& sheet : sheets)
            EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(frame->wf_getsheetcount(), 0);
        EXPECT_FALSE(frame->isVisible());
    }
    sheet_openers::set(sheet_kind::search, nullptr);
}

// Each dialog of the frame's sheets, opened and closed with keys as a user
// does, gives the keys back to the control they came from, with no window
// manager to activate the frame again: the frame is the active window and
// its control has the focus, not the closed dialog's. Modal dialogs and the
// modeless Find and Replace alike.
TEST_F(frame_menu_drive, a_dialog_closed_with_keys_gives_the_keys_back_to_the_sheet) {
    dw_standard_dialogs standard;  // the list's own sort and filter dialogs
    dw_store::set_default_dialog_provider(&standard);
    w_lib_notepad* editor = open_editor(QStringLiteral("alpha beta\n"));
    ASSERT_NE(editor, nullptr);
    w_s_library_dump* library = open_library();
    ASSERT_NE(library, nullptr);
    struct Case {
        const char* dialog;
        QWidget* control;  // where the user is
        std::function<void()> open;
    };
    const auto by_menu = [this](Qt::Key menu, Qt::Key entry) {
        return [this, menu, entry] {
            open_by_keys(menu);
            ASSERT_NE(QApplication::activePopupWidget(), nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), entry);
            settle();
        };
    };
    const Case cases[] = {
        {"Sort", library->dw_lib_blocks,
         [] { press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Filter", library->dw_lib_blocks,
         [] { press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Preferences", library->dw_lib_blocks, by_menu(Qt::Key_T, Qt::Key_P)},
        {"About", editor->uo_editor, by_menu(Qt::Key_H, Qt::Key_A)},
        {"Find", editor->uo_editor, [] { press(Qt::Key_F, Qt::ControlModifier); }},
        {"Replace", editor->uo_editor, [] { press(Qt::Key_H, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The user in the frame, at the control.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        activate(c.control == editor->uo_editor ? static_cast<QWidget*>(editor) : library);
        c.control->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), c.control);
        // Esc once the dialog has the keys, as the user closes it.
        bool pressed = false;
        QPointer<QWidget> dialog;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* active = QApplication::activeWindow();
            QWidget* focus = QApplication::focusWidget();
            if (pressed || qobject_cast<QDialog*>(active) == nullptr || !active->isVisible() ||
                focus == nullptr || focus->window() != active)
                return;
            pressed = true;
            dialog = active;
            QTest::keyClick(focus, Qt::Key_Escape);
        });
        closer.start(10);
        c.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return pressed; })) << "the dialog never had the keys";
        closer.stop();
        EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame; }));
        EXPECT_EQ(QApplication::focusWidget(), c.control);
    }
    dw_store::set_default_dialog_provider(&list_dialogs);
}

}  // namespace tarnvik
