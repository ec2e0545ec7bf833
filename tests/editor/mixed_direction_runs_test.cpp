// Lines that hold right-to-left text in the real source editor, opened by
// View Source: the pointer lands where a word is drawn, a double-click takes
// the word drawn under it, the caret and the found words are drawn where
// their letters are, in the line's own styles and colours, a rectangle's
// other lines in the other selections' colour, the end of a long line can be
// scrolled to, and the zoom reaches the line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/mixed_direction_runs.h"
#include "editor/mixed_direction_runs_harness.h"

namespace tarnvik {

using namespace mixed_lines;

TEST_F(mixed_direction_runs_test, the_pointer_lands_on_the_word_drawn_under_it) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    ASSERT_NE(send(editor, sci::SCI_GETFOCUS), 0);
    QWidget* viewport = editor.viewport();
    struct Case {
        const char* what;
        QString word;
        int n;  // which of the text's words of that spelling
        bool latin;
    };
    const Case cases[] = {
        {"an Arabic comment's first Latin word", QStringLiteral("office"), 0, true},
        {"an Arabic comment's word between Latin words", QStringLiteral("affine"), 0, true},
        {"an Arabic comment's word behind an Arabic one", QStringLiteral("fluffy"), 0, true},
        {"an Arabic comment's Arabic word between Latin ones", welcome, 0, false},
        {"the key word before a Hebrew string", QStringLiteral("string"), 0, true},
        {"a Hebrew string's Latin word", QStringLiteral("office"), 1, true},
        {"a Latin string before an Arabic comment", QStringLiteral("office"), 2, true},
        {"an Arabic comment behind code", QStringLiteral("fluffy"), 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long at = position_of(editor, c.word, c.n);
        ASSERT_GE(at, 0);
        const long line = line_of(editor, c.word, c.n);
        // A Latin word is found by its ink; an Arabic one, drawn in a font
        // of its own with letters of other widths, between the Latin words
        // beside it.
        columns word;
        if (c.latin) {
            word = drawn_at(editor, c.word, c.n);
        } else {
            word.left = drawn_at(editor, QStringLiteral("affine")).right + 1;
            word.right = drawn_at(editor, QStringLiteral("fluffy")).left - 1;
        }
        ASSERT_TRUE(word.found());
        ASSERT_GT(word.right, word.left);
        const band rows = band_of(editor, line);

        // A double-click on the drawn word takes the word; Delete takes it
        // out, and nothing else.
        send(editor, sci::SCI_GOTOPOS, 0);
        settle();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(word.middle(), rows.middle()));
        settle();
        EXPECT_EQ(test::selected_text(editor), c.word);
        const QString text = text_of(editor);
        QTest::keyClick(&editor, Qt::Key_Delete);
        settle();
        QString without = text;
        without.remove(QString::fromUtf8(text.toUtf8().left(at)).size(), c.word.size());
        EXPECT_EQ(text_of(editor), without);
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        settle();
        ASSERT_EQ(text_of(editor), text);

        // A click at the left edge of a Latin word puts the caret before
        // it, and the caret is drawn there.
        if (!c.latin)
            continue;
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(word.left, rows.middle()));
        settle();
        EXPECT_EQ(test::caret(editor), at);
        EXPECT_EQ(test::anchor(editor), at);
        const columns caret = caret_drawn(editor, line);
        ASSERT_TRUE(caret.found()) << "no caret drawn";
        EXPECT_GE(caret.left, word.left - 3);
        EXPECT_LE(caret.right, word.left + 2);

