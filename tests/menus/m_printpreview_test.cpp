#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <ostream>

#include "../app/app_environment.h"
#include "app/w_lib_frame.h"
#include "menus/common_look.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "menus/m_printpreview.h"
#include "menus/toolbar_buttons.h"
#include "support/make_active.h"
#include "support/scripted_dialogs.h"
#include "support/settle.h"

// The preview menu driven as the user drives it, in a window that stands in
// for the preview: it serves the preview's events and records each call.
namespace tarnvik {

namespace {

using test::settle;

// One event the window received: its name, its argument as text ("" for
// none) and whether it ran inside the click that raised it.
struct call {
    QString event;
    QString arg;
    bool in_click;
    // Lets a whole list of calls be compared in a single EXPECT_EQ. Since the comparison takes in
    // in_click, an event with the right name and argument but the wrong timing still fails.
    bool operator==(const call&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// call. A failed comparison then prints "ue_set_ruler(false) in the click" instead of raw bytes.
void PrintTo(const call& c, std::ostream* out) {
    *out << c.event.toStdString() << "(" << c.arg.toStdString() << ")"
         << (c.in_click ? " in the click" : " after the click");
}

// Owns the menu under test and plays the part of the window it sends its events to. Q_OBJECT in a
// source file means the generated moc code has to be included at the end of that same file, or the
// invokable methods have no definitions to link against.
class fake_preview : public QMainWindow {
    Q_OBJECT
public:
    // The menu is never deleted here: it goes down with the window it is given, which the last
    // test checks. A non-null frame becomes the Qt parent, so the preview is then destroyed along
    // with that frame.
    explicit fake_preview(QWidget* frame = nullptr) : QMainWindow(frame) {
        menu = new m_printpreview(*this);
        menu->populate_window();
        // The first call creates the status bar. It has to exist before the hover test, since Qt's
        // own status tips need a bar to write to for the check that it stays empty to mean
        // anything.
        statusBar();
        // A line edit accepts the keyboard focus, which gives the shortcut and Alt-letter tests a
        // focused widget inside this window to send their keys to.
        auto* centre = new QLineEdit(this);
        centre->setObjectName(QStringLiteral("report"));
        setCentralWidget(centre);
        // The width matters to the toolbar tests: one expects each button to be visible, and the
        // look test samples the right end of the bar as an area with no button on it.
        resize(900, 500);
    }

    m_printpreview* menu;
    QList<call> calls;
    QStringList microhelp;
    // Set by the test while a click is under way.
    bool clicking = false;
    // Whether ue_set_ruler sets the check at once, as the preview does.
    bool ruler_answers = true;

    // The menu takes a plain QMainWindow, so it can reach these methods only by name through the
    // meta-object. Names, argument types and Q_INVOKABLE are therefore part of the contract: a
    // method renamed here simply stops being found.
    Q_INVOKABLE void ue_file_open() { record("ue_file_open"); }
    Q_INVOKABLE void ue_file_close() { record("ue_file_close"); }
    Q_INVOKABLE void ue_file_saveas() { record("ue_file_saveas"); }
    Q_INVOKABLE void ue_dlg_printoptions() { record("ue_dlg_printoptions"); }
    Q_INVOKABLE void ue_print() { record("ue_print"); }
    Q_INVOKABLE void ue_exit() { record("ue_exit"); }
    // The request is logged before it is answered. With ruler_answers on, the call goes back into
    // the menu while the click is still being handled, so the check has already changed when the
    // click returns.
    Q_INVOKABLE void ue_set_ruler(bool ab_switch) {
        record("ue_set_ruler", ab_switch ? QStringLiteral("true") : QStringLiteral("false"));
        if (ruler_answers)
            menu->mf_set_ruler(ab_switch);
    }
    Q_INVOKABLE void ue_dwn_ruler() { record("ue_dwn_ruler"); }
    Q_INVOKABLE void ue_dlg_zoom() { record("ue_dlg_zoom"); }
    Q_INVOKABLE void ue_dwn_zoomchanged() { record("ue_dwn_zoomchanged"); }
    Q_INVOKABLE int16_t ue_dwn_zoom_full(const QString& as_modus) {
        record("ue_dwn_zoom_full", as_modus);
        return 1;
    }
    Q_INVOKABLE void ue_scroll_to_page(int32_t ai_page) {
        record("ue_scroll_to_page", QString::number(ai_page));
    }
    Q_INVOKABLE void ue_dlg_goto_page() { record("ue_dlg_goto_page"); }
    Q_INVOKABLE void ue_dwn_scrolled() { record("ue_dwn_scrolled"); }
    Q_INVOKABLE void ue_dwn_loaded() { record("ue_dwn_loaded"); }
    // Kept in a list of its own instead of calls, because the pointer and key input that raises
    // commands also passes over entries. Mixed into the log, those texts would break the exact
    // comparisons of calls.
    Q_INVOKABLE int16_t setmicrohelp(const QString& t) {
        microhelp << t;
        return 1;
    }

private:
    // Reads clicking at the moment the event runs, not when it was raised. That is what tells the
    // two kinds apart: a triggered event finds the flag set, a posted one runs in a later settle
    // and finds it cleared.
    void record(const char* event, const QString& arg = {}) {
        calls << call{QString::fromLatin1(event), arg, clicking};
    }
};

// Makes `top` the active window, as a click on its title bar does.
void show_active(QWidget* top) {
    EXPECT_TRUE(test::make_active(*top));
    settle();
}

// The menu's window, shown and active, with its scripted dialogs.
class preview_menu : public testing::Test {
protected:
    // The order matters: only a shown window can become active, and a widget gets the
    // application's focus only in the active window. The helpers that send keys rely on
    // QApplication::focusWidget() being the line edit from here on.
    void SetUp() override {
        window.show();
        show_active(&window);
        window.centralWidget()->setFocus();
        settle();
    }

    // GoogleTest's fatal assertions work only in functions that return void, so an unknown name
    // records a failure and still returns null. Callers that may meet a null have to test for it,
    // as button_of does.
    menu_item* item(const char* name) const {
        menu_item* found = window.menu->item(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QToolBar* toolbar() const { return window.findChild<QToolBar*>(QStringLiteral("toolbar")); }

    // Null covers two cases: the item has no toolbar action, or it has one that the toolbar does
    // not hold. In the second case widgetForAction gives null, which the cast passes on. The
    // command table uses this to check that an item has no button.
    QAbstractButton* button_of(const char* name) const {
        const menu_item* it = item(name);
        if (it == nullptr || it->toolbar_action() == nullptr)
            return nullptr;
        return qobject_cast<QAbstractButton*>(toolbar()->widgetForAction(it->toolbar_action()));
    }

    // Opens the drop-down of `menu` with a click on its title.
    void open_by_mouse(menu_item* menu) {
        QMenuBar* bar = window.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->action()).center());
        settle();
    }

    // Opens a drop-down with Alt and its letter, pressed on the focused control.
    static void open_by_keys(Qt::Key letter) {
        QTest::keyClick(QApplication::focusWidget(), letter, Qt::AltModifier);
        settle();
    }

    // Each Escape closes the topmost popup, so the loop runs until none is left. The menu bar can
    // still hold the focus afterwards, and one more Escape gives it back; otherwise the next key
    // meant for the line edit would land on the bar.
    void close_menus() {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            settle();
        }
        if (QApplication::focusWidget() == window.menuBar()) {
            QTest::keyClick(window.menuBar(), Qt::Key_Escape);
            settle();
        }
    }

    static QMenu* open_popup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // The shown entries of the open drop-down, "+" or "-" for enabled, the
    // label and, after a "|", the key text at the right.
    static QStringList shown_entries() {
        QStringList entries;
        const QMenu* popup = open_popup();
        if (popup == nullptr)
            return entries;
        for (const QAction* action : popup->actions()) {
            if (!action->isVisible())
                continue;
            // A separator yields a bare "-", while a disabled entry yields "-" followed by its
            // label, so the two stay distinct in the expected lists.
            if (action->isSeparator()) {
                entries << QStringLiteral("-");
                continue;
            }
            const QString text = action->text();
            // Qt keeps the key text in the label after a tab. An enabled "&Open...\tCtrl+O"
            // becomes "+&Open...|Ctrl+O"; a label without a tab gets no "|".
            entries << (action->isEnabled() ? QStringLiteral("+") : QStringLiteral("-")) +
                           text.section(u'\t', 0, 0) +
                           (text.contains(u'\t') ? u'|' + text.section(u'\t', 1) : QString());
        }
        return entries;
    }

    // Clicks the entry of `it` in its open drop-down, as a click inside the
    // test's click window.
    void click_entry(menu_item* it) {
        // The drop-down must already be open. A failed ASSERT here leaves only this helper, not
        // the calling test, and an action without a place in this popup gives an invalid rectangle
        // and stops before the click is sent.
        QMenu* popup = open_popup();
        ASSERT_NE(popup, nullptr);
        const QRect at = popup->actionGeometry(it->action());
        ASSERT_TRUE(at.isValid());
        // QTest delivers the press and release synchronously, so only handlers that run directly
        // see the flag set. Moving a settle() between these lines would let posted events run
        // inside the window too, and the tests could no longer tell them from triggered ones.
        window.clicking = true;
        QTest::mouseClick(popup, Qt::LeftButton, {}, at.center());
        window.clicking = false;
    }

    void click_button(QAbstractButton* button) {
        window.clicking = true;
        QTest::mouseClick(button, Qt::LeftButton);
        window.clicking = false;
    }

    // Goes through the focused widget, as real typing does, so that Qt's shortcut handling decides
    // who acts. It works only while some widget has the focus, and like click_entry it leaves
    // settling to the caller.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        window.clicking = true;
        QTest::keyClick(focus, key, modifiers);
        window.clicking = false;
    }

