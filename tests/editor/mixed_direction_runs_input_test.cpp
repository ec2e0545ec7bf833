// Lines that hold right-to-left text in the real source editor, opened by
// View Source, driven by the keys and the mouse: the caret drawn there
// blinks, Up and Down keep the place where it is drawn, a drag after a double
// or a triple click takes whole words or lines, and dragged text is dropped
// where the pointer is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPaintEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/mixed_direction_runs_harness.h"

namespace tarnvik {

using namespace mixed_lines;

namespace {

// Whether the caret is drawn on a band, seen against a picture of the same
// text with no caret, through time.
struct caret_seen {
    qint64 at = 0;  // ms since the watch began
    bool shown = false;
};

std::vector<caret_seen> watch_caret(u_scilexer& editor, const QImage& without, const band& rows,
                                    qint64 for_ms) {
    std::vector<caret_seen> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < for_ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QImage now = editor.viewport()->grab().toImage();
        seen.push_back({clock.elapsed(), differing(now, without, rows).found()});
        QTest::qWait(5);
    }
    return seen;
}

// The first time from `from` on at which the caret is seen `shown`; -1 for
// never.
qint64 first_seen(const std::vector<caret_seen>& seen, bool shown, qint64 from = 0) {
    for (const caret_seen& s : seen) {
        if (s.at >= from && s.shown == shown)
            return s.at;
    }
    return -1;
}

// Waits until the caret is seen `shown` or `for_ms` have passed; whether it
// was.
bool caret_comes(u_scilexer& editor, const QImage& without, const band& rows, bool shown,
                 qint64 for_ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < for_ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (differing(editor.viewport()->grab().toImage(), without, rows).found() == shown)
            return true;
        QTest::qWait(5);
    }
    return false;
}

