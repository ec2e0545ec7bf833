/*
 * Drives the rich-text control as its owner, a user and the Edit menu would: construction and
 * destruction, resizing, focus, keys, mouse, clipboard, undo and batches. The control is a host
 * widget around a text edit, il_hwnd, which exists only between constructor() and destructor();
 * calls made outside that time must answer without it. The fixture puts a control on a window and
 * connects a log to its signals before the edit is made, so tests can compare which events came
 * and in what order. Its helpers clear the log after their own actions, so a test sees what it
 * caused itself.
 */
#include "controls/ucst_ms_rte.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

#include "menus/control_kind.h"
#include "menus/unv_mnu_srv.h"
#include "runtime/events.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

using test::settle;

// Window units from pixels, computed apart from the control: 32/7 horizontal
// and 4 vertical units a pixel at 96 dpi, scaled with the screen.
int16_t x_units(int pixels) {
    // At a screen scale of 1, 300 pixels are 300 * 32 / 7 = 1371.4, rounded to 1371 units. The
    // result is 16 bits wide, which is ample for the sizes used here.
    return static_cast<int16_t>(std::lround(pixels * 32.0 / 7.0 / screen_dpi_scale()));
}
// At a screen scale of 1, 200 pixels are 800 units.
int16_t y_units(int pixels) {
    return static_cast<int16_t>(std::lround(pixels * 4.0 / screen_dpi_scale()));
}

// A control that answers the tab-out question as its owner says and records
// the directions it was asked with.
class tab_rte : public ucst_ms_rte {
public:
    using ucst_ms_rte::ucst_ms_rte;
    // Overrides the control's question whether the owner takes the Tab key. The direction is 1 for
    // Tab and -1 for backtab.
    int32_t rte_tabout(int32_t al_direction) override {
        directions.push_back(al_direction);
        return answer;
    }
    // The answer 1 means the owner has dealt with the key. With 0 the edit handles it, and
    // parentnotify treats 2 like 0.
    int32_t answer = 0;
    std::vector<int32_t> directions;
};

// What the control told its owner, in order.
struct event_log {
    // Signal arguments are written into the string, separated by spaces, so one list comparison
    // checks kind, order and values together.
    QStringList events;