    // Declared before the window on purpose: members are built in this order and destroyed in
    // reverse, so the scripted dialogs are in place for the window's whole life.
    test::scripted_dialogs dialogs;
    fake_preview window;
};

// Every command item: its event, argument, and whether the event runs inside
// the click (triggered) or after it (posted).
struct command {
    const char* menu;
    const char* item;
    const char* event;
    const char* arg;
    bool posted;
    bool in_menu;  // the entry shows in the drop-down
    bool button;   // the item has a toolbar button
};
// Printer Setup is absent because it raises no event in the window and has its own test. An entry
// hidden from the drop-down, such as m_print, still has a button, and m_exit is the reverse: in
// the menu, without a button.
const command commands[] = {
    {"m_file", "m_open", "ue_file_open", "", false, true, true},
    {"m_file", "m_close", "ue_file_close", "", false, true, true},
    {"m_file", "m_saveas", "ue_file_saveas", "", false, true, true},
    {"m_file", "m_print_dialog", "ue_dlg_printoptions", "", false, true, false},
    {"m_file", "m_print", "ue_print", "", false, false, true},
    {"m_file", "m_exit", "ue_exit", "", false, true, false},
    {"m_view", "m_ruler", "ue_set_ruler", "false", false, true, true},  // checked at first
    {"m_view", "m_zoom", "ue_dlg_zoom", "", true, true, true},
    {"m_view", "m_full_height", "ue_dwn_zoom_full", "h", false, false, true},
    {"m_view", "m_full_width", "ue_dwn_zoom_full", "w", false, false, true},
    {"m_view", "m_page_first", "ue_scroll_to_page", "-1", false, true, true},
    {"m_view", "m_page_prev", "ue_scroll_to_page", "-2", false, true, true},
    {"m_view", "m_page_next", "ue_scroll_to_page", "-3", false, true, true},
    {"m_view", "m_page_last", "ue_scroll_to_page", "-4", false, true, true},
    {"m_view", "m_page_goto", "ue_dlg_goto_page", "", true, true, true},
};

}  // namespace

TEST_F(preview_menu, the_bar_holds_file_view_and_help_and_their_entries_in_order) {
    QStringList titles;
    for (const menu_item* bar_item : window.menu->items())
        titles << bar_item->name() + u'=' + bar_item->text();
    EXPECT_EQ(titles, (QStringList{"m_file=&File", "m_view=&View", "m_hilfe=?"}));
    EXPECT_EQ(window.menuBar()->actions().size(), 3);
    const auto names = [](const menu_item* menu) {
        QStringList list;
        for (const menu_item* child : menu->items())
            list << child->name();
        return list;
    };
    EXPECT_EQ(names(window.menu->m_file),
              (QStringList{"m_open", "m_close", "m_sep_1_1", "m_saveas", "m_sep_1_2",
                           "m_printer_setup", "m_print_dialog", "m_print", "m_sep_1_3", "m_exit"}));
    // items() also lists hidden entries, so m_full_height and m_full_width appear here although
    // the open drop-down does not show them.
    EXPECT_EQ(
        names(window.menu->m_view),
        (QStringList{"m_ruler", "m_zoom", "m_full_height", "m_full_width", "m_sep_2_1",
                     "m_page_first", "m_page_prev", "m_page_next", "m_page_last", "m_page_goto"}));
    EXPECT_EQ(names(window.menu->m_hilfe), QStringList{"m_hilfe_topic"});
    EXPECT_EQ(item("m_exit")->menu_item_type(), 1);
}

TEST_F(preview_menu, menus_opened_by_mouse_and_by_keys_show_the_same_entries) {
    struct Case {
        menu_item* menu;
        Qt::Key letter;  // 0: no access key
        QStringList entries;
    };
    const Case cases[] = {
        {window.menu->m_file,
         Qt::Key_F,
         {"+&Open...|Ctrl+O", "+&Close", "-", "+Save &as...|Ctrl+S", "-", "+Printer &Setup...",
          "+&Print...|Ctrl+P", "-", "+&Exit"}},
        {window.menu->m_view,
         Qt::Key_V,
         {"+&Ruler", "+&Zoom...", "-", "+&First Page", "+&Previous page", "+&Next page",
          "+&Last page", "+&Goto page...|Ctrl+G"}},
        {window.menu->m_hilfe, Qt::Key(0), {"-Topic"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu->name().toStdString());
        open_by_mouse(c.menu);
        // Compares the popup itself, not just its entries, so opening the wrong drop-down stops
        // the test before its contents are compared.
        ASSERT_EQ(open_popup(), c.menu->menu());
        EXPECT_EQ(shown_entries(), c.entries);
        close_menus();
        if (c.letter != 0) {
            open_by_keys(c.letter);
            ASSERT_EQ(open_popup(), c.menu->menu());
            EXPECT_EQ(shown_entries(), c.entries);
            close_menus();
        }
    }
    // Opening and closing every drop-down twice must have no side effect: no event raised and the
    // ruler check left as it was.
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_TRUE(item("m_ruler")->action()->isChecked());
}

TEST_F(preview_menu, each_entry_and_button_raises_its_event_triggered_or_posted) {
    window.ruler_answers = false;  // the check stays on: Ruler asks for "false" each time
    for (const auto& c : commands) {
        SCOPED_TRACE(c.item);
        // A posted command expects in_click false. For m_zoom the log must be empty right after
        // the click and hold {ue_dlg_zoom, "", false} after settling; for m_open it must hold
        // {ue_file_open, "", true} with no settling at all.
        const call expected_in{QString::fromLatin1(c.event), QString::fromLatin1(c.arg), !c.posted};
        // Runs once after the entry and once after the button, so both ways are held to the same
        // timing. It leaves the log empty, which the next click depends on.
        const auto check = [&] {
            if (c.posted) {
                EXPECT_TRUE(window.calls.isEmpty()) << "posted, yet ran inside the click";
                settle();
            }
            EXPECT_EQ(window.calls, QList<call>{expected_in});
            window.calls.clear();
            settle();  // a posted event of its own would show here
            EXPECT_TRUE(window.calls.isEmpty());
        };
        if (c.in_menu) {
            open_by_mouse(item(c.menu));
            click_entry(item(c.item));
            check();
            // Choosing an entry has to close the drop-down by itself; the loop does not call
            // close_menus before opening the next one.
            EXPECT_EQ(open_popup(), nullptr);
        } else {
            EXPECT_FALSE(item(c.item)->action()->isVisible());
        }
        QAbstractButton* button = button_of(c.item);
        // Checks both directions: a missing button fails, and so does one on an item that should
        // have none.
        ASSERT_EQ(button != nullptr, c.button);
        if (button != nullptr) {
            click_button(button);
            check();
        }
    }
}

TEST_F(preview_menu, access_letters_choose_entries_in_the_dropped_menus) {
    struct Case {
        Qt::Key menu_letter;
        Qt::Key letter;
        const char* event;
        const char* arg;
    };
    const Case cases[] = {
        {Qt::Key_F, Qt::Key_O, "ue_file_open", ""},
        {Qt::Key_F, Qt::Key_C, "ue_file_close", ""},
        {Qt::Key_F, Qt::Key_A, "ue_file_saveas", ""},
        {Qt::Key_F, Qt::Key_P, "ue_dlg_printoptions", ""},  // "&Print" is not in the menu
        {Qt::Key_F, Qt::Key_E, "ue_exit", ""},
        {Qt::Key_V, Qt::Key_R, "ue_set_ruler", "false"},
        {Qt::Key_V, Qt::Key_Z, "ue_dlg_zoom", ""},
        {Qt::Key_V, Qt::Key_F, "ue_scroll_to_page", "-1"},
        {Qt::Key_V, Qt::Key_P, "ue_scroll_to_page", "-2"},
        {Qt::Key_V, Qt::Key_N, "ue_scroll_to_page", "-3"},
        {Qt::Key_V, Qt::Key_L, "ue_scroll_to_page", "-4"},
        {Qt::Key_V, Qt::Key_G, "ue_dlg_goto_page", ""},
    };
    window.ruler_answers = false;  // the check stays on: Ruler asks for "false" each time
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event + std::string(" ") + c.arg);
        open_by_keys(c.menu_letter);
        ASSERT_NE(open_popup(), nullptr);
        QTest::keyClick(open_popup(), c.letter);
        settle();
        // Stops here unless exactly one event came, which makes the calls[0] reads below valid.
        // Only name and argument are compared: clicking is never raised in this test, so in_click
        // would be false for triggered and posted events alike.
        ASSERT_EQ(window.calls.size(), 1);
        EXPECT_EQ(window.calls[0].event, QString::fromLatin1(c.event));
        EXPECT_EQ(window.calls[0].arg, QString::fromLatin1(c.arg));
        window.calls.clear();
        // The popup is gone after a choice, but the menu bar may still hold the focus, and the
        // next round sends its Alt letter to whatever is focused.
        close_menus();
    }
}

