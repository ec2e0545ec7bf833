// Lines that hold right-to-left text in the real source editor, opened by
// View Source: the pointer lands where a word is drawn, a double-click takes
// the word drawn under it, the caret and the found words are drawn where
// their letters are, in the line's own styles and colours, and the end of a
// long line can be scrolled to.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>

#include "editor/editor_openers.h"
#include "editor/mixed_direction_runs.h"
#include "editor/mixed_line_ink.h"
#include "editor/scilexer_probe.h"
#include "editor/w_lib_notepad.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "views/library_view_harness.h"

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;
using test::ink;
using test::position_of;
using test::send;
using test::settle;
using test::text_of;

const QString greeting = QStringLiteral(u"سلام عليكم");
const QString welcome = QStringLiteral(u"مرحبا");
const QString shalom = QStringLiteral(u"שלום עולם");

// The source's lines: comments, strings and code that mix directions, a
// Latin line for the colours the component itself draws, and a long comment
// that begins right to left.
const QString arabic_comment = QStringLiteral("// ") + greeting +
                               QStringLiteral(" office flow affine ") + welcome +
                               QStringLiteral(" fluffy file");
const QString hebrew_string =
    QStringLiteral("string ls_he = \"") + shalom + QStringLiteral(" office\"");
const QString code_and_comment =
    QStringLiteral("ls_x = \"office\" // ") + welcome + QStringLiteral(" fluffy");
const QString latin_line = QStringLiteral("string ls_latin = \"office\"");

QString long_comment() {
    QStringList words{QStringLiteral("//"), greeting};
    for (int n = 0; n < 150; ++n)
        words << QStringLiteral("w%1").arg(n);
    words << QStringLiteral("fluffy file end");
    return words.join(QLatin1Char(' '));
}

// A colour as the component keeps it, 0xBBGGRR.
QColor from_bgr(long bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The rows of a line in the viewport: its top, and its height less the last
// row, which the next line's marks may reach.
struct band {
    int top = 0;
    int height = 0;
    int middle() const { return top + height / 2; }
};

band band_of(const u_scilexer& editor, long line) {
    return {
        static_cast<int>(
            send(editor, sci::SCI_POINTYFROMPOSITION, 0,
                 send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)))),
        static_cast<int>(send(editor, sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) - 1};
}

QImage shot(u_scilexer& editor) {
    settle();
    return editor.viewport()->grab().toImage();
}

// The columns of a band where two pictures differ, and how many pixels.
struct columns {
    int left = -1;
    int right = -1;  // the last column
    int pixels = 0;
    bool found() const { return left >= 0; }
    int middle() const { return (left + right) / 2; }
};

columns differing(const QImage& a, const QImage& b, const band& rows) {
    columns found;
    for (int y = rows.top; y < rows.top + rows.height && y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            ++found.pixels;
            found.left = found.left < 0 ? x : std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

// Where the `n`-th `word` of the text is drawn: the columns whose ink goes
// when the word's letters become blanks (the font is of one width, so
// nothing else moves). The caret is drawn without width meanwhile.
columns drawn_at(u_scilexer& editor, const QString& word, int n = 0) {
    const long at = position_of(editor, word, n);
    const long line = send(editor, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    const long caret_width = send(editor, sci::SCI_GETCARETWIDTH);
    send(editor, sci::SCI_SETCARETWIDTH, 0);
    const QString text = text_of(editor);
    const QImage before = shot(editor);
    const QByteArray blanks(word.toUtf8().size(), ' ');
    send(editor, sci::SCI_BEGINUNDOACTION);
    send(editor, sci::SCI_SETTARGETSTART, static_cast<unsigned long>(at));
    send(editor, sci::SCI_SETTARGETEND, static_cast<unsigned long>(at + blanks.size()));
    editor.SendScintilla(sci::SCI_REPLACETARGET, static_cast<unsigned long>(blanks.size()),
                         blanks.constData());
    send(editor, sci::SCI_ENDUNDOACTION);
    const QImage after = shot(editor);
    send(editor, sci::SCI_UNDO);
    send(editor, sci::SCI_SETCARETWIDTH, static_cast<unsigned long>(caret_width));
    settle();
    EXPECT_EQ(text_of(editor), text);
    return differing(before, after, band_of(editor, line));
}

// The columns of the caret on `line`: where the picture with a caret two
// pixels wide differs from one without a caret.
columns caret_drawn(u_scilexer& editor, long line) {
    const long caret_width = send(editor, sci::SCI_GETCARETWIDTH);
    send(editor, sci::SCI_SETCARETWIDTH, 2);
    const QImage with = shot(editor);
    send(editor, sci::SCI_SETCARETWIDTH, 0);
    const QImage without = shot(editor);
    send(editor, sci::SCI_SETCARETWIDTH, static_cast<unsigned long>(caret_width));
    return differing(with, without, band_of(editor, line));
}

// The pixels of `line`'s band in `colour`, and their columns.
columns in_colour(const QImage& image, const band& rows, QColor colour) {
    columns found;
    for (int y = rows.top; y < rows.top + rows.height && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour.rgb())
                continue;
            ++found.pixels;
            found.left = found.left < 0 ? x : std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

// The mean colour of the inked pixels between columns `from` and `to` of a
// band.
QColor ink_colour(const QImage& image, const band& rows, const columns& where) {
    long red = 0;
    long green = 0;
    long blue = 0;
    long count = 0;
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        for (int x = where.left; x <= where.right; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (ink(pixel) < 160)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

int colour_distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

long line_of(const u_scilexer& editor, const QString& word, int n = 0) {
    return send(editor, sci::SCI_LINEFROMPOSITION,
                static_cast<unsigned long>(position_of(editor, word, n)));
}

class mixed_direction_runs_test : public test::library_view_harness {
protected:
    mixed_direction_runs_test() { register_editor_openers(true); }
    ~mixed_direction_runs_test() override {
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }

    // Opens the source of the lines in the real editor, with the focus, its
    // caret steady.
    u_scilexer* open_source() {
        library_writer writer(library_form::unicode);
        const QString source = QStringLiteral("forward\r\nend forward\r\n") + arabic_comment +
                               QStringLiteral("\r\n") + hebrew_string + QStringLiteral("\r\n") +
                               code_and_comment + QStringLiteral("\r\n") + latin_line +
                               QStringLiteral("\r\n") + long_comment() + QStringLiteral("\r\n");
        writer.add_entry({QStringLiteral("w_mixed.srw"), source_data(library_form::unicode, source),
                          QString(), 1330716950});
        w_s_library_dump* list_sheet = open(write(QStringLiteral("mixed.pbl"), writer.build()));
        if (list_sheet == nullptr)
            return nullptr;
        choose(*list_sheet->dw_lib_blocks, 1, QStringLiteral("&View Source..."));
        auto* sheet = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
        if (sheet == nullptr)
            return nullptr;
        u_scilexer& editor = *sheet->uo_editor;
        send(editor, sci::SCI_SETCARETPERIOD, 0);
        frame->show();
        if (!test::make_active(*frame))
            return nullptr;
        editor.setFocus();
        settle();
        return &editor;
    }
};

}  // namespace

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
