// The offset navigator driven as a user drives it: text typed into its edit
// and confirmed with Enter or by leaving the edit, clicks on its arrows and
// its check box with and without Ctrl, and the Page keys in the edit. Each
// case checks the value, the text, the display mode, the values announced to
// the owner and the beeps.

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <limits>
#include <vector>

#include "runtime/system_beep.h"
#include "support/settle.h"
#include "views/hex_offset_text.h"
#include "views/ucst_long_scroller.h"

namespace tarnvik {
namespace {

// The largest value an offset can take, 7FFFFFFFFFFFFFFF in hexadecimal. The tables use it on both
// sides of the limit: this value must be read, while one more, 8000000000000000 or
// 9223372036854775808, must be refused.
constexpr int64_t int64_max = std::numeric_limits<int64_t>::max();

// What the user does, one step of a case.
struct action {
    enum kind {
        type_enter,     // replace the edit's text by `text` and press Enter
        type_tab,       // replace the edit's text by `text` and Tab to the next control
        enter,          // Enter in the edit without changing it
        focus_and_tab,  // click into the edit and Tab away without changing it
        click_hex,      // a mouse click on the check box
        toggle_hex,     // the check box's accessible Toggle, as a screen reader works it
        told_enter,  // the edit's text set to `text` through its accessible interface, then Enter
        told_tab,    // the same, then Tab to the next control
        left,        // a click on the left arrow
        right,       // a click on the right arrow
        ctrl_left,   // the same with Ctrl held
        ctrl_right,
        // The Page keys are held to the same results as the arrows: Page Down from 512 with step
        // 512 must give 1024, as a click on the right arrow does, and with Ctrl they jump to the
        // ends.
        page_up,  // Page Up in the edit
        page_down,
        ctrl_page_up,
        ctrl_page_down,
    } what;
    // Used by the type_ and told_ kinds alone. The default lets the table write the other steps as
    // {A::left}, with no text.
    QString text = {};
};

// An aggregate filled by position, so the order of the fields is the order of the columns in the
// table below. A field added or moved here shifts the meaning of the rows.
struct nav_case {
    // Goes into the trace of the case, so a failed check names the row it came from.
    const char* name;
    // The control before the user acts: set_value false leaves it as created
    // (empty edit, value 0).
    bool set_value;
    // Ignored when set_value is false.
    int64_t value;
    // The display mode before the first action. A new control is already hexadecimal, so only
    // false needs a change during the set-up.
    bool hex;
    // The end that Ctrl+right jumps to, less one step: 5000 with step 512 gives 4488. Zero or a
    // negative number means no maximum, and then, or when the maximum is not above the step, the
    // jump only beeps. A plain step right is not held back by it: from 1024 with maximum 1024 the
    // value still becomes 1536.
    int64_t max;
    // The distance of one arrow click. A step that would leave the range is not shortened to fit:
    // left from 10 with step 16 stays at 10 and beeps, and right from 2^63 - 11 with step 16 stays
    // there and beeps too.
    int16_t step;
    // The rows use 1, which lets the new value stand, and -1, which refuses it. After a refusal
    // the navigator must beep and show the previous value again.
    int32_t answer;  // the owner's answer to every announced value
    // Performed in order on one navigator, so a later action starts from what the earlier ones
    // left. With a refusing owner, typing 1F0 and then stepping right announces 496 and then 1024,
    // because the step starts from the kept 512.
    std::vector<action> actions;
    // After them:
    int64_t value_after;
    // Compared exactly, since it need not be the tidy form of the value. A text that cannot be
    // read stays in the edit, as 1F0 does in decimal mode, but a value the owner refuses brings
    // back the text of the previous value.
    QString text_after;
    // Can differ from the starting mode without a click on the check box: 000001F0 typed in
    // decimal mode is read as hexadecimal 496 and switches the display.
    bool hex_after;
    // The values handed to the owner, in order, including those it refused. A text that cannot be
    // read adds nothing here, while Ctrl+left at 0 does announce 0.
    std::vector<int64_t> announced;
    // The exact number, as some cases differ in nothing else: a plain left at 0 beeps twice, and
    // left at 10 with step 16 once.
    int beeps;
};

// Counts the beeps while it lives.
class beep_counter {
public:
    // The handler keeps a pointer to this object, so the counter must stay where it was created
    // and must not be copied or moved. The member count is declared before previous_ and is
    // therefore already 0 when the handler is installed.
    beep_counter() : previous_(set_system_beep_handler([this] { ++count; })) {}
    // Puts back the handler that was there before, since the one installed here would point to a
    // destroyed object. Counters that overlap must end in the reverse order of their creation for
    // this to restore the right one.
    ~beep_counter() { set_system_beep_handler(previous_); }
    int count = 0;

private:
    std::function<void()> previous_;
};

// The navigator in a window with a second edit to which Tab moves the focus.
class navigator_window {
public:
    // Builds and shows the window, then looks up the arrows. The controls get the window as their
    // parent, so it deletes them and the pointers kept here own nothing.
    navigator_window() {
        auto* layout = new QVBoxLayout(&window);
        navigator = new ucst_long_scroller(&window);
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("other"));
        layout->addWidget(navigator);
        layout->addWidget(other);
        window.show();
        // Key events and focus changes depend on an active window, so construction waits for
        // activation before a test can type. Failing to get it is recorded by EXPECT, because the
        // ASSERT macros cannot be used in a constructor.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The arrows are found by object name. If a name changes, findChild gives null and the
        // pointer stays null, so the tests check both before they click.
        left = navigator->findChild<QToolButton*>(QStringLiteral("pb_left"));
        right = navigator->findChild<QToolButton*>(QStringLiteral("pb_right"));
    }