TEST_F(preview_menu, printer_setup_opens_the_setup_of_the_shared_printer) {
    // The answer has to be scripted before the click, since the click is what opens the setup.
    dialogs.answer_print_setup(0);
    open_by_mouse(window.menu->m_file);
    click_entry(item("m_printer_setup"));
    settle();
    ASSERT_EQ(dialogs.print_setups.size(), 1u);
    // Compares addresses, so the setup must be given the shared printer object itself; an equal
    // copy would fail.
    EXPECT_EQ(dialogs.print_setups[0], &frame_printer());
    EXPECT_TRUE(window.calls.isEmpty());  // the window is not involved
    EXPECT_EQ(button_of("m_printer_setup"), nullptr);
}

TEST_F(preview_menu, the_toolbar_shows_the_buttons_in_toolbar_order_with_gaps) {
    using Case = test::toolbar_button_case;
    const Case cases[] = {
        {"m_open", "custom050!", "Open", "Open Report", false},
        {"m_saveas", "saveas!", "Save", "Save Report", false},  // before Close
        {"m_close", "custom039!", "Close", "Close Report", false},
        {"m_print", "print!", "Print", "Print Report immediately", true},
        {"m_ruler", "parameter!", "Ruler", "Show/Hide Ruler", true},
        {"m_zoom", "sizeboth!", "Zoom", "Zoom Pagepreview", false},
        {"m_full_height", "sizevertical!", "Height", "Full Height", false},
        {"m_full_width", "sizehorizontal!", "Width", "Full Width", false},
        {"m_page_first", "vcrfirst!", "First", "First page", true},
        {"m_page_prev", "vcrprior!", "Previous", "Prvious page", false},
        {"m_page_next", "vcrnext!", "Next", "Next page", false},
        {"m_page_last", "vcrlast!", "Last", "Last page", false},
        {"m_page_goto", "viewpainter!", "Goto", "Goto page", true},
    };
    // buttons and gaps below are references into this object, so it has to live as long as they
    // are used.
    const test::toolbar_buttons shown(*toolbar());
    const QList<QAction*>& buttons = shown.buttons;
    const std::vector<bool>& gaps = shown.gaps;
    // Fatal because the loop runs over the toolbar's buttons and indexes the table with the same
    // i: with an extra button it would read past the end of cases.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.item);
        const menu_item* it = item(c.item);
        EXPECT_EQ(buttons[i], it->toolbar_action());
        EXPECT_EQ(it->toolbar_item_name(), QString::fromLatin1(c.picture));
        EXPECT_FALSE(buttons[i]->icon().isNull());
        EXPECT_EQ(buttons[i]->iconText(), QString::fromLatin1(c.label));
        EXPECT_EQ(buttons[i]->toolTip(), QString::fromLatin1(c.tip));
        EXPECT_EQ(gaps[size_t(i)], c.gap);
        EXPECT_TRUE(toolbar()->widgetForAction(buttons[i])->isVisible());
    }
    // Exit names a picture, but its button is switched off.
    EXPECT_EQ(item("m_exit")->toolbar_item_name(), "exit!");
    // Holds whether Exit has no toolbar action at all or has one that was never added to the bar.
    EXPECT_FALSE(toolbar()->actions().contains(item("m_exit")->toolbar_action()));
}