// The rectangles a widget is asked to paint.
class paints_seen : public QObject {
public:
    explicit paints_seen(QWidget& widget) { widget.installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

}  // namespace

TEST_F(mixed_direction_runs_test, the_caret_blinks_on_a_line_drawn_over_as_elsewhere) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const long line = line_of(editor, hebrew_string);
    const band rows = band_of(editor, line);
    send(editor, sci::SCI_GOTOPOS,
         static_cast<unsigned long>(position_of(editor, QStringLiteral("office"), 1)));
    send(editor, sci::SCI_SETCARETWIDTH, 0);
    const QImage without = shot(editor);
    send(editor, sci::SCI_SETCARETWIDTH, 2);
    struct Case {
        const char* what;
        int period;  // ms
    };
    const Case cases[] = {{"a short period", 300}, {"a long one", 1200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        send(editor, sci::SCI_SETCARETPERIOD, static_cast<unsigned long>(c.period));
        // A key shows the caret at once, for a period; then it is hidden for
        // a period, and shown again.
        QTest::keyClick(&editor, Qt::Key_Right);
        const std::vector<caret_seen> seen = watch_caret(editor, without, rows, 4 * c.period);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(seen.front().shown) << "no caret after the key";
        const qint64 hidden = first_seen(seen, false);
        ASSERT_GE(hidden, 0) << "the caret never blinked";
        EXPECT_GE(hidden, c.period * 8 / 10);
        const qint64 again = first_seen(seen, true, hidden);
        ASSERT_GE(again, 0) << "the caret was not shown again";
        // Hidden for a period: from the last picture with the caret before
        // it to the first after it (a busy machine takes pictures late).
        qint64 last_shown = 0;
        for (const caret_seen& s : seen) {
            if (s.shown && s.at < hidden)
                last_shown = s.at;
        }
        EXPECT_GE(again - last_shown, c.period * 8 / 10);
        // Only the caret's line is painted again for it (the pictures taken
        // above are paints of the whole window).
        settle();
        paints_seen paints(*editor.viewport());
        QTest::qWait(c.period * 5 / 2);
        ASSERT_GE(paints.rects.size(), 2U);
        for (const QRect& rect : paints.rects) {
            EXPECT_GE(rect.top(), rows.top - 1);
            EXPECT_LE(rect.bottom(), rows.top + rows.height + 1);
        }

        // A key while it is hidden shows it again at once.
        ASSERT_TRUE(caret_comes(editor, without, rows, false, 3 * c.period));
        QTest::keyClick(&editor, Qt::Key_Left);
        EXPECT_TRUE(differing(editor.viewport()->grab().toImage(), without, rows).found())
            << "hidden after the key";
    }

    // A period of 0 is a steady caret, set while it is hidden too.
    send(editor, sci::SCI_SETCARETPERIOD, 300);
    QTest::keyClick(&editor, Qt::Key_Right);
    ASSERT_TRUE(caret_comes(editor, without, rows, false, 900));
    send(editor, sci::SCI_SETCARETPERIOD, 0);
    QTest::qWait(700);
    const std::vector<caret_seen> steady = watch_caret(editor, without, rows, 1000);
    EXPECT_EQ(first_seen(steady, false), -1) << "the steady caret was hidden";
}

TEST_F(mixed_direction_runs_test, up_and_down_keep_the_place_where_the_caret_is_drawn) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const long arabic = line_of(editor, arabic_comment);
    const long hebrew = line_of(editor, hebrew_string);
    const long code = line_of(editor, code_and_comment);
    const long latin = line_of(editor, latin_line);
    const long latin_start =
        send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(latin));
    // A Latin letter's width: the font is of one width.
    const double letter =
        static_cast<double>(send(editor, sci::SCI_POINTXFROMPOSITION, 0, latin_start + 10) -
                            send(editor, sci::SCI_POINTXFROMPOSITION, 0, latin_start)) /
        10;
    ASSERT_GT(letter, 2);

    // From a line drawn over onto a Latin line: the caret stands under the
    // place it was drawn, within half a letter.
    send(editor, sci::SCI_GOTOPOS,
         static_cast<unsigned long>(position_of(editor, QStringLiteral("fluffy"), 1)));
    settle();
    const columns before_fluffy = caret_drawn(editor, code);
    ASSERT_TRUE(before_fluffy.found());
    QTest::keyClick(&editor, Qt::Key_Down);
    settle();
    ASSERT_EQ(
        send(editor, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(test::caret(editor))),
        latin);
    const columns below = caret_drawn(editor, latin);
    ASSERT_TRUE(below.found());
    EXPECT_LE(std::abs(below.left - before_fluffy.left), letter / 2 + 2)
        << "drawn at " << before_fluffy.left << ", then at " << below.left;

    // From the Latin line up across the three lines drawn over and down
    // again, Shift held or not: each stop is drawn within a letter of the
    // first place, and the caret comes back where it began.
    const columns fluffy = drawn_at(editor, QStringLiteral("fluffy"), 1);
    const long start =
        send(editor, sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(fluffy.left),
             band_of(editor, latin).middle());
    ASSERT_GT(start, latin_start);
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift held" : "no Shift");
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        send(editor, sci::SCI_GOTOPOS, static_cast<unsigned long>(start));
        settle();
        const columns first = caret_drawn(editor, latin);
        ASSERT_TRUE(first.found());
        for (const long line : {code, hebrew, arabic}) {
            SCOPED_TRACE(line);
            QTest::keyClick(&editor, Qt::Key_Up, modifiers);
            settle();
            ASSERT_EQ(send(editor, sci::SCI_LINEFROMPOSITION,
                           static_cast<unsigned long>(test::caret(editor))),
                      line);
            EXPECT_EQ(test::anchor(editor), shift ? start : test::caret(editor));
            const columns drawn = caret_drawn(editor, line);
            ASSERT_TRUE(drawn.found());
            EXPECT_LE(std::abs(drawn.left - first.left), letter + 2)
                << "first drawn at " << first.left << ", now at " << drawn.left;
        }
        for (int n = 0; n < 3; ++n)
            QTest::keyClick(&editor, Qt::Key_Down, modifiers);
        settle();
        EXPECT_EQ(test::caret(editor), start);
        EXPECT_EQ(test::anchor(editor), start);
    }
}

namespace {

void send_mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

}  // namespace