    // Replaces the text with real key presses: Ctrl+A selects the old text, Delete removes it and
    // the new characters follow one by one. With an empty text no character follows, which leaves
    // the edit empty but changed. Enter or Tab is left to the caller, so the new text is not
    // confirmed yet.
    void retype(const QString& text) {
        QLineEdit* edit = navigator->sle_value;
        edit->setFocus();
        test::settle();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Carries out one step of a case and lets the window settle before returning. A failed ASSERT
    // in here leaves only this method: the test is marked as failed, but the caller goes on with
    // the next action.
    void perform(const action& a) {
        QLineEdit* edit = navigator->sle_value;
        switch (a.what) {
            case action::type_enter:
                retype(a.text);
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            case action::type_tab:
                retype(a.text);
                QTest::keyClick(edit, Qt::Key_Tab);
                break;
            case action::enter:
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            case action::focus_and_tab:
                // The focus comes from a real click here, so the case covers a user who visits the
                // edit and leaves it with the text unchanged. Nothing may be announced then.
                QTest::mouseClick(edit, Qt::LeftButton);
                QTest::keyClick(edit, Qt::Key_Tab);
                break;
            case action::click_hex:
                QTest::mouseClick(navigator->cbx_hex, Qt::LeftButton, {},
                                  navigator->cbx_hex->rect().center());
                break;
            case action::toggle_hex: {
                QAccessibleInterface* told =
                    QAccessible::queryAccessibleInterface(navigator->cbx_hex);
                ASSERT_NE(told, nullptr);
                ASSERT_NE(told->actionInterface(), nullptr);
                // Works the check box without any mouse event, so the display must follow the
                // change of its state and not depend on a click.
                told->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
                break;
            }
            // Both kinds share the code up to the confirming key, which is chosen at the end.
            case action::told_enter:
            case action::told_tab: {
                edit->setFocus();
                test::settle();
                QAccessibleInterface* told = QAccessible::queryAccessibleInterface(edit);
                ASSERT_NE(told, nullptr);
                // Sets the text as assistive software does, without a key press in the edit. The
                // navigator still has to notice the change, or the following Enter or Tab would
                // announce nothing.
                told->setText(QAccessible::Value, a.text);
                QTest::keyClick(edit, a.what == action::told_enter ? Qt::Key_Return : Qt::Key_Tab);
                break;
            }
            case action::left:
                QTest::mouseClick(left, Qt::LeftButton);
                break;
            case action::right:
                QTest::mouseClick(right, Qt::LeftButton);
                break;
            case action::ctrl_left:
                // The modifier travels with the mouse event itself, so no separate press of Ctrl
                // is needed.
                QTest::mouseClick(left, Qt::LeftButton, Qt::ControlModifier);
                break;
            case action::ctrl_right:
                QTest::mouseClick(right, Qt::LeftButton, Qt::ControlModifier);
                break;
            case action::page_up:
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_PageUp);
                break;
            case action::page_down:
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_PageDown);
                break;
            case action::ctrl_page_up:
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_PageUp, Qt::ControlModifier);
                break;
            case action::ctrl_page_down:
                edit->setFocus();
                QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier);
                break;
        }
        // Lets the effects of the action finish before the next one starts or the caller checks
        // the results.
        test::settle();
    }

    // A plain member, so its destruction at the end of a case also deletes the navigator, the
    // second edit and the arrows.
    QWidget window;
    ucst_long_scroller* navigator = nullptr;
    QLineEdit* other = nullptr;
    QToolButton* left = nullptr;
    QToolButton* right = nullptr;
};