TEST_F(preview_menu, the_ruler_check_is_set_by_the_window_never_by_the_click) {
    menu_item* ruler = item("m_ruler");
    QAbstractButton* button = button_of("m_ruler");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(ruler->checked());
    EXPECT_TRUE(button->isChecked());

    // A window that does not answer: every click asks for the opposite of the
    // check, which stays, so a second click asks the same again.
    window.ruler_answers = false;
    // A checkable QAction flips itself when clicked, so the menu has to undo or prevent that. The
    // item's flag, the entry's action and the button are therefore each read below, as any one of
    // them could drift from the others.
    click_button(button);
    open_by_mouse(window.menu->m_view);
    click_entry(ruler);
    settle();
    EXPECT_EQ(window.calls,
              (QList<call>{{"ue_set_ruler", "false", true}, {"ue_set_ruler", "false", true}}));
    EXPECT_TRUE(ruler->checked());
    EXPECT_TRUE(ruler->action()->isChecked());
    EXPECT_TRUE(button->isChecked());

    // The preview sets the check from the report at once: clicks alternate.
    window.ruler_answers = true;
    window.calls.clear();
    // The check starts on. The first click asks for "false" and the window turns it off, the
    // second asks for "true", the third for "false" again; the log is left to grow so the whole
    // sequence can be compared afterwards.
    for (bool expected : {false, true, false}) {
        click_button(button);
        settle();
        EXPECT_EQ(ruler->checked(), expected);
        EXPECT_EQ(button->isChecked(), expected);
        EXPECT_EQ(ruler->action()->isChecked(), expected);
    }
    EXPECT_EQ(window.calls, (QList<call>{{"ue_set_ruler", "false", true},
                                         {"ue_set_ruler", "true", true},
                                         {"ue_set_ruler", "false", true}}));

    // mf_set_ruler writes only a change.
    const QList<bool> values{false, false, true, true};
    // The loop above left the check off, so the first two values repeat it, the third is a real
    // change and the last repeats that. Item and button must agree after each.
    for (bool value : values) {
        window.menu->mf_set_ruler(value);
        EXPECT_EQ(ruler->checked(), value);
        EXPECT_EQ(button->isChecked(), value);
    }
}

