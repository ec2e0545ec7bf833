/*
 * Checks how messages, notifications, keys, focus and menu requests pass between u_scilexer and
 * the Scintilla component. The tests prepare the document or caret through the editor's own calls
 * and direct Scintilla messages, drive one path, and read the outcome back from the text, the
 * component's state or signal spies. Some notifications are handed straight to wm_notify and
 * checked as soon as it returns; others come from real key presses, where settle() lets the event
 * loop turn before late signals are counted. The context menu test builds its own window, since it
 * needs a subclass that records the calls it receives.
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include "editor/u_scilexer.h"
#include "u_scilexer_harness.h"

namespace tarnvik {

namespace {

using Sci = QsciScintillaBase;

class u_scilexer_channel : public test::u_scilexer_harness {};

// Records what the owner's extension of rbuttondown receives.
class recording_scilexer : public u_scilexer {
public:
    using u_scilexer::u_scilexer;
    // Records first and then hands the call on, so the base's handling still runs and its answer
    // is returned; the menu test counts both the recorded calls and the signals.
    int32_t rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos) override {
        calls.push_back({flags, xpos, ypos});
        return u_scilexer::rbuttondown(flags, xpos, ypos);
    }
    struct call {
        uint32_t flags;
        int16_t x, y;
    };
    // In order of arrival, so back() is the call of the latest event.
    std::vector<call> calls;
};

}  // namespace

TEST_F(u_scilexer_channel, starts_with_tab_width_three_and_the_margin_colour_in_utf8) {
    EXPECT_EQ(editor_->of_gettabwidth(), 3);
    // red 185, green 210, blue 248 as red + 256 green + 65536 blue
    EXPECT_EQ(send(Sci::SCI_STYLEGETBACK, u_scilexer::style_linenumber),
              185 + 256 * 210 + 65536 * 248);
    // 65001 is Scintilla's UTF-8 code page, under which positions count bytes, not characters.
    EXPECT_EQ(send(Sci::SCI_GETCODEPAGE), 65001);
    EXPECT_FALSE(editor_->ib_usepopup);
    // A width other than the initial 3, so that a setter without effect would show.
    editor_->of_settabwidth(8);
    EXPECT_EQ(editor_->of_gettabwidth(), 8);
}

TEST_F(u_scilexer_channel, passes_numbers_and_texts_unchanged) {
    editor_->of_settext(QStringLiteral("ab"));
    // The caret goes between the two letters: an insertion at the caret gives "aXb", while one at
    // the start or the end would give another text.
    send(Sci::SCI_GOTOPOS, 1);
    // -1 as a position stands for the caret
    QString text = QStringLiteral("X");
    editor_->of_sendeditor(Sci::SCI_INSERTTEXT, -1, text);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("aXb"));

    // A by-reference text of n blanks is a buffer the window fills.
    send(Sci::SCI_SETSEL, 0, 3);
    // The blanks set the room: three for the three bytes selected, all of which must be
    // overwritten.
    QString buffer(3, QLatin1Char(' '));
    editor_->of_sendeditor(Sci::SCI_GETSELTEXT, 0, buffer);
    EXPECT_EQ(buffer, QStringLiteral("aXb"));

    // The two-text form: a property set and read back by name.
    QString value = QStringLiteral("1");
    editor_->of_sendeditor(Sci::SCI_SETPROPERTY, QStringLiteral("fold"), value);
    // One blank more than needed, and more: four for a value of one character, so the text must
    // also come back cut to the length of the answer, 1.
    QString read(4, QLatin1Char(' '));
    EXPECT_EQ(editor_->of_sendeditor(Sci::SCI_GETPROPERTY, QStringLiteral("fold"), read), 1);
    EXPECT_EQ(read, QStringLiteral("1"));

    // An empty by-reference text is a buffer of one zero byte of its own,
    // which the window may write its zero into.
    send(Sci::SCI_SETEMPTYSELECTION, 1);
    QString nothing;
    EXPECT_EQ(editor_->of_sendeditor(Sci::SCI_GETSELTEXT, 0, nothing), 0);
    EXPECT_EQ(nothing, QString());
    // Selects all of "aXb", so that replacing the selection with an empty text leaves the document
    // empty.
    send(Sci::SCI_SETSEL, 0, 3);

    // An empty text is a single zero byte; the answer comes back as it is.
    QString empty;
    EXPECT_EQ(editor_->of_sendeditor(Sci::SCI_REPLACESEL, 0, empty), 0);
    EXPECT_EQ(editor_->of_gettext(), QString());
}

TEST_F(u_scilexer_channel, raises_the_event_of_each_handled_notification_code) {
    // The expected number of signals for one code: `saved` counts savepoint_changed(true), `left`
    // counts savepoint_changed(false), `updated` counts updated_ui.
    struct Case {
        int32_t code;
        int saved, left, updated;
    };
    const Case cases[] = {
        {2002, 1, 0, 0},  // save point reached
        {2003, 0, 1, 0},  // save point left
        {2007, 0, 0, 1},  // caret or display changed
        {2008, 0, 0, 0},  // a modification: not handled
        {2000, 0, 0, 0},  // style needed: not handled
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // New spies in each pass start from zero, so a signal of an earlier code cannot be counted
        // for this one.
        QSignalSpy savepoint(editor_, &u_scilexer::savepoint_changed);
        QSignalSpy updated(editor_, &u_scilexer::updated_ui);
        scnotification record;
        record.code = c.code;
        EXPECT_EQ(editor_->wm_notify(0, &record), 0);
        int saved = 0, left = 0;
        for (const auto& args : savepoint)
            (args.at(0).toBool() ? saved : left)++;
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(updated.size(), c.updated);
    }
    // A missing record is answered with 0 like the others.
    EXPECT_EQ(editor_->wm_notify(0, nullptr), 0);
}

TEST_F(u_scilexer_channel, reports_save_points_and_edits_of_the_component) {
    editor_->of_settext(QStringLiteral("abc"));
    // Puts the save point at "abc" before the spies exist, so the signals of loading the text are
    // not counted and the key press is what leaves the save point.
    editor_->of_setnotmodified();
    QSignalSpy savepoint(editor_, &u_scilexer::savepoint_changed);
    QSignalSpy edited(editor_, &u_scilexer::text_edited);
    QSignalSpy updated(editor_, &u_scilexer::updated_ui);
    QTest::keyClick(editor_, Qt::Key_X);
    ASSERT_EQ(savepoint.size(), 1);
    EXPECT_FALSE(savepoint.at(0).at(0).toBool());
    EXPECT_GE(edited.size(), 1);
    // Scintilla reports a display update when it paints or idles, not within the key press, so the
    // event loop must turn before this count.
    settle();
    EXPECT_GE(updated.size(), 1);
    // The undo brings the document back to the state of the save point, which is reported as a
    // second signal, now with true.
    editor_->of_undo();
    ASSERT_EQ(savepoint.size(), 2);
    EXPECT_TRUE(savepoint.at(1).at(0).toBool());
}

TEST_F(u_scilexer_channel, a_click_in_the_fold_margin_folds_and_unfolds_the_header) {
    editor_->of_settext(QStringLiteral("if a then\n  b\n  c\nend if\n"));
    // Fold levels by hand: line 0 a header, lines 1 and 2 inside it.
    constexpr long base = 0x400;
    send(Sci::SCI_SETFOLDLEVEL, 0, base | Sci::SC_FOLDLEVELHEADERFLAG);
    send(Sci::SCI_SETFOLDLEVEL, 1, base + 1);
    send(Sci::SCI_SETFOLDLEVEL, 2, base + 1);
    send(Sci::SCI_SETFOLDLEVEL, 3, base);
    const long line0 = send(Sci::SCI_POSITIONFROMLINE, 0);
    const long inside = send(Sci::SCI_POSITIONFROMLINE, 0) + 3;  // any position of the line

    // Clicks in margins 0 and 1 must leave the header open, although the position lies in its
    // line.
    for (const int32_t margin : {0, 1}) {
        SCOPED_TRACE(margin);
        scnotification record;
        record.code = 2010;
        record.position = static_cast<int32_t>(inside);
        record.margin = margin;
        EXPECT_EQ(editor_->wm_notify(0, &record), 0);
        EXPECT_EQ(send(Sci::SCI_GETFOLDEXPANDED, 0), 1);
        EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, 1), 1);
    }
    scnotification record;
    // 2010 is Scintilla's margin click. With margin 2 the same kind of record folds the header.
    record.code = 2010;
    record.position = static_cast<int32_t>(line0);
    record.margin = 2;
    editor_->wm_notify(0, &record);
    EXPECT_EQ(send(Sci::SCI_GETFOLDEXPANDED, 0), 0);
    EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, 1), 0);
    EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, 3), 1);
    // The same record again: the click toggles, so a second one opens the header and shows its
    // lines.
    editor_->wm_notify(0, &record);
    EXPECT_EQ(send(Sci::SCI_GETFOLDEXPANDED, 0), 1);
    EXPECT_EQ(send(Sci::SCI_GETLINEVISIBLE, 1), 1);
}

TEST_F(u_scilexer_channel, tab_without_a_selection_inserts_one_tab_and_keeps_the_focus) {
    editor_->of_settext(QStringLiteral("ab"));
    send(Sci::SCI_GOTOPOS, 1);
    // Without the focus at the start, the checks below could not tell that Tab kept it; Qt by
    // default uses Tab to move the focus to the next widget.
    ASSERT_TRUE(editor_->hasFocus());
    QTest::keyClick(editor_, Qt::Key_Tab);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("a\tb"));
    // The caret moves from 1 to 2, behind the one byte of the tab, and the anchor goes with it, so
    // nothing is left selected.
    EXPECT_EQ(caret(), 2);
    EXPECT_EQ(anchor(), 2);
    EXPECT_TRUE(editor_->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), editor_);
}

TEST_F(u_scilexer_channel, shift_tab_without_a_selection_steps_back_to_the_previous_tab_stop) {
    // Two TABs of width 3: the caret behind them stands at column 6 and steps
    // back to the stop at column 3, behind the first TAB; nothing is typed.
    for (const auto key : {Qt::Key_Backtab, Qt::Key_Tab}) {
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both must act alike.
        SCOPED_TRACE(key);
        editor_->of_settext(QStringLiteral("\t\tx"));
        send(Sci::SCI_GOTOPOS, 2);
        QTest::keyClick(editor_, key, Qt::ShiftModifier);
        EXPECT_EQ(editor_->of_gettext(), QStringLiteral("\t\tx"));
        // Positions count bytes, and a tab is one byte: column 6 is position 2, column 3 is
        // position 1.
        EXPECT_EQ(caret(), 1);
        EXPECT_EQ(anchor(), 1);
        EXPECT_EQ(QApplication::focusWidget(), editor_);
    }
}

TEST_F(u_scilexer_channel, tab_with_a_selection_indents_and_shift_tab_unindents_its_lines) {
    struct Case {
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    const Case cases[] = {
        {Qt::NoModifier, QStringLiteral("\t\tone\n\t\ttwo\nthree\n")},
        {Qt::ShiftModifier, QStringLiteral("one\ntwo\nthree\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        editor_->of_settext(QStringLiteral("\tone\n\ttwo\nthree\n"));
        // The first line takes bytes 0 to 4, so position 8 lies before the last letter of "two".
        // The selection touches the first two lines, and "three" must stay as it is in both cases.
        send(Sci::SCI_SETSEL, 1, 8);  // from "one" into "two"
        QTest::keyClick(editor_, Qt::Key_Tab, c.modifiers);
        EXPECT_EQ(editor_->of_gettext(), c.expected);
        // The selection must outlast the key, so that a further Tab indents the lines again
        // instead of replacing them.
        EXPECT_GT(editor_->of_getselectedlength(), 0);
        EXPECT_EQ(QApplication::focusWidget(), editor_);
    }
}

TEST_F(u_scilexer_channel, losing_the_focus_by_a_click_changes_nothing) {
    editor_->of_settext(QStringLiteral("ab"));
    send(Sci::SCI_GOTOPOS, 1);
    other_->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), other_);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("ab"));
    // Called directly too, while the other widget holds the focus: it must neither alter the text
    // nor take the focus back.
    EXPECT_EQ(editor_->losefocus(), 0);
    EXPECT_EQ(editor_->of_gettext(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), other_);

    // The editor is without the focus here, so setFocus is a real change and must be reported
    // once.
    QSignalSpy gained(editor_, &u_scilexer::focus_gained);
    editor_->setFocus(Qt::MouseFocusReason);
    settle();
    EXPECT_EQ(gained.size(), 1);
}

TEST_F(u_scilexer_channel, a_hidden_editor_hands_the_focus_on) {
    ASSERT_EQ(QApplication::focusWidget(), editor_);
    // Qt moves the focus on from a widget that is hidden; the editor must not hold on to it.
    editor_->hide();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), other_);
}

TEST_F(u_scilexer_channel, marks_only_the_tab_character_as_handled) {
    struct Case {
        QChar key;
        int32_t result;
    };
    const Case cases[] = {{QChar(u'\t'), 1}, {QChar(u'a'), 0}, {QChar(u' '), 0}, {QChar(), 0}};
    for (const auto& c : cases) {
        // Traced as a number, since a tab or the null character would not be readable in the
        // output.
        SCOPED_TRACE(static_cast<int>(c.key.unicode()));
        EXPECT_EQ(editor_->wm_char(c.key), c.result);
    }
}

TEST(u_scilexer_context_menu, opens_the_owners_menu_by_mouse_and_by_the_menu_key) {
    QWidget host;
    // The host owns the editor and deletes it at the end of the test.
    auto* editor = new recording_scilexer(&host);
    editor->resize(500, 300);
    host.resize(500, 300);
    host.show();
    editor->of_settext(QStringLiteral("hello world\nsecond line"));
    QSignalSpy requested(editor, &u_scilexer::context_menu_requested);

    // A right click reaches the control through its viewport.
    const QPoint inside(40, 30);
    QWidget* viewport = editor->viewport();
    QContextMenuEvent by_mouse(QContextMenuEvent::Mouse, inside, viewport->mapToGlobal(inside),
                               Qt::NoModifier);
    QApplication::sendEvent(viewport, &by_mouse);
    // The event carries viewport coordinates, while the call and the signal are expected in the
    // editor's own, so the point is mapped before comparing.
    const QPoint expected = viewport->mapTo(editor, inside);
    ASSERT_EQ(editor->calls.size(), 1U);
    EXPECT_EQ(editor->calls[0].x, expected.x());
    EXPECT_EQ(editor->calls[0].y, expected.y());
    EXPECT_NE(editor->calls[0].flags & 0x2U, 0U);  // the right button
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toPoint(), expected);
    // the component's own menu stays closed
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    // From the keyboard the menu opens at the caret: further right with the
    // caret further along the line, lower on the second line.
    const auto by_key_at = [&](long position) {
        editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
        // The event's own point is a fixed (0, 0), so any difference between the three results
        // must come from the caret.
        QContextMenuEvent by_key(QContextMenuEvent::Keyboard, QPoint(0, 0),
                                 editor->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(editor, &by_key);
        return QPoint(editor->calls.back().x, editor->calls.back().y);
    };
    const QPoint at_start = by_key_at(0);
    // "hello world" has 11 bytes: position 11 is the end of the first line, and 12, behind the
    // line feed, is the start of the second.
    const QPoint at_end_of_line = by_key_at(11);
    const QPoint on_second_line = by_key_at(12);
    EXPECT_GT(at_end_of_line.x(), at_start.x());
    EXPECT_EQ(at_end_of_line.y(), at_start.y());
    EXPECT_GT(on_second_line.y(), at_start.y());
    EXPECT_TRUE(editor->rect().contains(at_start));
    // No mouse button is involved when the menu is asked for by key, unlike the right-button flag
    // above.
    EXPECT_EQ(editor->calls.back().flags, 0U);
    // One request by mouse and three by key.
    EXPECT_EQ(requested.size(), 4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace tarnvik
