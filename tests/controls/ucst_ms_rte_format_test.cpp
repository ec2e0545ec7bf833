/*
 * Checks character formatting in the rich-text control: styles, text and back colours, the pane's
 * background and the font. A typical test fills the edit, selects a range, calls a setter and then
 * reads the format of single characters back from the edit's document, so a result is judged by
 * the text itself and not only by the return code. Filling comes before selecting, since positions
 * count characters of the text already there, with a line break taking one position. The setters
 * act on the edit's current selection or, where a flag says so, on all text. Two tests hold back
 * the control's constructor() to set its font properties first or to call it with no edit.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <memory>
#include <string>

#include "controls/rte_on_window.h"
#include "controls/ucst_ms_rte.h"
#include "runtime/datawindow/dw_color.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

using style = ucst_ms_rte::textstyle;

constexpr int32_t red = 255;                       // red 255
constexpr int32_t blue = 16711680;                 // blue 255
// A plain colour packs as red + 256 * green + 65536 * blue: 192 + 256 * 255 + 65536 * 128 = 192 +
// 65280 + 8388608 = 8454080. Three different parts make a swap of red and blue show up.
constexpr int32_t light_green = 8454080;           // red 192, green 255, blue 128
// This code and the two below lie above 16777215, the largest packed colour, so they cannot be
// mistaken for a red, green and blue mix.
constexpr int32_t window_text = 33554432;          // the window text colour code
constexpr int32_t window_background = 1073741824;  // the window background code
constexpr int32_t transparent = 553648127;         // no colour

using test::rte_on_window;

// "B", "I", "U", "S" for the styles of each character of [from, to) of the
// control's edit, "-" for none, characters separated by "|".
std::string styles(const rte_on_window& w, int from, int to) {
    std::string out;
    for (int p = from; p < to; ++p) {
        // An attribute the character's format leaves unset comes from the document's default font,
        // so "-" means plain in effect, not merely that nothing was set on the character.
        const QFont f = w.font_at(p);
        // The letters come in the fixed order B, I, U, S, whatever order the styles were set in,
        // so expected strings must be written in that order.
        std::string s = std::string(f.bold() ? "B" : "") + (f.italic() ? "I" : "") +
                        (f.underline() ? "U" : "") + (f.strikeOut() ? "S" : "");
        // The separator goes before each character but the first; an empty range gives an empty
        // string.
        out += (p > from ? "|" : "") + (s.empty() ? std::string("-") : s);
    }
    return out;
}

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// The whole text starts with all four styles on, so a false flag has to switch its style off, not
// just leave it alone. The flags run bold, underline, subscript, superscript, italic, strikeout,
// which is not the order of the letters in the result: the second case sets underline, italic and
// strikeout and reads "IUS".
TEST(ucst_ms_rte_format, the_six_flag_settextstyle_sets_all_four_styles_of_the_selection) {
    struct Case {
        bool bold, underline, subscript, superscript, italic, strikeout;
        const char* expected;  // characters 2 to 4 of "abcdef", already all four
    };
    const Case cases[] = {
        // The two flags that are not read change nothing.
        {true, false, true, true, false, false, "B|B|B"},
        {false, true, false, false, true, true, "IUS|IUS|IUS"},
        {false, false, false, false, false, false, "-|-|-"},
        {true, true, false, false, true, true, "BIUS|BIUS|BIUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        rte_on_window w;
        w.fill(QStringLiteral("abcdef"));
        w.select(0, 6);
        ASSERT_EQ(w.rte->settextstyle(true, true, false, false, true, true), 1);
        w.select(2, 5);
        EXPECT_EQ(w.rte->settextstyle(c.bold, c.underline, c.subscript, c.superscript, c.italic,
                                      c.strikeout),
                  1);
        EXPECT_EQ(styles(w, 2, 5), c.expected);
        // The characters on both sides of [2, 5) keep all four styles, which catches a range that
        // is one too wide at either end.
        EXPECT_EQ(styles(w, 0, 2), "BIUS|BIUS");
        EXPECT_EQ(styles(w, 5, 6), "BIUS");
    }
}

TEST(ucst_ms_rte_format, settextstyle_with_one_style_changes_only_that_style) {
    struct Case {
        style s;
        bool flag;
        // 1 when the style was applied, -1 for a style the control does not take; with -1 the text
        // must stay as it was.
        int16_t result;
        const char* expected;  // of "abc" all four on, with "b" selected
    };
    const Case cases[] = {
        {style::underlined, false, 1, "BIUS|BIS|BIUS"},
        {style::bold, false, 1, "BIUS|IUS|BIUS"},
        {style::italic, false, 1, "BIUS|BUS|BIUS"},
        {style::strikeout, false, 1, "BIUS|BIU|BIUS"},
        {style::subscript, false, -1, "BIUS|BIUS|BIUS"},
        {style::superscript, true, -1, "BIUS|BIUS|BIUS"},
        {static_cast<style>(9), true, -1, "BIUS|BIUS|BIUS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        rte_on_window w;
        w.fill(QStringLiteral("abc"));
        w.select(0, 3);
        ASSERT_EQ(w.rte->settextstyle(true, true, false, false, true, true), 1);
        w.select(1, 2);
        EXPECT_EQ(w.rte->settextstyle(c.s, c.flag), c.result);
        EXPECT_EQ(styles(w, 0, 3), c.expected);
    }

    // And on again, one at a time, on plain text.
    rte_on_window w;
    w.fill(QStringLiteral("abc"));
    w.select(1, 2);
    EXPECT_EQ(w.rte->settextstyle(style::bold, true), 1);
    EXPECT_EQ(styles(w, 0, 3), "-|B|-");
    EXPECT_EQ(w.rte->settextstyle(style::strikeout, true), 1);
    EXPECT_EQ(w.rte->settextstyle(style::underlined, true), 1);
    // Each call adds to what the earlier ones set: bold, then strikeout, then underline leave
    // "BUS" on "b".
    EXPECT_EQ(styles(w, 0, 3), "-|BUS|-");
}

TEST(ucst_ms_rte_format, gettextstyle_reads_the_selection_s_first_character) {
    rte_on_window w;
    w.fill(QStringLiteral("plain bold"));
    // Positions 6 to 9 are the word "bold"; 5 is the space before it, which stays plain.
    w.select(6, 10);
    ASSERT_EQ(w.rte->settextstyle(style::bold, true), 1);
    EXPECT_TRUE(w.rte->gettextstyle(style::bold));
    EXPECT_FALSE(w.rte->gettextstyle(style::italic));
    EXPECT_FALSE(w.rte->gettextstyle(style::underlined));
    EXPECT_FALSE(w.rte->gettextstyle(style::strikeout));
    // Styles the control does not support are never reported.
    EXPECT_FALSE(w.rte->gettextstyle(style::subscript));
    EXPECT_FALSE(w.rte->gettextstyle(style::superscript));
    EXPECT_FALSE(w.rte->gettextstyle(static_cast<style>(-1)));

    // A selection starting on plain text reports plain.
    w.select(4, 8);
    // The selection covers "n bo": positions 6 and 7 are bold, but 4, where it starts, is not.
    EXPECT_FALSE(w.rte->gettextstyle(style::bold));
    // The caret reports what it would type: here, after a bold character.
    w.select(8, 8);
    EXPECT_TRUE(w.rte->gettextstyle(style::bold));
    w.select(3, 3);
    EXPECT_FALSE(w.rte->gettextstyle(style::bold));
    // The caret's own style, set with nothing selected, is what it reports
    // and what the next typed character gets.
    ASSERT_EQ(w.rte->settextstyle(style::italic, true), 1);
    EXPECT_TRUE(w.rte->gettextstyle(style::italic));
    w.edit().setFocus();
    QTest::keyClicks(&w.edit(), QStringLiteral("x"));
    // The caret stood at 3, so "x" lands between "pla" and "in", and position 3 is now the typed
    // letter itself.
    EXPECT_EQ(w.edit().toPlainText(), QStringLiteral("plaxin bold"));
    EXPECT_EQ(styles(w, 3, 4), "I");
}

TEST(ucst_ms_rte_format, settextcolor_colours_the_selection_or_all_text_and_keeps_the_styles) {
    rte_on_window w;
    w.fill(QStringLiteral("abcdef"));
    w.select(0, 2);
    ASSERT_EQ(w.rte->settextstyle(true, true, false, false, true, true), 1);

    w.select(1, 3);
    // Without a second argument the call colours the selection only, as it does with true further
    // down.
    EXPECT_EQ(w.rte->settextcolor(red), 1);  // the selection
    // foreground_at gives no value for a character without a colour of its own, and that also
    // counts as unequal to red.
    EXPECT_NE(w.foreground_at(0), rgb(255, 0, 0));
    EXPECT_EQ(w.foreground_at(1), rgb(255, 0, 0));
    EXPECT_EQ(w.foreground_at(2), rgb(255, 0, 0));
    EXPECT_NE(w.foreground_at(3), rgb(255, 0, 0));
    EXPECT_EQ(styles(w, 0, 4), "BIUS|BIUS|-|-");

    EXPECT_EQ(w.rte->settextcolor(blue, true), 1);
    EXPECT_EQ(w.foreground_at(1), rgb(0, 0, 255));
    EXPECT_NE(w.foreground_at(0), rgb(0, 0, 255));

    // All text means the selected characters too: the blue just set at 1 and 2 must give way.
    EXPECT_EQ(w.rte->settextcolor(light_green, false), 1);  // all text
    for (int p = 0; p < 6; ++p)
        EXPECT_EQ(w.foreground_at(p), rgb(192, 255, 128)) << p;
    EXPECT_EQ(styles(w, 0, 6), "BIUS|BIUS|-|-|-|-");
    // The selection stays where it was.
    EXPECT_EQ(w.edit().textCursor().selectionStart(), 1);
    EXPECT_EQ(w.edit().textCursor().selectionEnd(), 3);

    // A system colour code reads the palette; the transparent codes give the
    // automatic colour.
    EXPECT_EQ(w.rte->settextcolor(window_text, false), 1);
    EXPECT_EQ(w.foreground_at(4), dw_color(window_text, w.rte->palette()));
    EXPECT_EQ(w.rte->settextcolor(transparent, false), 1);
    // The colour is removed from the format, not replaced by another one, so no brush is left to
    // read.
    EXPECT_EQ(w.foreground_at(4), std::nullopt);
}

// Both colours are set while the edit is still empty, so they have to outlast the later fill.
TEST(ucst_ms_rte_format, the_colour_of_all_text_holds_for_text_filled_in_later) {
    rte_on_window w;
    ASSERT_EQ(w.rte->settextcolor(red, false), 1);
    ASSERT_EQ(w.rte->setbackcolor(light_green, false), 1);
    w.fill(QStringLiteral("first\nsecond"));
    // The first and last characters of both lines: "first" is 0 to 4, the break is 5 and "second"
    // is 6 to 11. A colour that held for the first paragraph only would fail at 6.
    for (const int p : {0, 4, 6, 11}) {
        EXPECT_EQ(w.foreground_at(p), rgb(255, 0, 0)) << p;
        EXPECT_EQ(w.background_at(p), rgb(192, 255, 128)) << p;
    }
}

TEST(ucst_ms_rte_format, setbackcolor_and_setcolor_colour_the_selection_or_the_whole_text) {
    struct Case {
        const char* name;
        bool both;  // setcolor, else setbackcolor
        bool selected;
        bool first_line_coloured;  // "abc" of "abc\ndef", with "ef" selected
    };
    const Case cases[] = {
        {"setbackcolor of the selection", false, true, false},
        {"setbackcolor of all text", false, false, true},
        {"setcolor of the selection", true, true, false},
        {"setcolor of all text", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w;
        w.fill(QStringLiteral("abc\ndef"));
        w.select(5, 7);
        // Read before the call, because a new edit's text may have no colour of its own;
        // setbackcolor must leave whatever is found here.
        const std::optional<QColor> text_colour = w.foreground_at(6);
        const int16_t result = c.both ? w.rte->setcolor(blue, light_green, c.selected)
                                      : w.rte->setbackcolor(light_green, c.selected);
        EXPECT_EQ(result, 1);
        const QColor back = rgb(192, 255, 128);
        EXPECT_EQ(w.background_at(5), back);
        EXPECT_EQ(w.background_at(6), back);
        EXPECT_EQ(w.background_at(0) == back, c.first_line_coloured);
        // "d" shares its line with the selected "ef", so this shows that the selection's colour
        // does not spread to the whole paragraph.
        EXPECT_EQ(w.background_at(4) == back, c.first_line_coloured);
        if (c.both) {
            EXPECT_EQ(w.foreground_at(6), rgb(0, 0, 255));
            EXPECT_EQ(w.foreground_at(0) == rgb(0, 0, 255), c.first_line_coloured);
        } else {
            EXPECT_EQ(w.foreground_at(6), text_colour);  // the text colour stays
        }
    }

    // The block dump's way: the whole pane in its colours, then ranges.
    rte_on_window w;
    w.fill(QStringLiteral("00 01 02 03"));
    ASSERT_EQ(w.rte->setcolor(window_text, window_background, false), 1);
    // "01" is at 3 and 4 and "03" at 9 and 10; the space at 5 must keep the pane's colour.
    w.select(3, 5);
    ASSERT_EQ(w.rte->setbackcolor(red, true), 1);
    w.select(9, 11);
    ASSERT_EQ(w.rte->setbackcolor(transparent, true), 1);
    const QPalette& palette = w.rte->palette();
    EXPECT_EQ(w.background_at(0), dw_color(window_background, palette));
    EXPECT_EQ(w.background_at(3), rgb(255, 0, 0));
    EXPECT_EQ(w.background_at(4), rgb(255, 0, 0));
    EXPECT_EQ(w.background_at(5), dw_color(window_background, palette));
    // A transparent back colour clears the range's own background, so the pane's colour set before
    // does not come back there.
    EXPECT_EQ(w.background_at(9), std::nullopt);
    EXPECT_EQ(w.foreground_at(10), dw_color(window_text, palette));
}

TEST(ucst_ms_rte_format, a_coloured_range_shows_in_its_colour) {
    rte_on_window w;
    w.rte->uf_set_background(16777215);  // white
    w.fill(QStringLiteral("xxxxxxxxxxxxxxxxxxxx"));
    w.select(5, 15);
    ASSERT_EQ(w.rte->setbackcolor(light_green, true), 1);
    w.select(0, 0);  // the selection's own highlight would hide the colour
    test::settle();
    const QImage image = w.rte->grab().toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            green += image.pixelColor(x, y) == rgb(192, 255, 128);
    // The ten coloured characters cover far more than 50 pixels, but the exact number depends on
    // the font and on what the letters cover, so only a low bound is checked.
    EXPECT_GT(green, 50);
}

TEST(ucst_ms_rte_format, program_colours_are_no_edit_step) {
    struct Case {
        const char* name;
        bool modified;
        bool typed;  // the user typed before, so there was something to undo
    };
    // Both modified states are tried, since a setter that forced the flag to one fixed value would
    // pass with the other.
    const Case cases[] = {
        {"unmodified", false, false},
        {"modified", true, false},
        {"after typing", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rte_on_window w;
        w.fill(QStringLiteral("abcdef"));
        if (c.typed) {
            w.edit().setFocus();
            w.select(6, 6);
            QTest::keyClicks(&w.edit(), QStringLiteral("g"));
            ASSERT_TRUE(w.edit().document()->isUndoAvailable());
        }
        // Set after the fill and the typing, which may change the flag themselves; the spies also
        // start only now, so they count nothing but the colour and style calls.
        w.edit().document()->setModified(c.modified);
        QSignalSpy edited(w.rte, &ucst_ms_rte::rte_editchanged);
        QSignalSpy text_changed(&w.edit(), &QTextEdit::textChanged);
        w.select(1, 3);
        ASSERT_EQ(w.rte->setbackcolor(red, true), 1);
        ASSERT_EQ(w.rte->setcolor(blue, light_green, false), 1);
        ASSERT_EQ(w.rte->settextcolor(red, true), 1);
        ASSERT_EQ(w.rte->settextstyle(style::bold, true), 1);
        test::settle();
        EXPECT_EQ(edited.count(), 0);
        EXPECT_EQ(text_changed.count(), 0);
        EXPECT_EQ(w.edit().document()->isModified(), c.modified);
        // Undo cannot take a colour back.
        w.edit().document()->undo();
        // The last call for each range wins: setcolor made everything blue on light green, then
        // settextcolor turned 1 and 2 red. Only positions before the typed "g" are read, so it
        // does not matter whether undo removed that letter.
        EXPECT_EQ(w.foreground_at(1), rgb(255, 0, 0));
        EXPECT_EQ(w.background_at(0), rgb(192, 255, 128));
        EXPECT_EQ(styles(w, 1, 3), "B|B");
    }
}

TEST(ucst_ms_rte_format, the_background_is_the_host_s_backcolor) {
    rte_on_window w;
    w.rte->uf_set_background(light_green);
    EXPECT_EQ(w.rte->uf_get_background(), light_green);
    EXPECT_EQ(w.rte->backcolor, light_green);
    // One value behind three ways of reading it; below, it is written through set_newbackcolor and
    // read through uf_get_background.
    EXPECT_EQ(w.rte->newbackcolor(), light_green);
    test::settle();
    // The empty pane shows the colour.
    const QImage image = w.edit().viewport()->grab().toImage();
    // With no text in the pane, the middle pixel can only be background.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2), rgb(192, 255, 128));

    w.rte->set_newbackcolor(window_background);
    EXPECT_EQ(w.rte->uf_get_background(), window_background);
    test::settle();
    const QImage again = w.edit().viewport()->grab().toImage();
    EXPECT_EQ(again.pixelColor(again.width() / 2, again.height() / 2),
              dw_color(window_background, w.rte->palette()));
}

TEST(ucst_ms_rte_format, uf_reset_font_gives_the_edit_the_host_s_font) {
    struct Case {
        const char* face;
        // A negative textsize is a size in points, and a point is 20 twips: -8 gives 8 points and
        // 160 twips.
        int16_t textsize, weight;
        int point_size;
        bool bold;
        int32_t twips;
    };
    const Case cases[] = {
        {"Arial", -8, 400, 8, false, 160},
        {"Courier New", -10, 700, 10, true, 200},
        {"Tahoma", -12, 400, 12, false, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // The control's constructor() is held back so that the face, size and weight are in place
        // before it runs.
        rte_on_window w(false);
        w.rte->facename = QString::fromUtf8(c.face);
        w.rte->textsize = c.textsize;
        w.rte->weight = c.weight;
        w.rte->constructor();
        w.rte->uf_reset_font();
        EXPECT_EQ(w.edit().font().pointSize(), c.point_size);
        EXPECT_EQ(w.edit().font().bold(), c.bold);
        EXPECT_EQ(w.edit().font().family(), QString::fromUtf8(c.face));
        // Text filled in shows in that font.
        w.fill(QStringLiteral("text"));
        EXPECT_EQ(w.font_at(1).pointSize(), c.point_size);
        EXPECT_EQ(w.font_at(1).family(), QString::fromUtf8(c.face));
        EXPECT_EQ(w.font_at(1).bold(), c.bold);

        const ucst_ms_rte::s_charformat& f = w.rte->istr_init_charformat;
        EXPECT_EQ(f.cbsize, 60);
        // Compared as unsigned because the mask has its top bit set and would be negative as a
        // signed 32-bit number.
        EXPECT_EQ(static_cast<uint32_t>(f.dwmask), 0xA800000Fu);
        EXPECT_EQ(f.dweffects, c.bold ? 1 : 0);
        EXPECT_EQ(f.yheight, c.twips);
        EXPECT_EQ(f.bcharset, 0);
        EXPECT_EQ(QString::fromLatin1(f.szfacename.data()), QString::fromUtf8(c.face));
    }
}

TEST(ucst_ms_rte_format, without_an_edit_the_setters_fail_and_nothing_is_read) {
    // There is no edit here, so the helpers that go through edit(), such as fill and select, must
    // not be called: they would dereference a null pointer.
    rte_on_window w(false);
    ASSERT_EQ(w.rte->il_hwnd, nullptr);
    EXPECT_EQ(w.rte->settextstyle(true, true, false, false, true, true), -1);
    // A supported single style returns 0 without an edit, while the six-flag form and an
    // unsupported style return -1.
    EXPECT_EQ(w.rte->settextstyle(style::bold, true), 0);
    EXPECT_EQ(w.rte->settextstyle(style::subscript, true), -1);
    EXPECT_FALSE(w.rte->gettextstyle(style::bold));
    EXPECT_EQ(w.rte->settextcolor(red), -1);
    EXPECT_EQ(w.rte->settextcolor(red, false), -1);
    EXPECT_EQ(w.rte->setbackcolor(red, true), -1);
    EXPECT_EQ(w.rte->setcolor(red, blue, false), -1);
    w.rte->uf_set_background(blue);
    // The background is kept by the control itself, so it can be set and read back with no edit to
    // show it.
    EXPECT_EQ(w.rte->uf_get_background(), blue);
    w.rte->uf_reset_font();
    EXPECT_EQ(w.rte->istr_init_charformat.cbsize, 60);
    // uf_reset_font still fills in the structure's size, but the text height stays 0.
    EXPECT_EQ(w.rte->istr_init_charformat.yheight, 0);
}

}  // namespace
}  // namespace tarnvik