namespace {

// The enabled flags of the five page items, entry and button agreeing, as
// "first prev next last goto" in "+" and "-".
QString page_flags(const m_printpreview& menu, const QToolBar& toolbar) {
    QString flags;
    for (const char* name :
         {"m_page_first", "m_page_prev", "m_page_next", "m_page_last", "m_page_goto"}) {
        const menu_item* it = menu.item(QString::fromLatin1(name));
        const QWidget* button = toolbar.widgetForAction(it->toolbar_action());
        const bool on = it->enabled();
        if (it->action()->isEnabled() != on || button->isEnabled() != on)
            return QStringLiteral("entry and button disagree on ") + QString::fromLatin1(name);
        flags += on ? u'+' : u'-';
    }
    return flags;
}

}  // namespace

TEST_F(preview_menu, scrolling_enables_the_page_items_by_the_pages_around_the_one_shown) {
    EXPECT_EQ(page_flags(*window.menu, *toolbar()), "+++++");  // until the first call
    struct Case {
        bool prev, next;
        const char* flags;
    };
    // Each from the state the one before left, and again from every other.
    const Case cases[] = {
        {false, false, "-----"},  // one page
        {false, true, "--+++"},   // page 1 of several
        {true, true, "+++++"},    // a page in between
        {true, false, "++--+"},   // the last page
        {false, false, "-----"}, {true, false, "++--+"}, {false, true, "--+++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev << " " << c.next);
        // First and Previous follow the first argument, Next and Last the second, and Goto is on
        // when either is true. So (true, false) gives "++--+" and (false, false) gives "-----".
        window.menu->mf_set_scrolling(c.prev, c.next);
        EXPECT_EQ(page_flags(*window.menu, *toolbar()), QString::fromLatin1(c.flags));
        // The same call again writes no flag.
        int writes = 0;
        // Adds up the write counters of the whole View menu, not just the page items, so a
        // needless write to Ruler or Zoom would show as well.
        for (const menu_item* it : window.menu->m_view->items())
            writes += it->enabled_writes();
        window.menu->mf_set_scrolling(c.prev, c.next);
        int writes_after = 0;
        for (const menu_item* it : window.menu->m_view->items())
            writes_after += it->enabled_writes();
        EXPECT_EQ(writes_after, writes);
    }

    // A disabled button does nothing; an enabled one still does.
    window.menu->mf_set_scrolling(false, true);
    // The disabled First button must leave no trace: the single logged call is the "-3" from Next.
    click_button(button_of("m_page_first"));
    click_button(button_of("m_page_next"));
    EXPECT_EQ(window.calls, (QList<call>{{"ue_scroll_to_page", "-3", true}}));
    window.calls.clear();
    open_by_mouse(window.menu->m_view);
    EXPECT_EQ(shown_entries(),
              (QStringList{"+&Ruler", "+&Zoom...", "-", "-&First Page", "-&Previous page",
                           "+&Next page", "+&Last page", "+&Goto page...|Ctrl+G"}));
    close_menus();
}

TEST_F(preview_menu, the_state_enables_the_report_items_only_with_a_report_and_no_job) {
    const QStringList always = {"m_open", "m_printer_setup", "m_exit"};
    const QStringList report = {"m_close", "m_saveas", "m_print_dialog", "m_print",
                                "m_ruler", "m_zoom",   "m_full_height",  "m_full_width"};
    struct Case {
        bool loaded, job;
        bool always_on, report_on;
        const char* pages;  // after mf_set_scrolling(false, true)
    };
    const Case cases[] = {
        {true, false, true, true, "--+++"},  {false, false, true, false, "-----"},
        {true, true, false, false, "-----"}, {false, true, false, false, "-----"},
        {true, false, true, true, "--+++"},  // the pages as the last scrolling said
    };
    // Called once, before the loop: the last row expects "--+++" again after the states in between
    // switched the pages off, so the menu must remember these values itself.
    window.menu->mf_set_scrolling(false, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loaded " << c.loaded << " job " << c.job);
        // A running job switches everything off. Without one, the first group is always on, the
        // report group needs a loaded report, and the page items need both a report and a page to
        // go to.
        window.menu->mf_set_state(c.loaded, c.job);
        for (const QString& name : always)
            EXPECT_EQ(window.menu->item(name)->enabled(), c.always_on) << name.toStdString();
        for (const QString& name : report) {
            const menu_item* it = window.menu->item(name);
            EXPECT_EQ(it->enabled(), c.report_on) << name.toStdString();
            // m_print_dialog has no toolbar button, so only its own flag is checked.
            if (it->toolbar_action() != nullptr) {
                EXPECT_EQ(toolbar()->widgetForAction(it->toolbar_action())->isEnabled(),
                          c.report_on)
                    << name.toStdString();
            }
        }
        EXPECT_EQ(page_flags(*window.menu, *toolbar()), QString::fromLatin1(c.pages));
    }

    // Scrolling while no report is loaded leaves the page items off; they
    // follow it once a report is there.
    window.menu->mf_set_state(false, false);
    // The values must be kept even though no item may change yet. The later mf_set_state(true,
    // false) brings them out as "+++++" without another scrolling call.
    window.menu->mf_set_scrolling(true, true);
    EXPECT_EQ(page_flags(*window.menu, *toolbar()), "-----");
    window.menu->mf_set_state(true, false);
    EXPECT_EQ(page_flags(*window.menu, *toolbar()), "+++++");

    // After Close: Save As's key and button do nothing, Open's key still acts.
    window.menu->mf_set_state(false, false);
    // Three inputs, one logged call: both ways to Save As are dead without a report, while Ctrl+O
    // still acts because Open depends only on there being no job.
    press(Qt::Key_S, Qt::ControlModifier);
    click_button(button_of("m_saveas"));
    press(Qt::Key_O, Qt::ControlModifier);
    settle();
    EXPECT_EQ(window.calls, (QList<call>{{"ue_file_open", "", true}}));
    open_by_mouse(window.menu->m_file);
    EXPECT_EQ(shown_entries(),
              (QStringList{"+&Open...|Ctrl+O", "-&Close", "-", "-Save &as...|Ctrl+S", "-",
                           "+Printer &Setup...", "-&Print...|Ctrl+P", "-", "+&Exit"}));
    close_menus();
}

TEST_F(preview_menu, hovering_an_entry_or_a_button_shows_its_microhelp_in_the_window) {
    struct Case {
        const char* menu;
        const char* item;
        const char* text;
    };
    const Case entries[] = {
        {"m_file", "m_open", "Open Report"},
        {"m_file", "m_close", "Close Report"},
        {"m_file", "m_saveas", "Save Report"},
        {"m_file", "m_printer_setup", "Printer Setup"},
        {"m_file", "m_print_dialog", "Print Report with additional Options"},
        {"m_file", "m_exit", "Exit Preview"},
        {"m_view", "m_ruler", "Show Ruler / Hide Ruler"},
        {"m_view", "m_zoom", "Zoom Preview"},
        {"m_view", "m_page_first", "Scroll to first page"},
        {"m_view", "m_page_prev", "Scroll to previous page"},
        {"m_view", "m_page_next", "Scroll to next page"},
        {"m_view", "m_page_last", "Scroll to last page"},
        {"m_view", "m_page_goto", "Goto page "},  // the trailing blank stays
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(c.item);
        open_by_mouse(item(c.menu));
        // Cleared after the drop-down is open, so that text shown during opening does not count
        // and exactly one text must come from the move itself.
        window.microhelp.clear();
        QMenu* popup = open_popup();
        ASSERT_NE(popup, nullptr);
        QTest::mouseMove(popup, popup->actionGeometry(item(c.item)->action()).center());
        settle();
        EXPECT_EQ(window.microhelp, QStringList{QString::fromLatin1(c.text)});
        close_menus();
    }

    // From the keyboard: the first entry of the View menu, then the next.
    window.microhelp.clear();
    // Here the list is cleared before opening, so the text of the entry made current by the
    // opening counts too. Down then goes from Ruler to Zoom, which gives two texts in that order.
    open_by_keys(Qt::Key_V);
    ASSERT_NE(open_popup(), nullptr);
    QTest::keyClick(open_popup(), Qt::Key_Down);  // Ruler is current once the menu opens
    settle();
    EXPECT_EQ(window.microhelp, (QStringList{"Show Ruler / Hide Ruler", "Zoom Preview"}));
    close_menus();

    // The buttons, toolbar-only ones included.
    const Case buttons[] = {
        {"", "m_print", "Print Report immediately"},
        {"", "m_full_height", "Zoom Page to fit full height"},
        {"", "m_full_width", "Zoom Page to fit full width"},
        {"", "m_page_goto", "Goto page "},
    };
    for (const auto& c : buttons) {
        SCOPED_TRACE(c.item);
        window.microhelp.clear();
        QAbstractButton* button = button_of(c.item);
        ASSERT_NE(button, nullptr);
        // The enter event is built by hand, with the same point in button, window and screen
        // coordinates, so the result does not depend on where the real pointer is. sendEvent
        // delivers it at once, so no settling is needed before the check.
        QEnterEvent enter(QPointF(2, 2), button->mapTo(&window, QPointF(2, 2)),
                          button->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(button, &enter);
        EXPECT_EQ(window.microhelp, QStringList{QString::fromLatin1(c.text)});
    }

    // The bar titles and the disabled "Topic" show nothing; Qt's own status
    // tips do not write past the window.
    window.microhelp.clear();
    // Opening by mouse also passes over the "?" title, and the list was cleared before that, so a
    // text from either the title or the disabled entry would be caught.
    open_by_mouse(window.menu->m_hilfe);
    ASSERT_NE(open_popup(), nullptr);
    QTest::mouseMove(open_popup(),
                     open_popup()->actionGeometry(item("m_hilfe_topic")->action()).center());
    settle();
    EXPECT_EQ(window.microhelp, QStringList());
    close_menus();
    EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

TEST_F(preview_menu, the_keys_act_in_the_preview_and_not_in_another_window) {
    struct Case {
        Qt::Key key;
        const char* event;
        bool posted;
    };
    const Case cases[] = {
        {Qt::Key_O, "ue_file_open", false},
        {Qt::Key_S, "ue_file_saveas", false},
        {Qt::Key_P, "ue_dlg_printoptions", false},  // never ue_print
        {Qt::Key_G, "ue_dlg_goto_page", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        press(c.key, Qt::ControlModifier);
        if (c.posted) {
            EXPECT_TRUE(window.calls.isEmpty());
        }
        settle();
        // The third field is the inverse of posted, so this one line covers both kinds: Ctrl+G is
        // logged after the key press, the other three during it.
        EXPECT_EQ(window.calls, (QList<call>{{QString::fromLatin1(c.event), "", !c.posted}}));
        window.calls.clear();
    }

    // Another top-level window with the focus keeps its keys.
    QMainWindow other;
    auto* field = new QLineEdit(&other);
    other.setCentralWidget(field);
    other.show();
    show_active(&other);
    field->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // Sent straight to the field instead of through press, because timing is of no interest
        // when no call is expected. Each key is settled, so a posted event would have arrived
        // before the log is checked.
        QTest::keyClick(field, c.key, Qt::ControlModifier);
        settle();
    }
    EXPECT_TRUE(window.calls.isEmpty());

    // Back in the preview, the keys act again.
    show_active(&window);
    window.centralWidget()->setFocus();
    settle();
    press(Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(window.calls, (QList<call>{{"ue_dlg_printoptions", "", true}}));
}

// The menu is put on a QMainWindow that has none of the event methods, so each lookup by name must
// fail quietly. The ruler check staying on shows that a click alone does not change it.
TEST_F(preview_menu, a_window_without_the_events_ignores_every_command) {
    QMainWindow plain;
    auto* menu = new m_printpreview(plain);
    menu->populate_window();
    plain.show();
    show_active(&plain);
    auto* bar = plain.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator())
            QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }
    // Goto is a posted command, so the settle that follows is what makes it run against a window
    // that cannot take it.
    QTest::keyClick(&plain, Qt::Key_G, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(menu->item("m_ruler")->checked());
}

TEST_F(preview_menu, the_look_is_tahoma_8_and_a_gradient_toolbar) {
    // Five widgets in all: the menu bar, the toolbar and the three drop-downs.
    QList<const QWidget*> widgets{window.menuBar(), toolbar()};
    for (const menu_item* sub : window.menu->items())
        widgets << sub->menu();
    ASSERT_EQ(widgets.size(), 5);
    test::expect_common_look(widgets);
    // The toolbar shows in the button face, lighter at the top: its empty
    // right end as painted.
    const QImage shown = toolbar()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    const QColor face = QApplication::palette(toolbar()).color(QPalette::Button);
    // Both samples are taken just inside the right edge, one near the top and one near the bottom,
    // where no button covers the gradient. The bottom must come within 12 of the button face on
    // Qt's 0 to 255 lightness scale.
    const QColor top = shown.pixelColor(shown.width() - 2, 1);
    const QColor bottom = shown.pixelColor(shown.width() - 2, shown.height() - 2);
    EXPECT_GT(top.lightness(), bottom.lightness());
    EXPECT_NEAR(bottom.lightness(), face.lightness(), 12);
}

// Both windows bind Ctrl+P and Ctrl+O, and the preview is a child of the frame, so only the active
// window may act. If both shortcuts were live at once, Qt would treat the key as ambiguous. Spies
// count the frame's clicks and the log counts the preview's.
TEST(m_printpreview, the_frame_and_the_preview_each_keep_their_ctrl_p_and_ctrl_o) {
    test::app_environment env;
    w_lib_frame& frame = env.open_frame();
    frame.show();
    m_frame& frame_menu = *frame.menu_id();
    frame_menu.item("m_print")->set_enabled(true);  // no sheet: the click prints nothing
    QSignalSpy frame_print(frame_menu.item("m_print"), &menu_item::clicked);
    QSignalSpy frame_open(frame_menu.item("m_open"), &menu_item::clicked);
    auto* preview = new fake_preview(&frame);
    preview->show();

    // Falls back to the window itself when nothing has the focus, as the frame is activated
    // without focusing any control. It never raises clicking, so the preview's calls are expected
    // with in_click false although both events are triggered.
    const auto press = [](QWidget* window, Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : window, key, Qt::ControlModifier);
        settle();
    };

    show_active(preview);
    preview->centralWidget()->setFocus();
    press(preview, Qt::Key_P);
    press(preview, Qt::Key_O);
    EXPECT_EQ(preview->calls,
              (QList<call>{{"ue_dlg_printoptions", "", false}, {"ue_file_open", "", false}}));
    EXPECT_EQ(frame_print.count(), 0);
    EXPECT_EQ(frame_open.count(), 0);

    preview->calls.clear();
    show_active(&frame);
    press(&frame, Qt::Key_P);
    press(&frame, Qt::Key_O);  // its file dialog is cancelled
    EXPECT_EQ(frame_print.count(), 1);
    EXPECT_EQ(frame_open.count(), 1);
    EXPECT_TRUE(preview->calls.isEmpty());
}

TEST(m_printpreview, closing_the_window_destroys_the_menu_with_it) {
    auto* window = new QMainWindow;
    // QPointer turns null when its object is destroyed, so it can be tested safely after the
    // delete. The three cover the menu object, a drop-down and a toolbar action, none of which is
    // deleted by hand.
    QPointer<m_printpreview> menu = new m_printpreview(*window);
    menu->populate_window();
    QPointer<QMenu> file = menu->m_file->menu();
    QPointer<QAction> open = menu->item("m_open")->toolbar_action();
    delete window;
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(file.isNull());
    EXPECT_TRUE(open.isNull());
}

}  // namespace tarnvik

#include "m_printpreview_test.moc"