using A = action;

// Each case: its name; set_value, value, hex, max, step, answer; the actions;
// then value, text, hex, the announced values and the beeps afterwards.
// clang-format off
const nav_case cases[] = {
    // ---- showing and the check box ----
    {"a new control is empty, hexadecimal, at 0",
     false, 0, true, 0, 512, 1, {}, 0, "", true, {}, 0},
    {"512 shows in hex, the box toggles decimal and back, nothing announced",
     true, 512, true, 0, 512, 1, {{A::click_hex}}, 512, "512", false, {}, 0},
    {"the box clicked twice shows hex again",
     true, 512, true, 0, 512, 1, {{A::click_hex}, {A::click_hex}}, 512, "00000200", true, {}, 0},
    {"the box toggled through its accessible action shows decimal",
     true, 512, true, 0, 512, 1, {{A::toggle_hex}}, 512, "512", false, {}, 0},
    {"the box toggled twice through its accessible action shows hex again",
     true, 512, true, 0, 512, 1, {{A::toggle_hex}, {A::toggle_hex}}, 512, "00000200", true, {}, 0},
    {"above 0xFFFFFFFF the hex text grows past eight digits",
     true, 0x100000000LL, true, 0, 512, 1, {}, 0x100000000LL, "100000000", true, {}, 0},
    {"the largest offset in hex",
     true, int64_max, true, 0, 512, 1, {}, int64_max, "7FFFFFFFFFFFFFFF", true, {}, 0},
    {"the largest offset in decimal",
     true, int64_max, false, 0, 512, 1, {}, int64_max, "9223372036854775807", false, {}, 0},

    // ---- typed in hexadecimal ----
    {"hex 1F0 is padded to eight digits and announced",
     true, 512, true, 0, 512, 1, {{A::type_enter, "1F0"}}, 496, "000001F0", true, {496}, 0},
    {"hex lower case is refused and keeps the value",
     true, 512, true, 0, 512, 1, {{A::type_enter, "1f0"}}, 512, "000001f0", true, {}, 1},
    {"hex emptied edit reads as 0",
     true, 512, true, 0, 512, 1, {{A::type_enter, ""}}, 0, "00000000", true, {0}, 0},
    {"hex reads the leading digits and keeps the rest of the text",
     true, 512, true, 0, 512, 1, {{A::type_enter, "000001F0XYZ"}}, 496, "000001F0XYZ", true, {496}, 0},
    {"hex a leading blank is refused",
     true, 512, true, 0, 512, 1, {{A::type_enter, " 000001F0"}}, 512, " 000001F0", true, {}, 1},
    {"hex a short text with a leading blank is trimmed and padded",
     true, 512, true, 0, 512, 1, {{A::type_enter, " 1F0"}}, 496, "000001F0", true, {496}, 0},
    {"hex eight digits followed by blanks read",
     true, 512, true, 0, 512, 1, {{A::type_enter, "000001F0  "}}, 496, "000001F0  ", true, {496}, 0},
    {"hex FFFFFFFF is a positive offset",
     true, 512, true, 0, 512, 1, {{A::type_enter, "FFFFFFFF"}}, 4294967295LL, "FFFFFFFF", true, {4294967295LL}, 0},
    {"hex nine digits give 4 GiB",
     true, 512, true, 0, 512, 1, {{A::type_enter, "100000000"}}, 0x100000000LL, "100000000", true, {0x100000000LL}, 0},
    {"hex 2^63 - 1 is the largest accepted",
     true, 512, true, 0, 512, 1, {{A::type_enter, "7FFFFFFFFFFFFFFF"}}, int64_max, "7FFFFFFFFFFFFFFF", true, {int64_max}, 0},
    {"hex beyond 2^63 - 1 is refused",
     true, 512, true, 0, 512, 1, {{A::type_enter, "8000000000000000"}}, 512, "8000000000000000", true, {}, 1},
    {"hex digits after a non-digit in the first eight are refused",
     true, 512, true, 0, 512, 1, {{A::type_enter, "1F0XYZ123"}}, 512, "1F0XYZ123", true, {}, 1},

    // ---- typed in decimal ----
    {"decimal 00000200 reads as two hundred",
     true, 512, false, 0, 512, 1, {{A::type_enter, "00000200"}}, 200, "00000200", false, {200}, 0},
    {"decimal eight hex digits switch to hex",
     true, 512, false, 0, 512, 1, {{A::type_enter, "000001F0"}}, 496, "000001F0", true, {496}, 0},
    {"decimal 1F0 is refused",
     true, 512, false, 0, 512, 1, {{A::type_enter, "1F0"}}, 512, "1F0", false, {}, 1},
    {"decimal emptied edit is refused",
     true, 512, false, 0, 512, 1, {{A::type_enter, ""}}, 512, "", false, {}, 1},
    {"decimal blanks and a plus sign around the digits read",
     true, 512, false, 0, 512, 1, {{A::type_enter, " +42 "}}, 42, " +42 ", false, {42}, 0},
    {"decimal a minus sign is refused",
     true, 512, false, 0, 512, 1, {{A::type_enter, "-1"}}, 512, "-1", false, {}, 1},
    {"decimal a fraction is refused",
     true, 512, false, 0, 512, 1, {{A::type_enter, "1.5"}}, 512, "1.5", false, {}, 1},
    {"decimal above 4 GiB reads whole",
     true, 512, false, 0, 512, 1, {{A::type_enter, "4294967296"}}, 4294967296LL, "4294967296", false, {4294967296LL}, 0},
    {"decimal 2^63 - 1 is the largest accepted",
     true, 512, false, 0, 512, 1, {{A::type_enter, "9223372036854775807"}}, int64_max, "9223372036854775807", false, {int64_max}, 0},
    {"decimal beyond 2^63 - 1 is refused",
     true, 512, false, 0, 512, 1, {{A::type_enter, "9223372036854775808"}}, 512, "9223372036854775808", false, {}, 1},

    // ---- the owner refuses a typed value: the previous value and text return ----
    {"hex refused by the owner",
     true, 512, true, 0, 512, -1, {{A::type_enter, "1F0"}}, 512, "00000200", true, {496}, 1},
    {"decimal refused by the owner",
     true, 512, false, 0, 512, -1, {{A::type_enter, "300"}}, 512, "512", false, {300}, 1},
    {"a switch to hex refused by the owner goes back to decimal",
     true, 512, false, 0, 512, -1, {{A::type_enter, "000001F0"}}, 512, "512", false, {496}, 1},
    {"a refused value is not the start of the next step",
     true, 512, true, 0, 512, -1, {{A::type_enter, "1F0"}, {A::right}}, 512, "00000200", true, {496, 1024}, 2},

    // ---- when the edit is read ----
    {"Enter without a change announces nothing",
     true, 512, true, 0, 512, 1, {{A::enter}}, 512, "00000200", true, {}, 0},
    {"leaving the edit after a change reads it",
     true, 512, true, 0, 512, 1, {{A::type_tab, "400"}}, 1024, "00000400", true, {1024}, 0},
    {"leaving the edit without a change announces nothing",
     true, 512, true, 0, 512, 1, {{A::focus_and_tab}}, 512, "00000200", true, {}, 0},
    {"a text set through the accessible interface is read by Enter",
     true, 512, true, 0, 512, 1, {{A::told_enter, "400"}}, 1024, "00000400", true, {1024}, 0},
    {"a text set through the accessible interface is read on leaving the edit",
     true, 512, false, 0, 512, 1, {{A::told_tab, "300"}}, 300, "300", false, {300}, 0},
    {"a text read once is not read again by Enter",
     true, 512, true, 0, 512, 1, {{A::type_enter, "400"}, {A::enter}}, 1024, "00000400", true, {1024}, 0},

    // ---- the left arrow ----
    {"left at 0 beeps twice and announces nothing",
     true, 0, true, 0, 512, 1, {{A::left}}, 0, "00000000", true, {}, 2},
    {"Ctrl+left at 0 beeps once and announces 0",
     true, 0, true, 0, 512, 1, {{A::ctrl_left}}, 0, "00000000", true, {0}, 1},
    {"left at 10 with step 16 beeps",
     true, 10, true, 0, 16, 1, {{A::left}}, 10, "0000000A", true, {}, 1},
    {"left at 16 with step 16 goes to 0",
     true, 16, true, 0, 16, 1, {{A::left}}, 0, "00000000", true, {0}, 0},
    {"left steps back one step",
     true, 0x100000000LL, true, 0, 512, 1, {{A::left}}, 0x100000000LL - 512, "FFFFFE00", true, {0x100000000LL - 512}, 0},
    {"Ctrl+left jumps to 0",
     true, 0x123456789LL, true, 0, 512, 1, {{A::ctrl_left}}, 0, "00000000", true, {0}, 0},
    {"left refused by the owner beeps and stays",
     true, 1024, true, 0, 512, -1, {{A::left}}, 1024, "00000400", true, {512}, 1},

    // ---- the right arrow ----
    {"right steps past 4 GiB",
     true, 4294967290LL, true, 0, 16, 1, {{A::right}}, 4294967306LL, "10000000A", true, {4294967306LL}, 0},
    {"right never passes 2^63 - 1",
     true, int64_max - 10, true, 0, 16, 1, {{A::right}}, int64_max - 10, "7FFFFFFFFFFFFFF5", true, {}, 1},
    {"right beyond the maximum is announced",
     true, 1024, true, 1024, 512, 1, {{A::right}}, 1536, "00000600", true, {1536}, 0},
    {"right shows decimal in decimal mode",
     true, 1024, false, 0, 512, 1, {{A::right}}, 1536, "1536", false, {1536}, 0},
    {"right refused by the owner beeps and stays",
     true, 1024, true, 0, 512, -1, {{A::right}}, 1024, "00000400", true, {1536}, 1},
    {"Ctrl+right jumps to the last step; again it beeps",
     true, 0, true, 5000, 512, 1, {{A::ctrl_right}, {A::ctrl_right}}, 4488, "00001188", true, {4488}, 1},
    {"Ctrl+right with a maximum of one step beeps",
     true, 0, true, 512, 512, 1, {{A::ctrl_right}}, 0, "00000000", true, {}, 1},
    {"Ctrl+right with a maximum below the step beeps",
     true, 0, true, 100, 512, 1, {{A::ctrl_right}}, 0, "00000000", true, {}, 1},
    {"Ctrl+right without a maximum beeps",
     true, 0, true, 0, 512, 1, {{A::ctrl_right}}, 0, "00000000", true, {}, 1},
    {"a negative maximum counts as none",
     true, 0, true, -4096, 16, 1, {{A::ctrl_right}}, 0, "00000000", true, {}, 1},
    {"Ctrl+right past 4 GiB",
     true, 0, true, 0x200000000LL, 16, 1, {{A::ctrl_right}}, 0x200000000LL - 16, "1FFFFFFF0", true, {0x200000000LL - 16}, 0},

    // ---- the Page keys in the edit ----
    {"Page Down steps right",
     true, 512, true, 0, 512, 1, {{A::page_down}}, 1024, "00000400", true, {1024}, 0},
    {"Page Up steps left",
     true, 1024, true, 0, 512, 1, {{A::page_up}}, 512, "00000200", true, {512}, 0},
    {"Ctrl+Page Down jumps to the last step",
     true, 0, true, 4096, 16, 1, {{A::ctrl_page_down}}, 4080, "00000FF0", true, {4080}, 0},
    {"Ctrl+Page Up jumps to 0",
     true, 4096, true, 0, 16, 1, {{A::ctrl_page_up}}, 0, "00000000", true, {0}, 0},
    {"Page Up at 0 beeps twice",
     true, 0, true, 0, 16, 1, {{A::page_up}}, 0, "00000000", true, {}, 2},
};
// clang-format on