TEST_F(mixed_direction_runs_test, a_drag_after_a_double_or_triple_click_takes_words_or_lines) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    QWidget& viewport = *editor.viewport();
    const columns flow = drawn_at(editor, QStringLiteral("flow"));
    const columns affine = drawn_at(editor, QStringLiteral("affine"));
    const int y = band_of(editor, line_of(editor, arabic_comment)).middle();

    // A double-click on a word and a drag into the middle of another takes
    // both words whole, forward and back.
    struct Words {
        const char* what;
        int from;  // the x of the double-click
        int to;    // where the drag ends
        long anchor;
        long caret;
    };
    const long flow_at = position_of(editor, QStringLiteral("flow"));
    const long affine_end = position_of(editor, QStringLiteral("affine")) + 6;
    const Words words[] = {
        {"forward", flow.middle(), affine.middle(), flow_at, affine_end},
        {"back", affine.middle(), flow.middle(), affine_end, flow_at},
    };
    for (const auto& w : words) {
        SCOPED_TRACE(w.what);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        send(editor, sci::SCI_GOTOPOS, 0);
        const QPoint from(w.from, y);
        send_mouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send_mouse(viewport, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton);
        send_mouse(viewport, QEvent::MouseButtonDblClick, from, Qt::LeftButton, Qt::LeftButton);
        send_mouse(viewport, QEvent::MouseMove, QPoint((w.from + w.to) / 2, y), Qt::NoButton,
                   Qt::LeftButton);
        send_mouse(viewport, QEvent::MouseMove, QPoint(w.to, y), Qt::NoButton, Qt::LeftButton);
        send_mouse(viewport, QEvent::MouseButtonRelease, QPoint(w.to, y), Qt::LeftButton,
                   Qt::NoButton);
        settle();
        EXPECT_EQ(test::selected_text(editor).toStdString(), "flow affine");
        EXPECT_EQ(test::anchor(editor), w.anchor);
        EXPECT_EQ(test::caret(editor), w.caret);
    }

    // A triple-click on the Hebrew line and a drag onto a line below or
    // above takes the lines whole, their ends included.
    const QString end = QStringLiteral("\r\n");
    const columns office = drawn_at(editor, QStringLiteral("office"), 1);
    struct Lines {
        const char* what;
        QString onto;
        QString taken;
    };
    const Lines lines[] = {
        {"down onto a Latin line", latin_line,
         hebrew_string + end + code_and_comment + end + latin_line + end},
        {"up onto an Arabic line", arabic_comment, arabic_comment + end + hebrew_string + end},
    };
    const int hebrew = band_of(editor, line_of(editor, hebrew_string)).middle();
    for (const auto& l : lines) {
        SCOPED_TRACE(l.what);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        send(editor, sci::SCI_GOTOPOS, 0);
        const QPoint from(office.middle(), hebrew);
        const QPoint to(office.middle(), band_of(editor, line_of(editor, l.onto)).middle());
        QTest::mouseDClick(&viewport, Qt::LeftButton, {}, from);
        QTest::mousePress(&viewport, Qt::LeftButton, {}, from);
        QTest::mouseMove(&viewport, to);
        send_mouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QTest::mouseRelease(&viewport, Qt::LeftButton, {}, to);
        settle();
        EXPECT_EQ(test::selected_text(editor).toStdString(), l.taken.toStdString());
    }
}

TEST_F(mixed_direction_runs_test, a_drop_lands_where_the_pointer_is_on_a_line_drawn_over) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    QWidget& viewport = *editor.viewport();
    struct Case {
        const char* what;
        QString word;  // the text lands just before it
        int n;
        QString line;
    };
    const Case cases[] = {
        {"an Arabic comment behind code", QStringLiteral("fluffy"), 1, code_and_comment},
        {"a Hebrew string's Latin word", QStringLiteral("office"), 1, hebrew_string},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long at = position_of(editor, c.word, c.n);
        const columns word = drawn_at(editor, c.word, c.n);
        ASSERT_TRUE(word.found());
        const band rows = band_of(editor, line_of(editor, c.line));
        send(editor, sci::SCI_GOTOPOS, 0);
        const QImage before = shot(editor);

        // Text dragged from elsewhere over the word's left edge: the drop's
        // caret is drawn there.
        QMimeData dragged;
        dragged.setText(QStringLiteral("XYZ"));
        const QPoint point(word.left, rows.middle());
        QDragEnterEvent enter(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &move);
        ASSERT_TRUE(move.isAccepted());
        const columns drop_caret = differing(before, shot(editor), rows);
        EXPECT_TRUE(drop_caret.found()) << "no drop caret drawn";
        EXPECT_GE(drop_caret.left, word.left - 3);
        EXPECT_LE(drop_caret.right, word.left + 2);

        // Dropped, it lands there, and nowhere else.
        const QString text = text_of(editor);
        QDropEvent drop(point, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &drop);
        settle();
        QString expected = text;
        expected.insert(QString::fromUtf8(text.toUtf8().left(at)).size(), QStringLiteral("XYZ"));
        EXPECT_EQ(text_of(editor).toStdString(), expected.toStdString());
        send(editor, sci::SCI_UNDO);
        settle();
        ASSERT_EQ(text_of(editor), text);
    }
}

}  // namespace tarnvik