        // Keys move the caret in the text's order, drawn where the next
        // letter goes: two letters on, two letters' widths to the right
        // (the font is of one width).
        QTest::keyClick(&editor, Qt::Key_Right);
        QTest::keyClick(&editor, Qt::Key_Right);
        settle();
        EXPECT_EQ(test::caret(editor), at + 2);
        const columns moved = caret_drawn(editor, line);
        ASSERT_TRUE(moved.found()) << "no caret drawn";
        const double letter = (word.right - word.left + 2) / static_cast<double>(c.word.size());
        EXPECT_NEAR(moved.left, caret.left + 2 * letter, 3);
    }

    // A drag from before "flow" to behind "affine" takes the two words.
    const columns flow = drawn_at(editor, QStringLiteral("flow"));
    const columns affine = drawn_at(editor, QStringLiteral("affine"));
    const band rows = band_of(editor, line_of(editor, QStringLiteral("flow")));
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(flow.left, rows.middle()));
    QTest::mouseMove(viewport, QPoint(affine.middle(), rows.middle()));
    QTest::mouseMove(viewport, QPoint(affine.right + 1, rows.middle()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(affine.right + 1, rows.middle()));
    settle();
    EXPECT_EQ(test::selected_text(editor).toStdString(), "flow affine");
    EXPECT_EQ(test::caret(editor), position_of(editor, QStringLiteral("affine")) + 6);

    // A drag from a Latin line, which the component takes, ends where the
    // pointer is on the line drawn over.
    const long latin = line_of(editor, latin_line);
    const long latin_start =
        send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(latin));
    const columns office = drawn_at(editor, QStringLiteral("office"), 1);
    const band hebrew = band_of(editor, line_of(editor, hebrew_string));
    const QPoint latin_left(
        static_cast<int>(send(editor, sci::SCI_POINTXFROMPOSITION, 0, latin_start)) + 1,
        band_of(editor, latin).middle());
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(viewport, Qt::LeftButton, {}, latin_left);
    QTest::mouseMove(viewport, QPoint(office.left, hebrew.middle()));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(office.left, hebrew.middle()));
    settle();
    EXPECT_EQ(test::anchor(editor), latin_start);
    EXPECT_EQ(test::caret(editor), position_of(editor, QStringLiteral("office"), 1));

    // A third click takes the whole line, its end included.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(office.middle(), hebrew.middle()));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(office.middle(), hebrew.middle()));
    settle();
    EXPECT_EQ(test::selected_text(editor), hebrew_string + QStringLiteral("\r\n"));
}