TEST(ucst_long_scroller, user_input_table) {
    for (const nav_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each row, so no value, mode or focus carries over from the row before.
        navigator_window w;
        // perform clicks the arrows without a check of its own. A missing arrow ends the whole
        // test here, and the remaining rows do not run.
        ASSERT_NE(w.left, nullptr);
        ASSERT_NE(w.right, nullptr);
        ucst_long_scroller& nav = *w.navigator;
        if (!c.hex)
            nav.cbx_hex->setChecked(false);
        // Skipped for the row that looks at a control as created, whose edit must still be empty
        // and not show 00000000.
        if (c.set_value)
            nav.uf_set_value(c.value);
        nav.uf_set_max_value(c.max);
        nav.uf_set_step(c.step);
        std::vector<int64_t> announced;
        // Installed after the set-up, so the list holds only what the actions cause. It records
        // the value before answering, which is why refused values appear in it too.
        nav.set_modified_handler([&](int64_t v) {
            announced.push_back(v);
            return c.answer;
        });
        // Starts counting only now, so a beep during the set-up would not be mixed with those of
        // the actions.
        beep_counter beeps;
        for (const action& a : c.actions)
            w.perform(a);
        EXPECT_EQ(nav.value(), c.value_after);
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(nav.sle_value->text().toStdString(), c.text_after.toStdString());
        EXPECT_EQ(nav.cbx_hex->isChecked(), c.hex_after);
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(beeps.count, c.beeps);
    }
}

