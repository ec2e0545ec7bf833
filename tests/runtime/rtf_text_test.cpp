/*
 * Checks the reading and writing of RTF as a list of runs, pieces of text that share one format.
 * Small builders make the formats a test expects, and describe() turns a document into one string,
 * so that a failed comparison shows which run differs. Some tests write a document and read it
 * back, others read RTF given as text, and malformed input must give a message and no document.
 * Very large inputs are read under a time limit, which a reader whose cost grows much faster than
 * its input exceeds. The last test covers the rewriting of a colour table's first entry.
 */
#include "runtime/rtf_text.h"

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <vector>

#include "support/thread_cpu_clock.h"

namespace tarnvik {
namespace {

// Colours are packed with red in the lowest byte, green times 256 and blue times 65536. The reader
// must pack \red0\green0\blue255 the same way, to 255 * 65536 = 16711680; in the opposite byte
// order red and blue would change places.
constexpr int32_t red = 255;
constexpr int32_t blue = 255 * 65536;
constexpr int32_t light_green = 192 + 256 * 255 + 65536 * 128;  // 8454080

// Sizes count half points, as \fs does, so 28 means 14 points. The fields not set here keep the
// defaults of rtf_format, which leaves both colours automatic.
rtf_format bold_in(const QString& face, int32_t half_points) {
    rtf_format f;
    f.bold = true;
    f.face = face;
    f.half_points = half_points;
    return f;
}

// An unset colour means the automatic one, so in_colour(0), which is black, differs from a default
// format.
rtf_format in_colour(int32_t color) {
    rtf_format f;
    f.color = color;
    return f;
}

rtf_format on_colour(int32_t background) {
    rtf_format f;
    f.background = background;
    return f;
}

rtf_format sized(const QString& face, int32_t half_points) {
    rtf_format f;
    f.face = face;
    f.half_points = half_points;
    return f;
}

rtf_format with_face(const QString& face) {
    rtf_format f;
    f.face = face;
    return f;
}

// Gives the runs as text for failure messages. Bold "Red" in red on blue, Arial at 20 half points,
// becomes "[Red|b cf255 bg16711680 Arial 20]". An unset colour shows as "-", which keeps it apart
// from black, shown as 0. The text itself is not escaped, so a line break in a run appears as one.
std::string describe(const rtf_document& d) {
    std::string out;
    for (const rtf_run& r : d.runs) {
        const rtf_format& f = r.format;
        out += "[" + r.text.toStdString() + "|" + (f.bold ? "b" : "") + (f.italic ? "i" : "") +
               (f.underline ? "u" : "") + (f.strikeout ? "s" : "") + " cf" +
               (f.color ? std::to_string(*f.color) : "-") + " bg" +
               (f.background ? std::to_string(*f.background) : "-") + " " + f.face.toStdString() +
               " " + std::to_string(f.half_points) + "]";
    }
    return out;
}

// Sends each list of runs through rtf_write and rtf_read. This holds the two to each other, not to
// the words the writer chooses; apart from the header, those are checked in the next test.
TEST(rtf_text, what_is_written_reads_back_as_the_same_runs) {
    rtf_format bold;
    bold.bold = true;
    rtf_format all_styles;
    all_styles.bold = all_styles.italic = all_styles.underline = all_styles.strikeout = true;
    rtf_format coloured;
    coloured.color = red;
    coloured.background = light_green;
    rtf_format background_only;
    background_only.background = blue;
    // Inside this test the variable hides the function sized(), so the format is built from
    // with_face() and a size set by hand.
    rtf_format sized = with_face("Courier New");
    sized.half_points = 20;
    // Colour 0 is set, not left out: it must come back as black and not as the automatic colour.
    rtf_format black;
    black.color = 0;

    struct Case {
        const char* name;
        std::vector<rtf_run> runs;
    };
    // Neighbouring runs differ in format, so the number of runs must survive as well. The formats
    // given as {} come after styled ones on purpose: the writer has to switch off what the run
    // before switched on.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"plain text", {{"Hello, world", {}}}},
        {"paragraphs, tabs and line breaks",
         {{"first\nsecond\tcolumn\nthird\u2028same paragraph\n\n", {}}}},
        {"styles switched on and off", {{"a", {}}, {"b", bold}, {"c", all_styles}, {"d", {}}}},
        {"text and background colours",
         {{"red on green", coloured},
          {"plain", {}},
          {"on blue", background_only},
          {"black", black}}},
        // The colour table holds each colour once, text and background alike.
        {"one colour for text and background", {{"x", in_colour(red)}, {"y", on_colour(red)}}},
        {"faces and sizes, and back to the default size",
         {{"big", bold_in("Arial", 28)},
          {"mono", sized},
          {"default", with_face("Arial")},
          {"none", {}}}},
        {"characters RTF escapes", {{"back\\slash {braces} ;semicolon", {}}}},
        {"characters of the code page", {{"caf\u00e9 \u20ac5 \u00a0 \u00ff", {}}}},
        {"characters outside the code page", {{"\u03b1\u03b2 \u4e2d \U0001F600 \u0081", {}}}},
        {"text starting with digits and blanks after a word",
         {{"1", bold}, {" 2 ", {}}, {"-3", bold}}},
        {"a face with characters to escape", {{"x", with_face("Odd {Face} \u00e9")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rtf_document document;
        // The document is built with append(), as the expected ones of the other tests are, and
        // not by filling the runs directly.
        for (const rtf_run& r : c.runs)
            document.append(r.text, r.format);
        const QString written = rtf_write(document);
        EXPECT_TRUE(written.startsWith(QStringLiteral("{\\rtf1\\ansi"))) << written.toStdString();
        QString error;
        const std::optional<rtf_document> read = rtf_read(written, &error);
        // Stops the whole test, later cases included, since the lines below dereference the
        // result.
        ASSERT_TRUE(read.has_value()) << error.toStdString() << "\n" << written.toStdString();
        // The described form comes first for a readable message. The comparison after it covers
        // the documents themselves, including differences that the unescaped text of describe()
        // could hide.
        EXPECT_EQ(describe(*read), describe(document)) << written.toStdString();
        EXPECT_EQ(*read, document);
    }
}

// The empty entry before the first semicolon is number 0, the automatic colour, so the first real
// colour gets number 1. Without that entry, red would be number 0 and mean something else to a
// reader.
TEST(rtf_text, writes_the_colour_table_with_the_empty_automatic_entry_first) {
    rtf_document red_text;
    red_text.append(u"alarm", in_colour(red));
    const QString written = rtf_write(red_text);
    EXPECT_TRUE(written.contains(QStringLiteral("{\\colortbl ;\\red255\\green0\\blue0;}")))
        << written.toStdString();
    // The run has no face, yet the font table is still written, with an empty name for font 0.
    EXPECT_TRUE(written.contains(QStringLiteral("{\\fonttbl{\\f0\\fnil\\fcharset0 ;}}")))
        << written.toStdString();

    rtf_document plain;
    plain.append(u"no colour", with_face("Arial"));
    const QString plain_written = rtf_write(plain);
    // A document without colours gets no colour table, not even one with the automatic entry
    // alone.
    EXPECT_FALSE(plain_written.contains(QStringLiteral("colortbl"))) << plain_written.toStdString();
    EXPECT_TRUE(plain_written.contains(QStringLiteral("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}")))
        << plain_written.toStdString();
}

// Follows a typical rich edit control's output word by word. The generator group, the words that
// carry no format and the line ends after \par must leave no trace in the runs.
TEST(rtf_text, reads_what_richedit_writes) {
    const QString rtf = QStringLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
        "{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\*\\generator Riched20 "
        "5.50.99.2050;}\\viewkind4\\uc1\\pard\\cf1\\highlight2\\b\\f0\\fs20 "
        "Red\\cf0\\highlight0\\b0  plain\\par\r\n"
        "\\i\\f1 x\\i0\\ul u\\ulnone\\strike s\\strike0\\par\r\n}\r\n");
    rtf_format red_bold = bold_in("Arial", 20);
    red_bold.color = red;
    red_bold.background = blue;
    // \cf0 and \highlight0 go back to the automatic colours, so these formats have none set. The
    // size of 20 half points stays in force when \f1 changes the face.
    rtf_format arial = sized("Arial", 20);
    rtf_format courier = sized("Courier New", 20);
    rtf_format italic = courier;
    italic.italic = true;
    rtf_format underline = courier;
    underline.underline = true;
    rtf_format strike = courier;
    strike.strikeout = true;
    rtf_document expected;
    expected.append(u"Red", red_bold);
    expected.append(u" plain\n", arial);  // one blank ends \b0, the second is text
    expected.append(u"x", italic);
    expected.append(u"u", underline);
    expected.append(u"s", strike);
    // The last \par comes after \strike0, so its line break is a run of its own in plain Courier
    // New. The first one above shares the format of " plain" and belongs to that run.
    expected.append(u"\n", courier);
    QString error;
    const std::optional<rtf_document> read = rtf_read(rtf, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(describe(*read), describe(expected));
    EXPECT_EQ(read->plain_text(), QStringLiteral(" plain\nxus\n").prepend(u"Red"));
}

// Compares the plain text alone; formats have their own tests. The expected strings spell
// characters outside ASCII as UTF-8 bytes.
TEST(rtf_text, reads_the_subset_s_words_and_escapes) {
    struct Case {
        const char* rtf;
        const char* text;  // UTF-8
        const char* rule;
    };
    const Case cases[] = {
        {R"({\rtf1 a\\b\{c\}d})", "a\\b{c}d", "escaped backslash and braces"},
        {R"({\rtf1 caf\'e9 \'80})", "caf\xc3\xa9 \xe2\x82\xac", "\\'hh in Windows-1252"},
        {R"({\rtf1 \u945?\u-3913?})", "\xce\xb1\xef\x82\xb7",
         "\\uN skips one stand-in; negative N is 65536 + N"},
        {R"({\rtf1\uc2 \u945xx!})", "\xce\xb1!", "\\uc2 skips two stand-ins"},
        {R"({\rtf1\uc0 \u945x})", "\xce\xb1x", "\\uc0 skips nothing"},
        {R"({\rtf1 \u945\'3f!})", "\xce\xb1!", "a \\'hh counts as one stand-in"},
        {R"({\rtf1 {\uc3\u945}x})", "\xce\xb1x", "the end of a group ends the skipping"},
        {R"({\rtf1 a\par b\line c\tab d\~e\-f})",
         "a\nb\xe2\x80\xa8"
         "c\td\xc2\xa0"
         "ef",
         "breaks and named characters"},
        {"{\\rtf1 a\\\r\nb}", "a\nb", "a backslash before a line end is \\par"},
        {"{\\rtf1 a\r\nb\nc}", "abc", "line ends of the text itself are not breaks"},
        {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         "\xe2\x80\x94\xe2\x80\x93\xe2\x80\xa2\xe2\x80\x98\xe2\x80\x99\xe2\x80\x9c\xe2\x80\x9d",
         "named punctuation"},
        {R"({\rtf1 {\*\generator x;}{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\*\unknown y}visible})",
         "visible", "ignorable and hidden destinations"},
        {R"({\rtf1 {\pict\bin4 {}\}}x})", "x", "\\binN skips raw bytes, braces included"},
        {R"({\rtf1 {\header page}{\footnote note}{\object{\objdata 01}}z})", "z",
         "hidden destinations"},
        {R"({\rtf1 \foo123 \bar text})", "text", "unknown words are ignored"},
        {R"({\rtf1 a{\field{\*\fldinst HYPERLINK x}{\fldrslt shown}}b})", "ashownb",
         "a field shows its result"},
        {"{\\rtf1 a}\r\n\n  ", "a", "white space after the document"},
        {R"({\rtf1 a\u-1?})", "a\xef\xbf\xbf", "\\u-1 is U+FFFF"},
        {R"({\rtf1 \u128512?})", "\xf0\x9f\x98\x80", "a code point above 65535"},
        {R"({\rtf1 \u2000000?x})", "\xef\xbf\xbdx", "a number that is no character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        QString error;
        const std::optional<rtf_document> read = rtf_read(QString::fromUtf8(c.rtf), &error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        EXPECT_EQ(read->plain_text(), QString::fromUtf8(c.text));
    }
}

// A closing brace brings back the format in force at its opening brace, so "d" is bold red again
// after the italic "c", and "e" has neither. \plain instead drops the format within the same
// group.
TEST(rtf_text, groups_keep_their_format_and_plain_resets_it) {
    const QString rtf = QStringLiteral(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Tahoma;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\f1\\fs16 a{\\b\\cf1 b{\\i c}d}e\\b\\ul\\strike\\cb1 f\\plain g\\cf9 h\\highlight1 "
        "i\\chcbpat0 j"
        "\\b\\b0 k\\ul\\ul0 l\\ulw m\\striked1 n\\striked0 o}");
    const rtf_format tahoma = sized("Tahoma", 16);
    rtf_format b = tahoma;
    b.bold = true;
    b.color = red;
    rtf_format bi = b;
    bi.italic = true;
    rtf_format f = tahoma;
    f.bold = f.underline = f.strikeout = true;
    f.background = red;
    // "g" and "h" are appended apart, as are "jk" and "l", though their formats are equal. The
    // comparison holds only if append() and the reader both join neighbours of one format into a
    // single run.
    rtf_document expected;
    expected.append(u"a", tahoma);
    expected.append(u"b", b);
    expected.append(u"c", bi);
    expected.append(u"d", b);
    expected.append(u"e", tahoma);
    expected.append(u"f", f);
    rtf_format after_plain;  // \plain without a \deff: no face, no size
    expected.append(u"g", after_plain);
    expected.append(u"h", after_plain);  // a colour number beyond the table: automatic
    rtf_format highlighted = after_plain;
    highlighted.background = red;
    expected.append(u"i", highlighted);
    expected.append(u"jk", after_plain);
    expected.append(u"l", after_plain);
    rtf_format underlined = after_plain;
    underlined.underline = true;
    expected.append(u"m", underlined);
    rtf_format struck = underlined;
    struck.strikeout = true;
    expected.append(u"n", struck);
    expected.append(u"o", underlined);
    QString error;
    const std::optional<rtf_document> read = rtf_read(rtf, &error);
    ASSERT_TRUE(read.has_value()) << error.toStdString();
    EXPECT_EQ(describe(*read), describe(expected));
}

// \deff1 stands before the font table, so its number can be turned into a face only once the table
// has been read. \plain must return to that default, not to the font last named.
TEST(rtf_text, the_default_font_applies_until_a_font_is_named) {
    // The table lists its fonts without a group for each, ended by semicolons. The \panose group
    // lies inside the second entry, and its digits must not become part of the name "Courier New".
    const QString rtf = QStringLiteral(
        "{\\rtf1\\deff1{\\fonttbl\\f0\\fnil Arial;\\f1\\fmodern{\\*\\panose 0203}Courier "
        "New;}a\\f0 b\\plain c}");
    rtf_document expected;
    expected.append(u"a", with_face("Courier New"));
    expected.append(u"b", with_face("Arial"));
    expected.append(u"c", with_face("Courier New"));
    const std::optional<rtf_document> read = rtf_read(rtf);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(describe(*read), describe(expected));
}

TEST(rtf_text, refuses_malformed_input_with_a_message) {
    // The document's own group counts too, so this reaches a depth of rtf_max_depth + 1. The
    // braces balance, which leaves the depth as the one reason to refuse it.
    const QString too_deep = QStringLiteral("{\\rtf1 ") + QString(rtf_max_depth, u'{') +
                             QString(rtf_max_depth + 1, u'}');
    struct Case {
        QString rtf;
        const char* rule;
    };
    // Several cases lie just past a limit: 2147483648 is one more than a signed 32-bit number
    // holds, and 33 letters is one more than a word may have. Even a blank before the header is
    // refused, while white space after the document is accepted in the test of words and escapes.
    const Case cases[] = {
        {"", "nothing"},
        {"plain text", "no RTF header"},
        {" {\\rtf1 a}", "something before the header"},
        {"{\\rtf1 abc", "a group not closed"},
        {"{\\rtf1 {\\b abc}", "an inner group not closed"},
        {"{\\rtf1 abc}}", "a closing brace too many"},
        {"{\\rtf1 abc}x", "text after the document"},
        {"{\\rtf1 {\\rtf1 a}} {\\rtf1 b}", "a second document after the first"},
        {"{\\rtf1 \\", "a backslash at the end"},
        {"{\\rtf1 \\b", "a control word at the end"},
        {"{\\rtf1 \\'4}", "\\' with one hex digit"},
        {"{\\rtf1 \\'", "\\' at the end"},
        {"{\\rtf1 \\'g0}", "\\' with a letter that is no hex digit"},
        {"{\\rtf1 \\fs12345678901 x}", "a number of eleven digits"},
        {"{\\rtf1 \\fs2147483648 x}", "a number beyond 32 bits"},
        {"{\\rtf1 \\fs-2147483649 x}", "a negative number beyond 32 bits"},
        {"{\\rtf1 \\" + QString(33, u'a') + " x}", "a control word of 33 letters"},
        {too_deep, "groups nested deeper than the limit"},
        {"{\\rtf1 {\\pict\\bin9 ab}}", "\\bin longer than the rest"},
        {"{\\rtf1 \\bin-1 x}", "\\bin with a negative count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        QString error;
        // Both halves matter to a caller: no document comes back, and the message is there to be
        // shown.
        EXPECT_FALSE(rtf_read(c.rtf, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }

    // The limits themselves are accepted.
    const QString deepest = QStringLiteral("{\\rtf1 ") + QString(rtf_max_depth - 1, u'{') +
                            QStringLiteral("x") + QString(rtf_max_depth, u'}');
    QString error;
    // One outer group and rtf_max_depth - 1 inner ones make exactly the limit. The next check does
    // the same for 2147483647 and a word of 32 letters.
    EXPECT_TRUE(rtf_read(deepest, &error).has_value()) << error.toStdString();
    EXPECT_TRUE(rtf_read(QStringLiteral("{\\rtf1 \\fs2147483647 \\") + QString(32, u'a') +
                         QStringLiteral(" x}"))
                    .has_value());
}

TEST(rtf_text, long_inputs_take_linear_time) {
    // A stand-in count that skips everything up to the group's end, and a
    // long run of short groups: each character is looked at once.
    const int n = 200'000;
    // The count of two thousand million exceeds the text by far, so the skipping must stop at the
    // closing brace. Of the 200000 x's nothing remains, and the result is the alpha and the "y"
    // after the group.
    const QString skipping =
        QStringLiteral("{\\rtf1{\\uc2000000000 \\u945 ") + QString(n, u'x') + QStringLiteral("}y}");
    QString groups = QStringLiteral("{\\rtf1 ");
    // Each of the 20000 turns gives a bold "a" and a plain e acute. Neighbouring formats differ,
    // so no runs join: 40000 characters in 40000 runs.
    for (int i = 0; i < n / 10; ++i)
        groups += QStringLiteral("{\\b a}\\'e9");
    groups += u'}';
    const auto start = test::thread_cpu_clock::now();
    const std::optional<rtf_document> skipped = rtf_read(skipping);
    const std::optional<rtf_document> grouped = rtf_read(groups);
    const auto took = test::thread_cpu_clock::now() - start;
    ASSERT_TRUE(skipped.has_value());
    EXPECT_EQ(skipped->plain_text(), QStringLiteral("\u03b1y"));
    ASSERT_TRUE(grouped.has_value());
    EXPECT_EQ(grouped->plain_text().size(), n / 10 * 2);
    EXPECT_EQ(grouped->runs.size(), static_cast<std::size_t>(n / 10 * 2));
    // Generous for sanitizer builds; a quadratic reader takes minutes here.
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(rtf_text, a_mebibyte_of_empty_or_blank_groups_reads_in_any_table) {
    // Each group repeats until the text holds a mebibyte: a reader that looks
    // again at what earlier groups left at every group's end takes up to most
    // of a minute on it, a linear one a moment. The tables end with
    // a real entry, so what the groups leave behind shows in the face or
    // colour of the text.
    constexpr qsizetype mebibyte = 1024 * 1024;
    const rtf_format arial = with_face("Arial");
    struct Case {
        const char* shape;
        QString head, group, tail;
        QString text;  // the plain text read; empty: one blank per group
        rtf_format format;
    };
    // The entry after the groups shows whether they left something behind. If a blank group in the
    // colour table counted as an entry, \cf1 would no longer be red; if \f1 without a name
    // disturbed the font table, \f0 would no longer be Arial.
    const Case cases[] = {
        {"blank groups in the font table", "{\\rtf1{\\fonttbl", "{ }", "{\\f0 Arial;}}\\f0 x}", "x",
         arial},
        {"empty groups in the font table", "{\\rtf1{\\fonttbl", "{}", "{\\f0 Arial;}}\\f0 x}", "x",
         arial},
        {"numbered blank font entries", "{\\rtf1{\\fonttbl", "{\\f1  }", "{\\f0 Arial;}}\\f0 x}",
         "x", arial},
        {"blank groups after an entry", "{\\rtf1{\\fonttbl{\\f0 Arial;}", "{ \t }", "}\\f0 x}", "x",
         arial},
        {"blank groups in the colour table", "{\\rtf1{\\colortbl;", "{ }",
         "\\red255\\green0\\blue0;}\\cf1 x}", "x", in_colour(red)},
        {"empty groups in the colour table", "{\\rtf1{\\colortbl;", "{}",
         "\\red255\\green0\\blue0;}\\cf1 x}", "x", in_colour(red)},
        {"blank groups in the style sheet", "{\\rtf1{\\stylesheet", "{ }", "}x}", "x", {}},
        {"empty groups in the document information", "{\\rtf1{\\info", "{}", "}x}", "x", {}},
        {"blank groups in an ignorable destination",
         "{\\rtf1{\\*\\generator",
         "{ }",
         "}x}",
         "x",
         {}},
        {"blank groups in the text", "{\\rtf1 ", "{ }", "}", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Rounding down keeps the text within a mebibyte and less than one group short of it. For
        // the last case, (1048576 - 7 - 1) / 3 gives 349522 groups and 1048574 characters.
        const qsizetype groups = (mebibyte - c.head.size() - c.tail.size()) / c.group.size();
        const QString rtf = c.head + c.group.repeated(groups) + c.tail;
        ASSERT_GE(rtf.size(), mebibyte - c.group.size());
        QString error;
        const auto start = test::thread_cpu_clock::now();
        const std::optional<rtf_document> read = rtf_read(rtf, &error);
        const auto took = test::thread_cpu_clock::now() - start;
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        // Generous for sanitizer builds.
        EXPECT_LT(took, std::chrono::seconds(5));
        const QString text = c.text.isEmpty() ? QString(groups, u' ') : c.text;
        rtf_document expected;
        expected.append(text, c.format);
        EXPECT_EQ(read->plain_text(), text);
        // Cut to 200 characters because the blanks in the text alone would fill a message with
        // some 350000 of them. The next line compares the documents in full.
        EXPECT_EQ(describe(*read).substr(0, 200), describe(expected).substr(0, 200));
        EXPECT_EQ(*read, expected);
    }
}

TEST(rtf_text, one_long_face_under_two_font_numbers_is_not_compared_again_for_each_run) {
    // Two fonts of one long name, taken in turn: the text is one run in that
    // face. Telling the two faces equal must not cost the name's length at
    // every change of font. The measure is the same text that names one font
    // throughout: the same characters, read the same way.
    const QString name(1024 * 1024, u'A');
    const int turns = 100'000;
    // Both variants hold the same two table entries and differ in one digit per turn, so the cost
    // of reading the long names is the same in each and cancels out of the comparison.
    const auto document = [&name, turns](int second_font) {
        // The calls of arg() and repeated() bind to the last literal before the pluses join the
        // pieces, so the table appears once and the turns 100000 times.
        return QStringLiteral("{\\rtf1{\\fonttbl{\\f0 ") + name + QStringLiteral(";}{\\f1 ") +
               name + QStringLiteral(";}}") +
               QStringLiteral("\\f0 x\\f%1 y").arg(second_font).repeated(turns) +
               QStringLiteral("}");
    };
    const auto read_timed = [](const QString& rtf, std::optional<rtf_document>& read) {
        const auto start = test::thread_cpu_clock::now();
        read = rtf_read(rtf);
        return test::thread_cpu_clock::now() - start;
    };
    std::optional<rtf_document> one_font, two_fonts;
    const auto one_font_took = read_timed(document(0), one_font);
    const auto two_fonts_took = read_timed(document(1), two_fonts);
    for (const std::optional<rtf_document>* read : {&one_font, &two_fonts}) {
        ASSERT_TRUE(read->has_value());
        // The font number changes but the face does not, so the 200000 characters must join into
        // one run. This keeps a reader from passing the time limit by treating the two fonts as
        // different.
        ASSERT_EQ((*read)->runs.size(), 1u);
        EXPECT_EQ((*read)->runs[0].format, with_face(name));
        EXPECT_EQ((*read)->plain_text(), QStringLiteral("xy").repeated(turns));
    }
    // A reader that compares the names compares a million characters at
    // each of 2 * 10^5 changes of font: seconds more than one font takes.
    EXPECT_LT(two_fonts_took, 2 * one_font_took + std::chrono::milliseconds(500));
}

TEST(rtf_text, the_first_automatic_colour_entry_becomes_black_when_entries_follow) {
    struct Case {
        QString rtf, expected;
        const char* rule;
    };
    const QString red_table =
        QStringLiteral("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 x}");
    // The function works on the text and needs no full document: the last two inputs have no \rtf1
    // header. Black replaces the empty entry instead of being put before it, which keeps the
    // numbers of the later colours.
    const Case cases[] = {
        {red_table,
         QStringLiteral(
             "{\\rtf1{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}\\cf1 x}"),
         "the empty entry and red: black first, red stays number 1"},
        {QStringLiteral("{\\rtf1{\\colortbl ;}x}"), QStringLiteral("{\\rtf1{\\colortbl ;}x}"),
         "only the empty entry: unchanged"},
        {QStringLiteral("{\\rtf1 x}"), QStringLiteral("{\\rtf1 x}"), "no colour table: unchanged"},
        {QStringLiteral("{\\colortbl ;\\red1\\green2\\blue3;}{\\colortbl ;\\red4\\green5\\blue6;}"),
         QStringLiteral("{\\colortbl\\red0\\green0\\blue0;\\red1\\green2\\blue3;}{\\colortbl "
                        ";\\red4\\green5\\blue6;}"),
         "only the first occurrence changes"},
        {QStringLiteral("{\\ColorTbl ;\\red1;}"), QStringLiteral("{\\ColorTbl ;\\red1;}"),
         "exact case only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(rtf_black_first_colour(c.rtf), c.expected);
    }
    // The rewritten table reads with black as colour 0 and red still as 1.
    const std::optional<rtf_document> read = rtf_read(rtf_black_first_colour(
        QStringLiteral("{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf0 a\\cf1 b}")));
    ASSERT_TRUE(read.has_value());
    rtf_document expected;
    // Before the rewriting, \cf0 would have left the colour unset; now it must read as a set
    // colour of 0.
    expected.append(u"a", in_colour(0));
    expected.append(u"b", in_colour(red));
    EXPECT_EQ(describe(*read), describe(expected));
}

}  // namespace
}  // namespace tarnvik