TEST_F(mixed_direction_runs_test,
       found_words_the_caret_and_styles_are_drawn_where_the_letters_are) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const QColor selection = from_bgr(editor.il_selectcolor);

    // The Latin line, drawn by the component itself: its found "office" is
    // the measure of a found word's colour and size.
    send(editor, sci::SCI_GOTOPOS, static_cast<unsigned long>(position_of(editor, latin_line)));
    ASSERT_TRUE(editor.of_find(QStringLiteral("office"), true, true, false, false));
    const long latin = line_of(editor, latin_line);
    const columns latin_found = in_colour(shot(editor), band_of(editor, latin), selection);
    ASSERT_GT(latin_found.pixels, 0);

    struct Case {
        const char* what;
        QString word;
        int n;
    };
    const Case cases[] = {
        {"a Hebrew string's Latin word", QStringLiteral("office"), 1},
        {"an Arabic comment behind code", QStringLiteral("fluffy"), 1},
        {"an Arabic comment's Latin word", QStringLiteral("affine"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const long at = position_of(editor, c.word, c.n);
        const long line = line_of(editor, c.word, c.n);
        const columns word = drawn_at(editor, c.word, c.n);
        ASSERT_TRUE(word.found());
        const band rows = band_of(editor, line);
        send(editor, sci::SCI_GOTOPOS,
             static_cast<unsigned long>(
                 send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
        ASSERT_TRUE(editor.of_find(c.word, true, true, false, false));
        ASSERT_EQ(test::selection_start(editor), at);

        // The found word is shown in the selection's colour over its
        // letters and nowhere else on the line, as large as on a Latin line.
        const columns found = in_colour(shot(editor), rows, selection);
        ASSERT_TRUE(found.found()) << "nothing highlighted";
        EXPECT_GE(found.left, word.left - 3);
        EXPECT_LE(found.right, word.right + 3);
        EXPECT_NEAR(found.pixels, latin_found.pixels, latin_found.pixels / 6);

        // The caret behind the found word is drawn at its right edge.
        const columns caret = caret_drawn(editor, line);
        ASSERT_TRUE(caret.found()) << "no caret drawn";
        EXPECT_GE(caret.left, word.right - 2);
        EXPECT_LE(caret.right, word.right + 4);
    }

    // The styles' colours: the key word and the string of the Hebrew line in
    // the colours they have on the Latin line.
    send(editor, sci::SCI_GOTOPOS, 0);
    const QImage image = shot(editor);
    const long hebrew = line_of(editor, hebrew_string);
    struct Word {
        const char* what;
        QString word;
        int n;        // on the Hebrew line
        int latin_n;  // on the Latin line
    };
    const Word words[] = {{"the key word", QStringLiteral("string"), 0, 1},
                          {"the string", QStringLiteral("office"), 1, 3}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.what);
        const QColor drawn =
            ink_colour(image, band_of(editor, hebrew), drawn_at(editor, w.word, w.n));
        const QColor expected =
            ink_colour(image, band_of(editor, latin), drawn_at(editor, w.word, w.latin_n));
        ASSERT_TRUE(expected.isValid());
        EXPECT_LE(colour_distance(drawn, expected), 40)
            << drawn.name().toStdString() << " for " << expected.name().toStdString();
    }
    // Each has a colour of its own.
    EXPECT_GT(colour_distance(ink_colour(image, band_of(editor, latin),
                                         drawn_at(editor, QStringLiteral("string"), 1)),
                              ink_colour(image, band_of(editor, latin),
                                         drawn_at(editor, QStringLiteral("office"), 3))),
              60);

    // The caret's line, where its ground is shown, has it on a line drawn
    // over as on the Latin line.
    const QColor caret_back(0x20, 0xF0, 0xF0);
    send(editor, sci::SCI_SETCARETLINEVISIBLE, 1);
    send(editor, sci::SCI_SETCARETLINEBACK, 0xF0F020);
    for (const long line : {hebrew, latin, line_of(editor, arabic_comment)}) {
        SCOPED_TRACE(line);
        send(editor, sci::SCI_GOTOPOS,
             static_cast<unsigned long>(
                 send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
        const band rows = band_of(editor, line);
        const columns ground = in_colour(shot(editor), rows, caret_back);
        EXPECT_GT(ground.pixels, rows.height * editor.viewport()->width() / 2);
        EXPECT_GE(ground.right, editor.viewport()->width() - 2);
    }
    send(editor, sci::SCI_SETCARETLINEVISIBLE, 0);
}

TEST_F(mixed_direction_runs_test, a_long_line_that_begins_right_to_left_scrolls_to_its_end) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const long line = line_of(editor, long_comment());
    const band rows = band_of(editor, line);
    const int width = editor.viewport()->width();

    // The scroll's far end shows the line's end: its range is as wide as the
    // line is drawn.
    QScrollBar* bar = editor.horizontalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const columns at_the_end = drawn_at(editor, QStringLiteral("end"), 1);
    ASSERT_TRUE(at_the_end.found()) << "the line's end cannot be scrolled to";
    EXPECT_LT(at_the_end.right, width);
    bar->setValue(0);
    settle();

    // The caret behind the line's end, by the keys: it is drawn in sight.
    send(editor, sci::SCI_GOTOPOS,
         static_cast<unsigned long>(
             send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
    settle();
    QTest::keyClick(&editor, Qt::Key_End);
    settle();
    ASSERT_EQ(test::caret(editor),
              send(editor, sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
    const columns caret = caret_drawn(editor, line);
    ASSERT_TRUE(caret.found()) << "no caret drawn";
    EXPECT_LT(caret.right, width);
    // The line's last word is in sight, just before the caret.
    const columns last = drawn_at(editor, QStringLiteral("end"), 1);
    ASSERT_TRUE(last.found()) << "the line's end is not in sight";
    EXPECT_LE(last.right, caret.left + 2);
    // What is typed there stays in sight, the caret behind it.
    const QString text = text_of(editor);
    QTest::keyClicks(&editor, QStringLiteral(" typed"));
    settle();
    const columns typed = drawn_at(editor, QStringLiteral("typed"));
    ASSERT_TRUE(typed.found()) << "the typed word is out of sight";
    EXPECT_LT(typed.right, width);
    const columns caret_behind = caret_drawn(editor, line);
    ASSERT_TRUE(caret_behind.found()) << "no caret drawn";
    EXPECT_GE(caret_behind.left, typed.right - 2);
    EXPECT_LT(caret_behind.right, width);
    for (int n = 0; n < 6 && text_of(editor) != text; ++n)
        QTest::keyClick(&editor, Qt::Key_Backspace);
    settle();
    ASSERT_EQ(text_of(editor), text);

    // Found from the line's start, the end's words are brought into sight.
    send(editor, sci::SCI_GOTOPOS,
         static_cast<unsigned long>(
             send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
    settle();
    EXPECT_EQ(send(editor, sci::SCI_GETXOFFSET), 0);
    ASSERT_TRUE(editor.of_find(QStringLiteral("fluffy file end"), true, false, false, false));
    const columns found = in_colour(shot(editor), rows, from_bgr(editor.il_selectcolor));
    ASSERT_TRUE(found.found()) << "the found words are not in sight";
    EXPECT_TRUE(drawn_at(editor, QStringLiteral("end"), 1).found());
}

TEST_F(mixed_direction_runs_test, the_line_ends_are_marked_behind_a_line_drawn_over) {
    // The marks of a line's end stand behind its drawn text, as on a line
    // the component draws: as much ink in the same room behind the text.
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    send(editor, sci::SCI_GOTOPOS, 0);
    const long lines[] = {line_of(editor, latin_line), line_of(editor, hebrew_string)};
    send(editor, sci::SCI_SETVIEWEOL, 0);
    const QImage hidden = shot(editor);
    send(editor, sci::SCI_SETVIEWEOL, 1);
    const QImage shown = shot(editor);
    send(editor, sci::SCI_SETVIEWEOL, 0);
    int inked[2] = {0, 0};
    for (int n = 0; n < 2; ++n) {
        const band rows = band_of(editor, lines[n]);
        // The right edge of the line's text.
        int right = -1;
        for (int y = rows.top; y < rows.top + rows.height; ++y) {
            for (int x = 0; x < hidden.width(); ++x) {
                if (ink(hidden.pixel(x, y)) >= 128)
                    right = std::max(right, x);
            }
        }
        ASSERT_GT(right, 0);
        for (int y = rows.top; y < rows.top + rows.height; ++y) {
            for (int x = right + 1; x < right + 60 && x < shown.width(); ++x)
                inked[n] += ink(shown.pixel(x, y)) >= 128 ? 1 : 0;
        }
    }
    EXPECT_GT(inked[0], 20);
    EXPECT_NEAR(inked[1], inked[0], inked[0] / 5) << "on the Latin line " << inked[0];
}
TEST_F(mixed_direction_runs_test, the_blanks_are_dotted_on_a_line_drawn_over) {
    // Shown blanks: a dot for each space of a line drawn over, as on a line
    // the component draws.
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    send(editor, sci::SCI_GOTOPOS, 0);
    editor.of_showwhitespace(false);
    const QImage hidden = shot(editor);
    editor.of_showwhitespace(true);
    const QImage shown = shot(editor);
    editor.of_showwhitespace(false);
    struct Case {
        const char* what;
        QString line;
        int spaces;
    };
    const Case cases[] = {{"the Latin line", latin_line, 3},
                          {"the Hebrew string", hebrew_string, 5},
                          {"the Arabic comment", arabic_comment, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const band rows = band_of(editor, line_of(editor, c.line));
        // The dots: runs of changed columns apart from each other.
        std::vector<int> changed;
        for (int x = 0; x < shown.width(); ++x) {
            for (int y = rows.top; y < rows.top + rows.height; ++y) {
                if (shown.pixel(x, y) != hidden.pixel(x, y)) {
                    changed.push_back(x);
                    break;
                }
            }
        }
        int dots = 0;
        for (size_t n = 0; n < changed.size(); ++n)
            dots += n == 0 || changed[n] > changed[n - 1] + 1 ? 1 : 0;
        EXPECT_EQ(dots, c.spaces);
    }
}

TEST_F(mixed_direction_runs_test, a_rectangle_s_other_lines_take_the_additional_selection_colour) {
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const long latin = line_of(editor, latin_line);
    // The lines drawn over that the rectangle crosses with letters taken (the
    // component, measuring the Arabic comment from its right, takes none of
    // that line's).
    const long drawn_over[] = {line_of(editor, hebrew_string), line_of(editor, code_and_comment)};
    // The component shows the other selections in the main selection's
    // colour until it is told a colour of their own, and again once the
    // main one is set.
    struct Case {
        const char* what;
        long main;        // the main selection's colour set, -1 for none
        long additional;  // the other selections' colour set, -1 for none
        long shown;       // the colour the other selections are shown in
    };
    const long opened_with = editor.il_selectcolor;
    const Case cases[] = {
        {"as the editor opens", -1, -1, opened_with},
        {"a colour of their own", -1, 0x40C0F0, 0x40C0F0},
        {"the main colour set again", 0x60E0A0, -1, 0x60E0A0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.main >= 0)
            editor.of_setselectcolor(static_cast<int32_t>(c.main));
        if (c.additional >= 0)
            mixed_direction_runs::set_additional_selection_back(editor, c.additional);
        // A rectangle by the keys from the first line's start down to the
        // Latin line: the Latin line holds the main selection, the others
        // additional ones.
        send(editor, sci::SCI_GOTOPOS, 0);
        settle();
        for (int n = 0; n < 4; ++n)
            QTest::keyClick(&editor, Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
        for (long line = 0; line < latin; ++line)
            QTest::keyClick(&editor, Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
        settle();
        ASSERT_EQ(send(editor, sci::SCI_GETSELECTIONS), latin + 1);
        ASSERT_EQ(send(editor, sci::SCI_GETMAINSELECTION), latin);
        const QImage image = shot(editor);
        const QColor main = from_bgr(editor.il_selectcolor);
        const QColor shown = from_bgr(c.shown);
        // The component's own lines: the first line's selection in the
        // other selections' colour, the Latin line's in the main one.
        EXPECT_GT(in_colour(image, band_of(editor, 0), shown).pixels, 0);
        EXPECT_GT(in_colour(image, band_of(editor, latin), main).pixels, 0);
        for (const long line : drawn_over) {
            SCOPED_TRACE(line);
            const band rows = band_of(editor, line);
            EXPECT_GT(in_colour(image, rows, shown).pixels, rows.height * 2);
            if (shown != main) {
                EXPECT_EQ(in_colour(image, rows, main).pixels, 0);
            }
        }
    }
}

TEST_F(mixed_direction_runs_test, a_line_drawn_over_follows_the_zoom) {
    // Zoomed, a word on a line drawn over grows as a word the component
    // draws: the line is laid out again in the zoomed fonts.
    u_scilexer* opened = open_source();
    ASSERT_NE(opened, nullptr);
    u_scilexer& editor = *opened;
    const auto width = [](const columns& word) { return word.right - word.left + 1; };
    const columns latin = drawn_at(editor, QStringLiteral("office"), 3);
    const columns drawn_over = drawn_at(editor, QStringLiteral("fluffy"), 1);
    ASSERT_TRUE(latin.found());
    ASSERT_TRUE(drawn_over.found());
    send(editor, sci::SCI_SETZOOM, 8);
    settle();
    const columns latin_zoomed = drawn_at(editor, QStringLiteral("office"), 3);
    const columns drawn_over_zoomed = drawn_at(editor, QStringLiteral("fluffy"), 1);
    send(editor, sci::SCI_SETZOOM, 0);
    const double grown = static_cast<double>(width(latin_zoomed)) / width(latin);
    EXPECT_GT(grown, 1.3);
    EXPECT_NEAR(static_cast<double>(width(drawn_over_zoomed)) / width(drawn_over), grown, 0.15);
}

}  // namespace tarnvik