    // The lambdas capture this log and are tied to the control's lifetime only, so the log must
    // outlive the control.
    void watch(ucst_ms_rte& rte) {
        QObject::connect(&rte, &ucst_ms_rte::rte_constructor_pre,
                         [this] { events << QStringLiteral("constructor_pre"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_constructor_post,
                         [this] { events << QStringLiteral("constructor_post"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_destructor,
                         [this] { events << QStringLiteral("destructor"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_getfocus,
                         [this] { events << QStringLiteral("getfocus"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_losefocus,
                         [this] { events << QStringLiteral("losefocus"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_selectionchanged,
                         [this] { events << QStringLiteral("selectionchanged"); });
        QObject::connect(&rte, &ucst_ms_rte::rte_editchanged,
                         [this] { events << QStringLiteral("editchanged"); });
        QObject::connect(
            &rte, &ucst_ms_rte::rte_rbuttondown, [this](uint32_t flags, int16_t x, int16_t y) {
                events << QStringLiteral("rbuttondown %1 %2 %3").arg(flags).arg(x).arg(y);
            });
        QObject::connect(
            &rte, &ucst_ms_rte::rte_resize, [this](uint32_t type, int16_t width, int16_t height) {
                events << QStringLiteral("resize %1 %2 %3").arg(type).arg(width).arg(height);
            });
    }
    // Counts exact matches: "resize" alone does not find "resize 0 1371 800".
    int count(const QString& event) const { return static_cast<int>(events.count(event)); }
    void clear() { events.clear(); }
};

// A window with a rich-text control on it and a line edit to take the focus
// elsewhere. The control is placed and enabled as the views place their
// panes; constructor() is the test's to call.
class rte_window : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<QWidget>();
        window_->resize(600, 400);
        // The window is the parent and so deletes the control; the fixture holds a plain pointer
        // to it.
        rte_ = new tab_rte(window_.get());
        rte_->setGeometry(10, 10, 300, 200);
        // Without a border the edit can be compared with the full host rectangle.
        rte_->border = false;
        rte_->setEnabled(true);
        other_ = new QLineEdit(window_.get());
        other_->setGeometry(10, 300, 100, 24);
        // Connected before constructor() runs, so that the events of the construction are logged
        // too.
        log_.watch(*rte_);
    }

    // Focus changes need an active window, so this waits for activation. A failed assertion in a
    // helper leaves the helper, not the test that called it.
    void show() {
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        settle();
    }

    // Constructs the control, shows the window and gives the edit `text`.
    void open(const QString& text = {}) {
        // The edit has to exist before it can be given text. The log is cleared last, because
        // construction, showing and filling may send events that no test wants to see.
        rte_->constructor();
        ASSERT_NE(rte_->il_hwnd, nullptr);
        show();
        rte_->il_hwnd->setPlainText(text);
        settle();
        log_.clear();
    }

    void focus_edit() {
        // Puts the focus straight into the edit, past the host. The log is emptied afterwards, so
        // a test starts with the focus in place and no events from getting there.
        rte_->il_hwnd->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), rte_->il_hwnd);
        log_.clear();
    }

    // Moves the focus off the control and drops the events of the loss, so that the next one
    // logged belongs to the test.
    void focus_other() {
        other_->setFocus();
        settle();
        ASSERT_EQ(QApplication::focusWidget(), other_);
        log_.clear();
    }

    // An anchor greater than the position makes a backward selection. Setting the cursor can
    // itself be reported, so tests that compare events clear the log after calling this.
    void select(int anchor, int position) {
        QTextCursor cursor = rte_->il_hwnd->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        rte_->il_hwnd->setTextCursor(cursor);
    }

    QString text() const { return rte_->il_hwnd->toPlainText(); }

    // The log outlives the window, whose control reports its destruction.
    event_log log_;
    std::unique_ptr<QWidget> window_;
    // Owned by the window, like the line edit below. Once the window or the control has been
    // deleted this pointer must not be used again.
    tab_rte* rte_ = nullptr;
    QLineEdit* other_ = nullptr;
};

// ---- the host and its lifecycle ----

TEST(ucst_ms_rte, the_class_is_a_disabled_bordered_host_of_its_own_size_without_an_edit) {
    // At a screen scale of 1 the size is 1696 * 7 / 32 = 371 by 708 / 4 = 177 pixels.
    ucst_ms_rte rte;
    // 1696 by 708 window units.
    EXPECT_EQ(rte.size(), QSize(std::lround(1696 * 7.0 / 32.0 * screen_dpi_scale()),
                                std::lround(708 / 4.0 * screen_dpi_scale())));
    EXPECT_FALSE(rte.isEnabled());
    EXPECT_TRUE(rte.border);
    EXPECT_EQ(rte.il_hwnd, nullptr);
    EXPECT_EQ(rte.typeof(), control_kind::rich_text_edit);
    EXPECT_EQ(rte.ue_is_ms_rte(), 1);
    // The same question asked by event name must reach the same method as the direct call.
    EXPECT_EQ(trigger_event(&rte, "ue_is_ms_rte"), 1);
}

TEST_F(rte_window, construction_fires_its_events_around_the_edit_and_reads_the_scroll_bars_late) {
    // The scroll bar flags are read between the two events. One set here still shapes the edit;
    // one set in the second handler does not.
    QObject::connect(rte_, &ucst_ms_rte::rte_constructor_pre, [this] {
        EXPECT_EQ(rte_->il_hwnd, nullptr) << "before the edit exists";
        rte_->vscrollbar = true;
    });
    QObject::connect(rte_, &ucst_ms_rte::rte_constructor_post, [this] {
        EXPECT_NE(rte_->il_hwnd, nullptr);
        rte_->hscrollbar = true;  // too late: the edit is made
    });
    rte_->constructor();
    EXPECT_EQ(log_.events, (QStringList{"constructor_pre", "constructor_post"}));
    QTextEdit* edit = rte_->il_hwnd;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(rte_->il_hthis, rte_);
    EXPECT_EQ(edit->parentWidget(), rte_);
    EXPECT_EQ(edit->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Still off although the second handler set hscrollbar, which shows that the flag is not
    // looked at again.
    EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(edit->lineWrapMode(), QTextEdit::WidgetWidth) << "no horizontal bar: it wraps";
    EXPECT_EQ(edit->frameShape(), QFrame::NoFrame) << "border false";

    // A second constructor makes no second edit.
    rte_->constructor();
    // The first edit stays, together with its content and settings; a second one would lie over it
    // and split the input between the two.
    EXPECT_EQ(rte_->il_hwnd, edit);
    EXPECT_EQ(rte_->findChildren<QTextEdit*>().size(), 1);
}

TEST_F(rte_window, the_scroll_bars_and_the_wrapping_follow_the_flags) {
    struct Case {
        bool hscrollbar, vscrollbar;
        Qt::ScrollBarPolicy horizontal, vertical;
        QTextEdit::LineWrapMode wrap;
    };
    // hscrollbar decides two things, the horizontal bar and the wrapping: a text that can scroll
    // sideways is not wrapped. vscrollbar decides its own bar alone.
    const Case cases[] = {
        {false, false, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOff, QTextEdit::WidgetWidth},
        {true, false, Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOff, QTextEdit::NoWrap},
        {false, true, Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded, QTextEdit::WidgetWidth},
        {true, true, Qt::ScrollBarAsNeeded, Qt::ScrollBarAsNeeded, QTextEdit::NoWrap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hscrollbar << c.vscrollbar);
        // A new control for each case, because constructor() makes the edit once and ignores flags
        // changed later.
        ucst_ms_rte rte(window_.get());
        rte.hscrollbar = c.hscrollbar;
        rte.vscrollbar = c.vscrollbar;
        rte.constructor();
        EXPECT_EQ(rte.il_hwnd->horizontalScrollBarPolicy(), c.horizontal);
        EXPECT_EQ(rte.il_hwnd->verticalScrollBarPolicy(), c.vertical);
        EXPECT_EQ(rte.il_hwnd->lineWrapMode(), c.wrap);
        EXPECT_NE(rte.il_hwnd->frameShape(), QFrame::NoFrame) << "the class's border";
    }
}

TEST_F(rte_window, text_handed_in_before_the_edit_shows_once_it_exists_and_is_no_change) {
    EXPECT_EQ(rte_->pastetext(QStringLiteral("first"), false), 5);
    // 11 characters, the break and 8 more make 20.
    EXPECT_EQ(rte_->pastetext(QStringLiteral("a {\\b} text\nline two"), false), 20)
        << "a second text replaces the first";
    rte_->constructor();
    EXPECT_EQ(rte_->il_hwnd->toPlainText(), QStringLiteral("a {\\b} text\nline two"))
        << "plain text stays plain";
    EXPECT_TRUE(rte_->is_rtf_initial_paste.isEmpty());
    // The log has listened since SetUp, so a fill reported as a change would be in it.
    EXPECT_EQ(log_.count(QStringLiteral("editchanged")), 0);
    EXPECT_EQ(log_.count(QStringLiteral("selectionchanged")), 0);
}

TEST_F(rte_window, the_destructor_event_fires_once_and_leaves_a_control_without_an_edit) {
    open(QStringLiteral("abc"));
    // A QPointer becomes null when its object is destroyed. Checking it right after destructor()
    // shows that the edit goes at once and not on a later turn of the event loop.
    QPointer<QTextEdit> edit = rte_->il_hwnd;
    rte_->destructor();
    EXPECT_EQ(log_.events, QStringList{"destructor"});
    EXPECT_TRUE(edit.isNull()) << "the edit is gone";
    EXPECT_EQ(rte_->il_hwnd, nullptr);
    // Every call now answers as without an edit.
    EXPECT_EQ(rte_->linecount(), 0);
    EXPECT_EQ(rte_->cut(), -1);
    EXPECT_EQ(rte_->selectedtext(), QString());
    rte_->destructor();
    // Deleting a child takes it off its parent's list, so the window does not delete it a second
    // time. The pointer is cleared because nothing valid is left behind it.
    delete rte_;
    rte_ = nullptr;
    EXPECT_EQ(log_.events, QStringList{"destructor"}) << "not again, not when deleted";
}

// The destructor event belongs to the edit. Where none was made, neither an explicit destructor()
// nor the deletion sends it.
TEST(ucst_ms_rte, a_host_that_never_made_its_edit_is_deleted_quietly) {
    auto rte = std::make_unique<ucst_ms_rte>();
    event_log log;
    log.watch(*rte);
    rte->destructor();
    rte.reset();
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(rte_window, the_host_is_deleted_with_its_window_after_the_destructor_event) {
    open(QStringLiteral("abc"));
    focus_edit();
    // The hard case is an edit that still has the focus while its host is being torn down.
    // Counting one event, and not comparing the whole list, leaves room for a focus event on the
    // way.
    window_.reset();  // the window deletes the host, whose edit has the focus
    EXPECT_EQ(log_.count(QStringLiteral("destructor")), 1);
}

TEST_F(rte_window, the_edit_keeps_the_hosts_client_area_and_the_owner_hears_of_each_size) {
    open();
    // The first size is the one the control already has, so Qt sends no resize and the owner hears
    // nothing. For 451 by 37 at a screen scale of 1 the owner gets 2062 and 148.
    const QSize sizes[] = {{300, 200}, {120, 80}, {451, 37}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        log_.clear();
        rte_->resize(size);
        EXPECT_EQ(rte_->il_hwnd->geometry(), QRect(QPoint(0, 0), size));
        const QString expected =
            QStringLiteral("resize 0 %1 %2").arg(x_units(size.width())).arg(y_units(size.height()));
        if (size == QSize(300, 200))
            EXPECT_TRUE(log_.events.isEmpty()) << "the size did not change";
        else
            EXPECT_EQ(log_.events, QStringList{expected});
    }
}

// uf_enable returns whether there was an edit to tell. Enabling or disabling the host reaches the
// edit as its child, and canpaste() follows.
TEST_F(rte_window, the_enabled_state_is_the_hosts_and_the_edit_is_told) {
    EXPECT_FALSE(rte_->uf_enable(true)) << "no edit to tell";
    open();
    EXPECT_TRUE(rte_->uf_enable(true));
    rte_->setEnabled(false);
    EXPECT_FALSE(rte_->il_hwnd->isEnabled());
    EXPECT_FALSE(rte_->canpaste());
    rte_->setEnabled(true);
    EXPECT_TRUE(rte_->il_hwnd->isEnabled());
    EXPECT_TRUE(rte_->canpaste());
}

// ---- notifications ----

TEST_F(rte_window, parentnotify_answers_and_fires_by_code) {
    // From here on parentnotify is called directly with a code and an argument, without real
    // input, so that combinations no key or click produces can be checked as well.
    open();
    struct Case {
        const char* name;
        uint32_t code;
        int32_t argument;
        int32_t tab_answer;
        int32_t result;
        QStringList events;
    };
    // The argument picks the event under code 1091 only: 1794 reports the selection and 768 the
    // text, while the same values under 1093 and 0 do nothing. For 1092 the result is 1 just when
    // the owner answered 1.
    const Case cases[] = {
        {"background colour", 1090, 0, 0, 67108864, {}},
        {"selection changed", 1091, 1794, 0, 0, {"selectionchanged"}},
        {"text changed", 1091, 768, 0, 0, {"editchanged"}},
        {"another edit notification", 1091, 1, 0, 0, {}},
        {"tab, the owner moved the focus", 1092, 1, 1, 1, {}},
        {"backtab, the owner moved the focus", 1092, -1, 1, 1, {}},
        {"tab, the owner answers 2", 1092, 1, 2, 0, {}},
        {"tab, the owner does nothing", 1092, 1, 0, 0, {}},
        {"focus lost", 1094, 0, 0, 0, {"losefocus"}},
        {"code 1093", 1093, 1794, 0, 0, {}},
        {"code 0", 0, 768, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_.clear();
        rte_->directions.clear();
        rte_->answer = c.tab_answer;
        EXPECT_EQ(rte_->parentnotify(c.code, c.argument), c.result);
        EXPECT_EQ(log_.events, c.events);
        // The direction is handed on unchanged and the owner is asked exactly once; the other
        // codes never ask.
        if (c.code == 1092)
            EXPECT_EQ(rte_->directions, std::vector<int32_t>{c.argument});
        else
            EXPECT_TRUE(rte_->directions.empty());
    }
    // Code 1090 answers with the host's backcolor as it is at the time of the call.
    rte_->backcolor = 16777215;
    EXPECT_EQ(rte_->parentnotify(1090, 0), 16777215);
}

TEST_F(rte_window, the_edit_paints_its_background_from_the_hosts_colour) {
    rte_->backcolor = 0x80FFC0;  // red 192, green 255, blue 128
    open();
    // The pane is empty, so its centre pixel is background and not part of a letter.
    const QImage image = rte_->il_hwnd->viewport()->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(192, 255, 128));
    // A plain field is assigned, with no setter to trigger anything, so the new colour has to be
    // picked up when the edit next paints. 255 is red because red is the lowest byte.
    rte_->backcolor = 255;
    const QImage red = rte_->il_hwnd->viewport()->grab().toImage();
    EXPECT_EQ(QColor(red.pixel(red.width() / 2, red.height() / 2)), QColor(255, 0, 0));
}

TEST_F(rte_window, typing_reports_text_and_caret_changes) {
    open(QStringLiteral("xy"));
    focus_edit();
    select(2, 2);
    log_.clear();
    // Each key both inserts a character and moves the caret. The owner must hear of the text and
    // of the move once per key, not twice for the move.
    QTest::keyClicks(rte_->il_hwnd, QStringLiteral("ab"));
    EXPECT_EQ(text(), QStringLiteral("xyab"));
    EXPECT_EQ(log_.count(QStringLiteral("editchanged")), 2);
    EXPECT_EQ(log_.count(QStringLiteral("selectionchanged")), 2) << "one per caret move";

    log_.clear();
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Left);
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Left, Qt::ShiftModifier);
    // Moving the caret and extending the selection are both reported, and neither counts as a text
    // change.
    EXPECT_EQ(log_.events, (QStringList{"selectionchanged", "selectionchanged"}));
}

TEST_F(rte_window, a_move_the_program_made_unreported_does_not_hide_the_next_one) {
    // The caret is reported at 2, moved silently to 3 and then taken back to 2 by the key.
    // Comparing the new place with the last reported one would find no difference and lose the
    // event.
    open(QStringLiteral("abcd"));
    focus_edit();
    select(2, 2);
    // The program moves the caret with the edit's signals blocked, as its
    // fills do; the user's key then takes it back to where it was reported.
    {
        // Blocks the signals of the edit for this scope, so the control is not told of the move.
        const QSignalBlocker quiet(rte_->il_hwnd);
        select(3, 3);
    }
    log_.clear();
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Left);
    EXPECT_EQ(rte_->il_hwnd->textCursor().position(), 2);
    EXPECT_EQ(log_.events, QStringList{"selectionchanged"});

    // So does a batch that ends where the last report was.
    {
        const QSignalBlocker quiet(rte_->il_hwnd);
        select(3, 3);
    }
    log_.clear();
    {
        ucst_ms_rte::edit_batch batch(*rte_);
        rte_->selecttext(1, 2, 0, 0);
    }
    EXPECT_EQ(log_.events, QStringList{"selectionchanged"});
}

// The losefocus event must come when the edit loses the focus, since the edit, not the host, is
// what holds it.
TEST_F(rte_window, the_edits_loss_of_the_focus_reaches_the_owner) {
    open(QStringLiteral("abc"));
    focus_edit();
    other_->setFocus();
    settle();
    EXPECT_EQ(log_.events, QStringList{"losefocus"});
}

TEST_F(rte_window, tab_is_offered_to_the_owner_before_the_edit_takes_it) {
    open(QStringLiteral("ab"));
    struct Case {
        const char* name;
        bool displayonly;
        int32_t answer;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t direction;
        QString text;  // afterwards
        bool edit_keeps_focus;
    };
    // The owner here answers without really moving the focus, so an answer of 1 shows as a key
    // that does nothing. With 0 the edit acts on it: an editable one types the tab, a read-only
    // one passes the focus on. Backtab and Shift+Tab are one question, with direction -1.
    const Case cases[] = {
        {"the owner moves the focus", false, 1, Qt::Key_Tab, Qt::NoModifier, 1, "ab", true},
        {"the owner lets the edit type it", false, 0, Qt::Key_Tab, Qt::NoModifier, 1, "a\tb", true},
        {"backtab to the owner", false, 1, Qt::Key_Backtab, Qt::ShiftModifier, -1, "ab", true},
        {"shift tab to the owner", false, 1, Qt::Key_Tab, Qt::ShiftModifier, -1, "ab", true},
        {"read-only: the focus moves on", true, 0, Qt::Key_Tab, Qt::NoModifier, 1, "ab", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have typed a tab, so the text is put back first.
        rte_->il_hwnd->setPlainText(QStringLiteral("ab"));
        rte_->uf_set_displayonly(c.displayonly);
        focus_edit();
        // The caret between "a" and "b" gives a typed tab its place: "a\tb".
        select(1, 1);
        rte_->directions.clear();
        rte_->answer = c.answer;
        QTest::keyClick(rte_->il_hwnd, c.key, c.modifiers);
        settle();
        EXPECT_EQ(rte_->directions, std::vector<int32_t>{c.direction});
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(QApplication::focusWidget() == rte_->il_hwnd, c.edit_keeps_focus);
    }
}

// ---- focus and the right button ----

TEST_F(rte_window, the_host_hands_the_focus_to_the_edit_then_tells_the_owner) {
    open(QStringLiteral("abc"));
    focus_other();
    // The host passes the focus on to its edit, and the owner hears of it once, although two
    // widgets were involved.
    rte_->setFocus();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rte_->il_hwnd);
    EXPECT_EQ(log_.events, QStringList{"getfocus"});
    // Tabbing into the control is the control getting the focus.
    focus_other();
    // The line edit was created after the control, so Tab wraps round from it to the control.
    QTest::keyClick(other_, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rte_->il_hwnd);
    EXPECT_EQ(log_.events, QStringList{"getfocus"});
}

TEST_F(rte_window, the_right_button_focuses_first_and_then_reports_flags_and_place) {
    open(QStringLiteral("abc"));
    QWidget* viewport = rte_->il_hwnd->viewport();
    const QPoint at(40, 12);
    // The click lands on the viewport, but the owner is given coordinates relative to the host, so
    // the expected place is mapped first.
    const QPoint on_host = viewport->mapTo(rte_, at);
    const QString press = QStringLiteral("rbuttondown %1 %2 %3");
    struct Case {
        const char* name;
        bool focused;
        Qt::KeyboardModifiers modifiers;
        QStringList events;
    };
    // The flags add up: 2 for the right button, 4 for Shift and 8 for Control, so both keys held
    // give 14. When the focus comes from elsewhere, getfocus must precede the button event, so
    // that the owner handles the click with the focus already in place.
    const Case cases[] = {
        {"from elsewhere",
         false,
         Qt::NoModifier,
         {"getfocus", press.arg(2).arg(x_units(on_host.x())).arg(y_units(on_host.y()))}},
        {"already focused",
         true,
         Qt::NoModifier,
         {press.arg(2).arg(x_units(on_host.x())).arg(y_units(on_host.y()))}},
        {"with shift and control",
         true,
         Qt::ShiftModifier | Qt::ControlModifier,
         {press.arg(2 + 4 + 8).arg(x_units(on_host.x())).arg(y_units(on_host.y()))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.focused)
            focus_edit();
        else
            focus_other();
        QTest::mouseClick(viewport, Qt::RightButton, c.modifiers, at);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), rte_->il_hwnd);
        EXPECT_EQ(log_.events, c.events);
    }
    // A left click puts the focus in the edit, and the caret where it
    // points, without the host's event.
    focus_other();
    // Unlike the right button, a left click goes to the edit directly. The host never receives the
    // focus itself and so sends no getfocus.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rte_->il_hwnd);
    EXPECT_EQ(log_.events, QStringList{"selectionchanged"});
}

TEST_F(rte_window, the_right_button_on_a_host_without_an_edit_focuses_it_first) {
    // The window is shown without calling constructor(), so the host has no edit and must take
    // both the focus and the click itself. At a screen scale of 1 the place is 137 and 160.
    show();
    focus_other();
    QTest::mouseClick(rte_, Qt::RightButton, Qt::NoModifier, QPoint(30, 40));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rte_);
    EXPECT_EQ(
        log_.events,
        (QStringList{"getfocus",
                     QStringLiteral("rbuttondown 2 %1 %2").arg(x_units(30)).arg(y_units(40))}));
}

// ---- tab, clipboard, undo and edit state ----

TEST_F(rte_window, insert_tab_types_a_tab_over_the_selection) {
    ucst_ms_rte without;
    // Must return quietly, since there is no edit to receive the key.
    without.ue_insert_tab();  // nothing to type into
    open(QStringLiteral("abcd"));
    // "bc" is replaced by one tab, which puts the caret at 2 and counts as a single text change.
    select(1, 3);
    rte_->ue_insert_tab();
    EXPECT_EQ(text(), QStringLiteral("a\td"));
    EXPECT_EQ(rte_->il_hwnd->textCursor().position(), 2);
    EXPECT_EQ(log_.count(QStringLiteral("editchanged")), 1);
    // The tab is inserted as typing would be, so a read-only edit refuses it.
    rte_->uf_set_displayonly(true);
    rte_->ue_insert_tab();
    EXPECT_EQ(text(), QStringLiteral("a\td")) << "typing changes nothing in a read-only pane";
}

TEST_F(rte_window, the_clipboard_verbs_return_what_they_moved) {
    open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case {
        const char* name;
        // A pointer to member function, so that one table can run all four verbs through the same
        // steps.
        int32_t (ucst_ms_rte::*verb)();
        int anchor, position;
        QString clipboard_before;
        int32_t result;
        QString text, clipboard_after;
    };
    // Results count positions, with a line break as one: 3 to 6 is "de" and the break. A verb with
    // nothing selected returns 0 and leaves the clipboard alone, and clear never touches it.
    // Copying from 4 back to 1 gives the same as copying forwards.
    const Case cases[] = {
        {"cut a selection", &ucst_ms_rte::cut, 1, 4, "clip", 3, "ae\nfg", "bcd"},
        {"cut over a line break", &ucst_ms_rte::cut, 3, 6, "clip", 3, "abcfg", "de\n"},
        {"cut nothing", &ucst_ms_rte::cut, 2, 2, "clip", 0, "abcde\nfg", "clip"},
        {"copy a selection", &ucst_ms_rte::copy, 4, 1, "clip", 3, "abcde\nfg", "bcd"},
        {"copy nothing", &ucst_ms_rte::copy, 2, 2, "clip", 0, "abcde\nfg", "clip"},
        {"clear a selection", &ucst_ms_rte::clear, 0, 2, "clip", 2, "cde\nfg", "clip"},
        {"clear nothing", &ucst_ms_rte::clear, 5, 5, "clip", 0, "abcde\nfg", "clip"},
        {"paste at the caret", &ucst_ms_rte::paste, 2, 2, "XY", 2, "abXYcde\nfg", "XY"},
        {"paste over a selection", &ucst_ms_rte::paste, 1, 5, "X\nY", 3, "aX\nY\nfg", "X\nY"},
        {"paste an empty clipboard", &ucst_ms_rte::paste, 2, 2, "", 0, "abcde\nfg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rte_->il_hwnd->setPlainText(QStringLiteral("abcde\nfg"));
        select(c.anchor, c.position);
        clipboard->setText(c.clipboard_before);
        EXPECT_EQ((rte_->*c.verb)(), c.result);
        EXPECT_EQ(text(), c.text);
        EXPECT_EQ(clipboard->text(), c.clipboard_after);
    }

    // A picture on the clipboard is nothing to paste.
    rte_->il_hwnd->setPlainText(QStringLiteral("abc"));
    // The clipboard takes ownership of the data in setMimeData, so nothing here deletes it.
    auto* picture = new QMimeData;
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setImageData(image);
    clipboard->setMimeData(picture);
    // A clipboard without text gives 0, as an empty one does. The result -1 is kept for a control
    // that cannot paste.
    EXPECT_EQ(rte_->paste(), 0);
    EXPECT_EQ(text(), QStringLiteral("abc"));
}

TEST_F(rte_window, the_clipboard_verbs_fail_where_they_cannot_act) {
    ucst_ms_rte without;
    // -1 means that the control cannot act, here for want of an edit, and differs from 0, which
    // means there was nothing to move.
    EXPECT_EQ(without.cut(), -1);
    EXPECT_EQ(without.copy(), -1);
    EXPECT_EQ(without.paste(), -1);
    EXPECT_EQ(without.clear(), -1);
    EXPECT_EQ(without.undo(), -1);
    EXPECT_FALSE(without.canundo());

    open(QStringLiteral("abcd"));
    rte_->uf_set_displayonly(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    // There is a selection and there is text on the clipboard, so the failures below come from the
    // read-only state and not from a lack of material.
    select(0, 2);
    EXPECT_EQ(rte_->cut(), -1);
    EXPECT_EQ(rte_->clear(), -1);
    EXPECT_EQ(rte_->paste(), -1);
    EXPECT_EQ(text(), QStringLiteral("abcd"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("clip"));
    EXPECT_EQ(rte_->copy(), 2) << "a read-only text can still be copied";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
}

TEST_F(rte_window, typing_can_be_undone_once) {
    open();
    EXPECT_FALSE(rte_->canundo()) << "a new, empty edit";
    EXPECT_EQ(rte_->undo(), -1);
    focus_edit();
    // Qt joins characters typed one after another into a single undo step, so one undo() removes
    // all three and leaves nothing further to undo.
    QTest::keyClicks(rte_->il_hwnd, QStringLiteral("abc"));
    EXPECT_TRUE(rte_->canundo());
    EXPECT_EQ(rte_->undo(), 1);
    EXPECT_EQ(text(), QString());
    EXPECT_FALSE(rte_->canundo());
    EXPECT_EQ(rte_->undo(), -1);
}

TEST_F(rte_window, paste_is_allowed_in_an_enabled_editable_control_whatever_the_clipboard_holds) {
    ucst_ms_rte disabled;
    EXPECT_FALSE(disabled.canpaste()) << "the class's enabled false";
    open();
    // canpaste() looks at the control's state alone, so an empty clipboard does not turn it off;
    // paste() would then simply return 0.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(rte_->canpaste());
    rte_->uf_set_displayonly(true);
    EXPECT_FALSE(rte_->canpaste());
}

TEST_F(rte_window, a_display_only_edit_keeps_a_keyboard_caret_and_selection_and_takes_no_typing) {
    ucst_ms_rte without;
    without.uf_set_displayonly(true);
    EXPECT_FALSE(without.uf_get_displayonly()) << "nothing to make read-only";

    open(QStringLiteral("abcd"));
    // set_displayonly and displayonly work on the same state as the uf_ pair, which the checks
    // below read through both.
    rte_->set_displayonly(true);
    EXPECT_TRUE(rte_->uf_get_displayonly());
    EXPECT_TRUE(rte_->displayonly());
    focus_edit();
    select(0, 0);
    QTest::keyClicks(rte_->il_hwnd, QStringLiteral("xy"));
    EXPECT_EQ(text(), QStringLiteral("abcd"));
    // The first key moves the caret to 1 and the two with Shift extend the selection to 3, which
    // selects "bc". This needs a caret that still obeys the keyboard in a read-only edit.
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Right);
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(rte_->il_hwnd, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(rte_->selectedtext(), QStringLiteral("bc"));

    rte_->uf_set_displayonly(false);
    EXPECT_FALSE(rte_->uf_get_displayonly());
    select(4, 4);
    QTest::keyClicks(rte_->il_hwnd, QStringLiteral("e"));
    EXPECT_EQ(text(), QStringLiteral("abcde"));
}

TEST_F(rte_window, the_modified_flag_is_the_documents) {
    ucst_ms_rte without;
    EXPECT_FALSE(without.uf_get_modified());
    open(QStringLiteral("abc"));
    // Set explicitly, so that the typed character is what turns the flag on.
    rte_->uf_set_modified(false);
    EXPECT_FALSE(rte_->uf_get_modified());
    focus_edit();
    QTest::keyClicks(rte_->il_hwnd, QStringLiteral("x"));
    EXPECT_TRUE(rte_->uf_get_modified());
    EXPECT_TRUE(rte_->modified());
    // modified and set_modified share the document's flag with the uf_ pair, so a change made
    // through one is seen through the other.
    rte_->set_modified(false);
    EXPECT_FALSE(rte_->uf_get_modified());
    rte_->uf_set_modified(true);
    EXPECT_TRUE(rte_->modified());
}

// ---- batches ----

TEST_F(rte_window, a_batch_holds_the_notifications_and_reports_one_selection_move_at_its_end) {
    // Three lines, so that the loop below can move the selection and colour text several times
    // within one batch.
    open(QStringLiteral("abcd\nefgh\nij"));
    select(0, 0);
    log_.clear();
    {
        ucst_ms_rte::edit_batch batch(*rte_);
        for (int i = 1; i <= 3; ++i) {
            rte_->selecttext(i, 0, i, 1);
            rte_->setbackcolor(255, true);
        }
        {
            // Closing the inner batch must neither send a report nor turn updates back on while
            // the outer one is open; the checks further down would show it.
            ucst_ms_rte::edit_batch inner(*rte_);
            rte_->selecttext(1, 1, 1, 2);
        }
        // The cursor has "b", position 1 to 2, selected. "X" replaces it and "Y" follows, which
        // gives "aXYcd".
        QTextCursor cursor = rte_->il_hwnd->textCursor();
        cursor.insertText(QStringLiteral("X"));
        cursor.insertText(QStringLiteral("Y"));
        EXPECT_TRUE(log_.events.isEmpty()) << "nothing while the batch is open";
        EXPECT_FALSE(rte_->il_hwnd->updatesEnabled()) << "one repaint, at the end";
    }
    EXPECT_TRUE(rte_->il_hwnd->updatesEnabled());
    // One report for the whole batch, because the selection ended elsewhere than it began. The
    // text changes made inside are not reported afterwards.
    EXPECT_EQ(log_.events, QStringList{"selectionchanged"});
    EXPECT_EQ(text(), QStringLiteral("aXYcd\nefgh\nij"));
    // The batch's changes are one step.
    EXPECT_EQ(rte_->undo(), 1);
    EXPECT_EQ(text(), QStringLiteral("abcd\nefgh\nij"));

    // A batch that leaves the selection where it was reports nothing.
    select(1, 2);
    log_.clear();
    {
        ucst_ms_rte::edit_batch batch(*rte_);
        rte_->selecttext(3, 0, 3, 2);
        rte_->selecttext(1, 1, 1, 2);
    }
    EXPECT_TRUE(log_.events.isEmpty());

    // The edit may go while a batch is open.
    {
        // The end of the batch has to find out for itself that the edit has gone. It then sends
        // nothing, although the selection had been moved.
        ucst_ms_rte::edit_batch batch(*rte_);
        rte_->selecttext(2, 0, 2, 1);
        rte_->destructor();
    }
    EXPECT_EQ(log_.events, QStringList{"destructor"});

    // Without an edit a batch does nothing.
    ucst_ms_rte without;
    { ucst_ms_rte::edit_batch batch(without); }
}

// ---- the Edit menu's routing ----

TEST_F(rte_window, the_edit_menu_routes_to_the_control_whose_edit_has_the_focus) {
    open(QStringLiteral("rich text"));
    focus_edit();
    // The focus is in the inner edit, while the menu must work with the control around it;
    // logical_control leads from the one to the other.
    QWidget* control = logical_control(QApplication::focusWidget());
    EXPECT_EQ(control, rte_);
    EXPECT_EQ(type_of(control), control_kind::rich_text_edit);

    unv_mnu_srv srv;
    menu_item bar(QStringLiteral("m_frame"), menu_item::kind::bar, nullptr);
    const QStringList names = {"m_cut",  "m_copy", "m_paste",    "m_clear",
                               "m_undo", "m_redo", "m_selectall"};
    std::vector<menu_item*> items;
    for (const QString& name : names)
        items.push_back(new menu_item(name, menu_item::kind::item, &bar));
    // Lists the enabled items in menu order without their "m_" prefix, so that one string
    // comparison covers all seven.
    const auto enabled = [&] {
        QStringList on;
        for (menu_item* item : items)
            if (item->enabled())
                on << item->name().mid(2);
        return on.join(u' ');
    };
    // The items keep their state until the next call, so this has to run after a change of
    // selection, text or read-only state and before enabled() is read.
    const auto refresh = [&] {
        srv.uf_change_edit_for_control(rte_->il_hwnd, items[0], items[1], items[2], items[3],
                                       items[4], items[5], items[6]);
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    select(0, 4);
    refresh();
    // Undo is missing because the text came from setPlainText, which leaves no undo step.
    EXPECT_EQ(enabled(), QStringLiteral("cut copy paste clear"));

    // The command returns the result of the control's verb, here the 4 characters of "rich".
    EXPECT_EQ(srv.uf_do_edit_command(QStringLiteral("cut")), 4);
    EXPECT_EQ(text(), QStringLiteral(" text"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("rich"));
    EXPECT_EQ(srv.uf_do_edit_command(QStringLiteral("paste")), 4);
    // Takes back the paste alone. The cut before it is a step of its own, which is why undo is
    // still offered afterwards, while cut, copy and clear are not, as nothing is selected.
    EXPECT_EQ(srv.uf_do_edit_command(QStringLiteral("undo")), 1);
    EXPECT_EQ(text(), QStringLiteral(" text"));
    refresh();
    EXPECT_EQ(enabled(), QStringLiteral("paste undo"));

    rte_->uf_set_displayonly(true);
    // Selects "text". In a read-only control that allows copy but not cut, clear or paste, and the
    // undo step from before remains on offer.
    select(1, 5);
    refresh();
    EXPECT_EQ(enabled(), QStringLiteral("copy undo"));
    EXPECT_EQ(srv.uf_do_edit_command(QStringLiteral("copy")), 4);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("text"));
}

}  // namespace
}  // namespace tarnvik