// Presses the arrows through their accessible interface, with no mouse involved. No step is set,
// so the default of 512, or 0x200, applies: 0x400 goes forward to 0x600 and then back to 0x400.
TEST(ucst_long_scroller, the_arrows_have_names_and_step_through_their_accessible_press) {
    navigator_window w;
    ucst_long_scroller& nav = *w.navigator;
    nav.uf_set_value(0x400);
    nav.uf_set_max_value(0x10000);
    std::vector<int64_t> announced;
    nav.set_modified_handler([&](int64_t v) {
        announced.push_back(v);
        return 1;
    });
    struct Case {
        QToolButton* button;
        const char* name;
        int64_t value_after;
    };
    // The order matters, because both presses act on the same navigator: the step back starts from
    // the 0x600 that the step forward left.
    const Case cases[] = {{w.right, "Step forward", 0x600}, {w.left, "Step back", 0x400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(button, nullptr);
        // The arrows need a name that a screen reader can speak, so its exact wording is part of
        // the test.
        EXPECT_EQ(button->text(QAccessible::Name).toStdString(), c.name);
        ASSERT_NE(button->actionInterface(), nullptr);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press is shown for a moment before the click.
        for (int turn = 0; turn < 100 && nav.value() != c.value_after; ++turn)
            QTest::qWait(10);
        // The wait above stops as soon as the value arrives and gives up after 100 turns of 10 ms,
        // about a second. A press without effect is therefore reported here and does not hang the
        // test.
        EXPECT_EQ(nav.value(), c.value_after);
    }
    // Checks that each press was announced exactly once, which the value alone would not show.
    EXPECT_EQ(announced, (std::vector<int64_t>{0x600, 0x400}));
}

// Uses a navigator that is never shown and calls its methods directly, first without an owner and
// then with one.
TEST(ucst_long_scroller, setters_store_and_ue_modified_answers_zero_without_owner) {
    ucst_long_scroller nav;
    EXPECT_EQ(nav.step(), 512);
    EXPECT_TRUE(nav.cbx_hex->isChecked());
    EXPECT_EQ(nav.sle_value->text(), QString());
    // With no handler set there is nobody to ask, and the answer must be 0, which differs from
    // both answers used in the table.
    EXPECT_EQ(nav.ue_modified(5), 0);
    nav.uf_set_max_value(-1);
    // A negative maximum is stored as 0, the value that stands for no maximum.
    EXPECT_EQ(nav.max_value(), 0);
    // Needs more than 32 bits, so it would come back changed if the maximum were stored in a
    // narrower type.
    nav.uf_set_max_value(0x300000000LL);
    EXPECT_EQ(nav.max_value(), 0x300000000LL);
    nav.uf_set_step(16);
    EXPECT_EQ(nav.step(), 16);
    // The edit's "modified" fired by the owner reads the text again.
    std::vector<int64_t> announced;
    nav.set_modified_handler([&](int64_t v) {
        announced.push_back(v);
        return 1;
    });
    nav.uf_set_value(0x1F0);
    // The edit shows 000001F0, the value already held. Called directly, the method announces it
    // all the same, whereas Enter in an unchanged edit announces nothing.
    nav.sle_value_modified();
    EXPECT_EQ(announced, std::vector<int64_t>{0x1F0});
    // Now the handler's own answer comes back. This follows the check of the list because the call
    // reaches the handler as well.
    EXPECT_EQ(nav.ue_modified(7), 1);
}

// Eight digits is a minimum width, not a limit: 496 is filled up with zeros to 000001F0, while
// 0x100000000 takes nine digits and loses none.
TEST(hex_offset_text, formats_at_least_eight_upper_case_digits) {
    struct Case {
        int64_t value;
        QString text;
    };
    const Case cases[] = {
        {0, "00000000"},
        {496, "000001F0"},
        {4294967295LL, "FFFFFFFF"},
        {0x100000000LL, "100000000"},
        {0xABCDEF012LL, "ABCDEF012"},
        {int64_max, "7FFFFFFFFFFFFFFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(hex_offset_text(c.value), c.text);
    }
}

// The reader takes hexadecimal digits from the start of the text up to the first other character
// and ignores what follows. It gives no value when that run is shorter than min_digits or its
// value exceeds 2^63 - 1.
TEST(hex_offset_text, reads_the_leading_run_of_upper_case_digits) {
    struct Case {
        QString text;
        // The shortest run accepted. 1F0 has three digits, so it is refused with 8 and read as 496
        // with 1. An empty run is refused even with 0.
        int min_digits;
        // An empty optional means refused, which keeps a text that cannot be read apart from one
        // that reads as 0.
        std::optional<int64_t> value;
    };
    const Case cases[] = {
        {"000001F0", 8, 496},
        {"000001F0XYZ", 8, 496},
        {"000001F0 ", 8, 496},
        {"100000000", 8, 0x100000000LL},
        {"7FFFFFFFFFFFFFFF", 8, int64_max},
        {"000000007FFFFFFFFFFFFFFF", 8, int64_max},  // leading zeros do not count against the range
        {"8000000000000000", 8, std::nullopt},
        {"FFFFFFFFFFFFFFFFF", 8, std::nullopt},
        {"000001f0", 8, std::nullopt},  // lower case ends the run after five digits
        {" 000001F0", 8, std::nullopt},
        {"1F0", 8, std::nullopt},
        {"1F0", 1, 496},
        {"", 1, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(read_hex_offset(c.text, c.min_digits), c.value);
    }
}

}  // namespace
}  // namespace tarnvik
