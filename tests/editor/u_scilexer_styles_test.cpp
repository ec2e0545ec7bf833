/*
 * Drives the editor component through its own operations and reads the outcome back from Scintilla
 * with query messages, next to the public fields that mirror it. The keyword lists are asked for
 * without an editor; the other tests build a fresh component, so no lexer, font or margin state
 * passes from one test to the next. For highlighting the order matters: text and set-up come
 * first, then a forced pass of the lexer, and then the style numbers can be read at a position.
 * Colours are plain integers with red in the lowest byte throughout.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPalette>
#include <QRegularExpression>
#include <QStringList>

#include "editor/scilexer_probe.h"
#include "editor/u_scilexer.h"

namespace tarnvik {

namespace {

using test::send;
using test::set_text;

// Packs a colour as 0x00BBGGRR, the layout Scintilla uses: rgb(160, 160, 164) is 160 + 40960 +
// 10747904 = 10789024. Nothing is masked, so each part must stay within 0 to 255 or it spills into
// the next byte.
constexpr int32_t rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// The four lists as the editor's documentation gives them, word by word.
const QString sql_keywords = QStringLiteral(
    "add all alter and any as asc begin between break by call cascade case "
    "cast check checkpoint close comment commit connect constraint "
    "continue convert create cross current cursor dbspace declare default "
    "delete desc distinct do drop dynamic else elseif encrypted end endif "
    "escape exception exec execute exists fetch first for foreign from "
    "full grant group having holdlock identified if in index inner inout "
    "insensitive insert instead into is isolation join key left like lock "
    "match membership message mode modify natural new no noholdlock not "
    "null of off on open option or order others out outer passthrough "
    "precision prepare primary print privileges procedure publication "
    "raiserror readtext references release remote rename resource restrict "
    "return revoke right rollback save savepoint scroll select set share "
    "some sqlcode sqlstate start stop subtransaction synchronize "
    "syntax_error table temporary then to top trigger truncate tsequal "
    "union unique unknown update user using validate values variable "
    "varying view when where while with work writetext");
// Adjacent literals are joined with nothing between them, so every source line but the last has to
// end in a blank; without it "money" and "long" would merge into "moneylong". The blank that
// closes the component's own lists is left out here and added in the comparison.
const QString sql_types = QStringLiteral(
    "binary bit char date datetime decimal double float integer int money "
    "long numeric real smalldatetime smallint smallmoney text time "
    "timestamp tinyint varbinary varchar");
const QString pb_keywords = QStringLiteral(
    "alias and autoinstantiate call case catch choose close commit connect "
    "constant continue create cursor declare delete describe descriptor "
    "destroy disconnect do dynamic else elseif end enumerated event "
    "execute exit external false fetch finally first for forward from "
    "function global goto halt if immediate indirect insert into intrinsic "
    "is last library loop native next not of on open or parent post "
    "prepare prior private privateread privatewrite procedure protected "
    "protectedread protectedwrite prototypes public readonly ref return "
    "rollback rpcfunc select selectblob shared static step subroutine "
    "super system systemread systemwrite then this throw throws to trigger "
    "true try type until update updateblob using variables while with "
    "within");
// The order is part of what is compared: integer stands before int and longlong before long, so
// sorting this list would break the test.
const QString pb_types = QStringLiteral(
    "blob boolean byte char character date datetime decimal dec double "
    "integer int longlong long real string time unsignedinteger "
    "unsignedint uint unsignedlong ulong");

// Scintilla writes the name with a closing zero into the buffer, and constData() ends the
// conversion at that zero, so the unused rest never reaches the string. The casts pick the
// SendScintilla overload that takes a writable pointer as its last argument.
QString style_font(const u_scilexer& editor, int style) {
    QByteArray name(256, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, static_cast<unsigned long>(style),
                         static_cast<void*>(name.data()));
    return QString::fromUtf8(name.constData());
}

// The buffer must hold the lexer's name and its closing zero; the longest name expected here,
// "cppnocase", needs 10 of the 64 bytes.
QString lexer_language(const u_scilexer& editor) {
    QByteArray name(64, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETLEXERLANGUAGE, 0UL,
                         static_cast<void*>(name.data()));
    return QString::fromUtf8(name.constData());
}

// Scintilla keeps properties as text, so a switch reads back as "1" or "0", and a property that
// was never set reads as an empty string.
QString property(const u_scilexer& editor, const char* key) {
    QByteArray value(64, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_GETPROPERTY, key, value.data());
    return QString::fromUtf8(value.constData());
}

// Lets a test name a piece of text instead of a byte offset. The style is that of the single byte
// at the position found, so a searched text should begin with the character whose style matters,
// such as the quote of a string. Styles exist only after the lexer has run, so call colourise
// first.
long style_at(const u_scilexer& editor, const QString& what, int n = 0) {
    return send(editor, QsciScintillaBase::SCI_GETSTYLEAT,
                static_cast<unsigned long>(test::position_of(editor, what, n)));
}

// An end of -1 means the end of the document. Scintilla otherwise styles lazily, when it needs to
// paint, and reading a style does not start the lexer, so without this call the tests would read
// unstyled text.
void colourise(u_scilexer& editor) {
    send(editor, QsciScintillaBase::SCI_COLOURISE, 0, -1);
}

}  // namespace

// A name that matches no entry gives 16777215, which is also the value of White, so a caller
// cannot tell the two apart by the result.
TEST(u_scilexer_styles, colour_names_match_apart_from_letter_case) {
    struct Case {
        QString name;
        int32_t colour;
    };
    // The later rows write the results as plain numbers, which ties the rgb helper down as well:
    // 255 is pure red in the lowest byte, and 16777215 is 255 + 65280 + 16711680.
    const Case cases[] = {
        {QStringLiteral("Aqua"), rgb(0, 255, 255)},
        {QStringLiteral("Black"), rgb(0, 0, 0)},
        {QStringLiteral("Blue"), rgb(0, 0, 255)},
        {QStringLiteral("Brown"), rgb(150, 75, 0)},
        {QStringLiteral("Cream"), rgb(255, 251, 240)},
        {QStringLiteral("Fuchsia"), rgb(255, 0, 255)},
        {QStringLiteral("Gray"), rgb(128, 128, 128)},
        {QStringLiteral("Green"), rgb(0, 128, 0)},
        {QStringLiteral("Lime"), rgb(0, 255, 0)},
        {QStringLiteral("Maroon"), rgb(128, 0, 0)},
        {QStringLiteral("Medium Gray"), rgb(160, 160, 164)},
        {QStringLiteral("Mint"), rgb(192, 220, 192)},
        {QStringLiteral("Navy"), rgb(0, 0, 128)},
        {QStringLiteral("Olive"), rgb(128, 128, 0)},
        {QStringLiteral("Orange"), rgb(255, 128, 0)},
        {QStringLiteral("Pink"), rgb(255, 0, 128)},
        {QStringLiteral("Purple"), rgb(128, 0, 128)},
        {QStringLiteral("Red"), rgb(255, 0, 0)},
        {QStringLiteral("Silver"), rgb(192, 192, 192)},
        {QStringLiteral("Sky"), rgb(166, 202, 240)},
        {QStringLiteral("Teal"), rgb(0, 128, 128)},
        {QStringLiteral("White"), rgb(255, 255, 255)},
        {QStringLiteral("Yellow"), rgb(255, 255, 0)},
        {QStringLiteral("red"), 255},  // letter case does not matter
        {QStringLiteral("RED"), 255},
        {QStringLiteral("rEd"), 255},
        {QStringLiteral("medium gray"), 10789024},
        {QStringLiteral("MEDIUM GRAY"), 10789024},
        {QStringLiteral(" Red"), 16777215},  // blanks are not trimmed
        {QStringLiteral("Red "), 16777215},
        {QStringLiteral("Medium  Gray"), 16777215},  // two blanks
        {QStringLiteral("grey"), 16777215},          // not a listed name
        {QString(), 16777215},
        {QStringLiteral(""), 16777215},
    };
    // One editor serves all rows, since each call is judged by its return value alone.
    u_scilexer editor;
    for (const auto& c : cases) {
        // EXPECT checks go on after a failure, so the trace is what tells which row went wrong.
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(editor.of_color(c.name), c.colour);
    }
}

TEST(u_scilexer_styles, keyword_lists_are_the_documented_texts) {
    struct Case {
        int16_t keyset;
        QString language;
        QString list;
        int words;
        // Counts the blank behind each word too: the SQL types have 144 letters in 23 words, which
        // makes 144 + 23 = 167.
        int length;
    };
    const Case cases[] = {
        {0, QStringLiteral("sql"), sql_keywords, 154, 1048},
        {1, QStringLiteral("sql"), sql_types, 23, 167},
        {0, QStringLiteral("pb"), pb_keywords, 103, 739},
        {1, QStringLiteral("pb"), pb_types, 22, 161},
        {0, QStringLiteral("SQL"), sql_keywords, 154, 1048},  // the key in any case
        {1, QStringLiteral("Pb"), pb_types, 22, 161},
    };
    // Each round of the group needs at least one lower-case letter or underscore before its blank,
    // so a leading blank, a double blank, a capital or a missing last blank makes the match fail.
    // The underscore is there for "syntax_error".
    static const QRegularExpression one_blank_after_each_word(QStringLiteral("^([a-z_]+ )+$"));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.language).arg(c.keyset).toStdString());
        const QString got = u_scilexer::of_getkeywords(c.keyset, c.language);
        // The component ends its lists with a blank and the constants above do not, hence the
        // added one.
        EXPECT_EQ(got, c.list + QLatin1Char(' '));
        EXPECT_EQ(got.size(), c.length);
        // The closing blank would otherwise yield an empty part at the end, so 154 words would
        // count as 155.
        EXPECT_EQ(got.split(QLatin1Char(' '), Qt::SkipEmptyParts).size(), c.words);
        EXPECT_TRUE(one_blank_after_each_word.match(got).hasMatch());
    }
    // Neighbouring words stay apart.
    const QString sql = u_scilexer::of_getkeywords(0, QStringLiteral("sql"));
    // The blanks at both ends of a pair pin whole words: " break by " cannot match inside a longer
    // word on either side.
    for (const char* pair : {" break by ", " close comment ", " dbspace declare "})
        EXPECT_TRUE(sql.contains(QString::fromLatin1(pair))) << pair;
    // The type lists keep their own order.
    EXPECT_TRUE(u_scilexer::of_getkeywords(1, QStringLiteral("pb"))
                    .contains(QStringLiteral(" integer int longlong long ")));
}

TEST(u_scilexer_styles, other_keys_give_no_list) {
    struct Case {
        int16_t keyset;
        QString language;
    };
    // Keyword sets other than 0 and 1 have no list, whatever the language. "cppnocase" is the name
    // of the lexer that the object source set-up ends with, but the key for its lists is "pb". A
    // blank in front of "sql" counts as part of the key.
    const Case cases[] = {
        {2, QStringLiteral("sql")},       {-1, QStringLiteral("pb")},
        {0, QStringLiteral("cppnocase")}, {0, QString()},
        {1, QStringLiteral(" sql")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.language).arg(c.keyset).toStdString());
        // isEmpty() holds for a null string as well as for an empty one, so either may be
        // returned.
        EXPECT_TRUE(u_scilexer::of_getkeywords(c.keyset, c.language).isEmpty());
    }
}

TEST(u_scilexer_styles, set_ups_choose_lexer_colours_and_comment_prefix) {
    struct Case {
        const char* name;
        // A pointer to a member function lets one loop body run either set-up, and lets the loop
        // compare it to find the opposite one.
        void (u_scilexer::*setup)();
        QString lexer;
        QString prefix;
        // Expected foregrounds by group rather than by style number; the table in the loop spreads
        // them, so one comment colour covers styles 1 to 3 and one string colour covers 6 and 7.
        int32_t comment, number, word, string, word2;
    };
    // The two set-ups swap two colours: SQL has green comments and blue keywords, object source
    // has blue comments and green keywords. Numbers, strings and the second word list look the
    // same in both.
    const Case cases[] = {
        {"sql", &u_scilexer::of_set_sql, QStringLiteral("sql"), QStringLiteral("--"),
         rgb(0, 128, 0), rgb(0, 0, 128), rgb(0, 0, 255), rgb(128, 0, 0), rgb(128, 0, 128)},
        {"object source", &u_scilexer::of_set_powerbuilder, QStringLiteral("cppnocase"),
         QStringLiteral("//"), rgb(0, 0, 255), rgb(0, 0, 128), rgb(0, 128, 0), rgb(128, 0, 0),
         rgb(128, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        // The object source row ends with this same prefix. Its later check tells something only
        // because the SQL set-up runs in between and changes the prefix to "--".
        EXPECT_EQ(editor.is_commentchar, QStringLiteral("//"));  // before any set-up
        // Something other than the set-up's values first, so the set-up is
        // seen to overwrite them; and twice, which leaves the same state.
        (editor.*(c.setup == &u_scilexer::of_set_sql ? &u_scilexer::of_set_powerbuilder
                                                     : &u_scilexer::of_set_sql))();
        (editor.*c.setup)();
        (editor.*c.setup)();
        EXPECT_EQ(lexer_language(editor), c.lexer);
        EXPECT_EQ(editor.is_commentchar, c.prefix);
        // One table fits both rows because Scintilla's SQL and C++ lexers share these style
        // numbers: 1 to 3 are comments, 4 numbers, 5 and 16 the two word lists, 6 and 7 strings.
        // Style 0 is expected to be black.
        const std::pair<int, int32_t> fores[] = {
            {0, 0},      {1, c.comment}, {2, c.comment}, {3, c.comment}, {4, c.number},
            {5, c.word}, {6, c.string},  {7, c.string},  {16, c.word2},
        };
        for (const auto& [style, colour] : fores)
            EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, style), colour)
                << "style " << style;
    }
}

TEST(u_scilexer_styles, set_ups_set_nothing_but_foreground_colours) {
    u_scilexer editor;
    // Both attributes are set before the set-up runs. A set-up that first copied the default style
    // over all styles, as SCI_STYLECLEARALL does, would wipe them and fail here.
    send(editor, QsciScintillaBase::SCI_STYLESETBACK, 5, rgb(1, 2, 3));
    send(editor, QsciScintillaBase::SCI_STYLESETBOLD, 1, 1);
    editor.of_set_sql();
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBACK, 5), rgb(1, 2, 3));
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBOLD, 1), 1);
    // Style 8 is not among the styles that the previous test expects to be coloured, and it reads
    // black after the set-up.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, 8), 0);
}

TEST(u_scilexer_styles, sql_text_is_highlighted_by_its_lists) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("select name, 'text' from t -- a note\n"
                                    "/* block */ declare x integer;\n"
                                    "insert \"quoted\" 42\n"));
    editor.of_set_sql();
    // Has to follow both the text and the set-up, since the pass uses whichever lexer and word
    // lists are in force when it runs.
    colourise(editor);
    EXPECT_EQ(style_at(editor, QStringLiteral("select")), 5);     // keyword
    EXPECT_EQ(style_at(editor, QStringLiteral("declare")), 5);    // keyword
    // "integer" is in the type list and gets 16, while "declare" is in the keyword list and gets
    // 5, so the two lists must reach the lexer as separate sets in this order. "name" is in
    // neither and falls through to 11.
    EXPECT_EQ(style_at(editor, QStringLiteral("integer")), 16);   // type
    EXPECT_EQ(style_at(editor, QStringLiteral("name")), 11);      // an identifier
    EXPECT_EQ(style_at(editor, QStringLiteral("-- a note")), 2);  // line comment
    EXPECT_EQ(style_at(editor, QStringLiteral("/* block")), 1);   // comment
    EXPECT_EQ(style_at(editor, QStringLiteral("'text'")), 7);     // string in single quotes
    EXPECT_EQ(style_at(editor, QStringLiteral("\"quoted\"")), 6);
    EXPECT_EQ(style_at(editor, QStringLiteral("42")), 4);
}

TEST(u_scilexer_styles, powerscript_text_is_highlighted_in_any_letter_case) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("integer li_count // a note\n"
                                    "IF li_count > 0 THEN ls_name = \"text\"\n"
                                    "/* block */ String ls_name 'c' 7\n"));
    // The word lists are in lower case. This set-up chooses the caseless lexer, which lowers a
    // word before looking it up, so "IF" and "String" still find "if" and "string".
    editor.of_set_powerbuilder();
    colourise(editor);
    EXPECT_EQ(style_at(editor, QStringLiteral("IF")), 5);  // keyword, upper case
    EXPECT_EQ(style_at(editor, QStringLiteral("THEN")), 5);
    EXPECT_EQ(style_at(editor, QStringLiteral("integer")), 16);  // type
    EXPECT_EQ(style_at(editor, QStringLiteral("String")), 16);
    EXPECT_EQ(style_at(editor, QStringLiteral("li_count")), 11);  // an identifier
    EXPECT_EQ(style_at(editor, QStringLiteral("// a note")), 2);
    EXPECT_EQ(style_at(editor, QStringLiteral("/* block")), 1);
    EXPECT_EQ(style_at(editor, QStringLiteral("\"text\"")), 6);
    EXPECT_EQ(style_at(editor, QStringLiteral("'c'")), 7);
    EXPECT_EQ(style_at(editor, QStringLiteral("7")), 4);
}

TEST(u_scilexer_styles, font_operations_change_the_default_style_only) {
    u_scilexer editor;
    editor.of_set_sql();
    const QString word_font = style_font(editor, 5);
    const long word_size = send(editor, QsciScintillaBase::SCI_STYLEGETSIZE, 5);
    // The new face must differ from the one the keyword style already has. If they were equal, a
    // change that leaked from the default style into style 5 could not be seen.
    const QString face = word_font == QStringLiteral("DejaVu Sans Mono")
                             ? QStringLiteral("Liberation Mono")
                             : QStringLiteral("DejaVu Sans Mono");

    editor.of_setfont(face);
    editor.of_setfontsize(17);
    editor.of_setfontbold(true);
    editor.of_setfontitalic(true);

    // Style 32 is Scintilla's default style. It returns the name it was given, so the face need
    // not be installed for this to pass.
    EXPECT_EQ(style_font(editor, 32), face);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETSIZE, 32), 17);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBOLD, 32), 1);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETITALIC, 32), 1);
    EXPECT_EQ(editor.ifacename, face);
    EXPECT_EQ(editor.itextsize, 17);
    EXPECT_TRUE(editor.ibold);
    EXPECT_TRUE(editor.iitalic);
    // The lexer's styles keep their own font, size, weight and slant.
    EXPECT_EQ(style_font(editor, 5), word_font);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETSIZE, 5), word_size);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBOLD, 5), 0);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETITALIC, 5), 0);

    // Switching off again shows that the argument is used in both directions, in Scintilla as well
    // as in the fields.
    editor.of_setfontbold(false);
    editor.of_setfontitalic(false);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBOLD, 32), 0);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETITALIC, 32), 0);
    EXPECT_FALSE(editor.ibold);
    EXPECT_FALSE(editor.iitalic);
}

TEST(u_scilexer_styles, line_numbers_take_a_fixed_width) {
    struct Case {
        int lines;
        bool show;
        long width;
    };
    // Line numbers up to 20000 have five digits, yet the margin is expected to stay at 45 pixels,
    // the same as for a single line.
    const Case cases[] = {{1, true, 45}, {20000, true, 45}, {1, false, 0}, {20000, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, shown " << c.show);
        u_scilexer editor;
        // A text has one line more than it has line ends: for 20000 lines this makes 19999 times
        // "x" with a line end and a last "x", and for one line just "x".
        set_text(editor, QStringLiteral("x\n").repeated(c.lines - 1) + QStringLiteral("x"));
        // Setting the opposite first means the second call has to change the margin, also where
        // its value is the one a new editor starts with.
        editor.of_showlinenumbers(!c.show);
        editor.of_showlinenumbers(c.show);
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMARGINWIDTHN, 0), c.width);
        EXPECT_EQ(editor.ib_shownumbers, c.show);
        // Margin 2 belongs to folding, which was not enabled, so it must keep a width of zero.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMARGINWIDTHN, 2), 0);
    }
}

TEST(u_scilexer_styles, view_switches_send_one_or_zero) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        u_scilexer editor;
        editor.of_showindentguides(on);
        editor.of_showwhitespace(on);
        editor.of_showeol(on);
        editor.of_setusepopup(on);
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETINDENTATIONGUIDES), on ? 1 : 0);
        // The two constants are 1 and 0, so the switch can be sent on as a number, as with the
        // guides and the line ends.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETVIEWWS),
                  on ? QsciScintillaBase::SCWS_VISIBLEALWAYS : QsciScintillaBase::SCWS_INVISIBLE);
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETVIEWEOL), on ? 1 : 0);
        EXPECT_EQ(editor.ib_indentguides, on);
        // Scintilla has no message that reports the popup setting, so the field is what can be
        // checked.
        EXPECT_EQ(editor.ib_usepopup, on);
    }
}

TEST(u_scilexer_styles, margin_and_selection_colours) {
    u_scilexer editor;
    // Right after construction: the margin and selection colours.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBACK, 33), rgb(185, 210, 248));
    // Style 33 is the one Scintilla uses for line numbers, so the margin's text and background are
    // two attributes of a single style. The selection colour is checked through its field alone.
    editor.of_setmargintextcolor(rgb(10, 20, 30));
    editor.of_setmarginbackcolor(rgb(40, 50, 60));
    editor.of_setselectcolor(rgb(70, 80, 90));
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, 33), rgb(10, 20, 30));
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETBACK, 33), rgb(40, 50, 60));
    EXPECT_EQ(editor.il_margincolor, rgb(40, 50, 60));
    EXPECT_EQ(editor.il_selectcolor, rgb(70, 80, 90));
}

TEST(u_scilexer_styles, folding_sets_up_the_fold_margin) {
    u_scilexer editor;
    editor.of_set_powerbuilder();
    // A colour other than black goes in first, so that the black read back below must have been
    // written by of_enablefolding.
    send(editor, QsciScintillaBase::SCI_STYLESETFORE, 32, rgb(9, 9, 9));
    editor.of_enablefolding();

    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMARGINWIDTHN, 2), 20);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMARGINTYPEN, 2),
              QsciScintillaBase::SC_MARGIN_SYMBOL);
    // The mask has its highest bit set, so it comes back negative where long has 32 bits; the cast
    // makes the comparison independent of that. Bits 25 to 31 select the seven fold markers, whose
    // numbers appear in the table below.
    EXPECT_EQ(static_cast<uint32_t>(send(editor, QsciScintillaBase::SCI_GETMARGINMASKN, 2)),
              0xFE000000u);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMARGINSENSITIVEN, 2), 1);
    EXPECT_EQ(property(editor, "fold"), QStringLiteral("1"));
    EXPECT_EQ(property(editor, "fold.comment"), QStringLiteral("1"));
    EXPECT_EQ(property(editor, "fold.preprocessor"), QStringLiteral("1"));
    EXPECT_EQ(property(editor, "fold.compact"), QStringLiteral("0"));
    // Marker 30 is a closed fold and 31 an open one, drawn as boxes with a plus (12) and a minus
    // (14). 25 and 26 are the same pair for nested folds, and 27 to 29 draw the connecting lines.
    const std::pair<int, int> symbols[] = {{30, 12}, {31, 14}, {25, 13}, {26, 15},
                                           {27, 11}, {29, 9},  {28, 10}};
    for (const auto& [marker, symbol] : symbols)
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_MARKERSYMBOLDEFINED, marker), symbol)
            << "marker " << marker;
    // The fold-line colour, black at first, is the default style's colour.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, 32), 0);
    // The box markers took the margin colour, which they keep.
    EXPECT_EQ(editor.il_foldforecolor, rgb(185, 210, 248));
    // The first call has already put a colour into il_foldforecolor, so the second one finds it
    // set and does not take the changed margin colour.
    editor.of_setmarginbackcolor(rgb(1, 1, 1));
    editor.of_enablefolding();
    EXPECT_EQ(editor.il_foldforecolor, rgb(185, 210, 248));

    // With a text, the PowerScript lexer folds its blocks.
    set_text(editor, QStringLiteral("if a then\n{\n  b\n}\n"));
    colourise(editor);
    EXPECT_NE(send(editor, QsciScintillaBase::SCI_GETFOLDLEVEL, 1) &
                  QsciScintillaBase::SC_FOLDLEVELHEADERFLAG,
              0);
}

TEST(u_scilexer_styles, fold_colours_wait_for_the_next_set_up) {
    u_scilexer editor;
    // The first call applies black as the fold-line colour. The three setters after it only record
    // their values, so style 32 still reads 0 until the next call.
    editor.of_enablefolding();
    editor.of_setfoldlinecolor(rgb(3, 4, 5));
    editor.of_setfoldboxcolor(rgb(6, 7, 8));
    editor.of_setfoldmarkercolor(rgb(9, 10, 11));
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, 32), 0);
    editor.of_enablefolding();
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_STYLEGETFORE, 32), rgb(3, 4, 5));
    EXPECT_EQ(editor.il_foldforecolor, rgb(6, 7, 8));
    EXPECT_EQ(editor.il_foldbackcolor, rgb(9, 10, 11));
    // -1 makes the next set-up take the margin colour again.
    editor.of_setmarginbackcolor(rgb(12, 13, 14));
    // Without the -1 the box colour 6, 7, 8 would stay, whatever the margin colour is.
    editor.of_setfoldboxcolor(-1);
    editor.of_enablefolding();
    EXPECT_EQ(editor.il_foldforecolor, rgb(12, 13, 14));
}

TEST(u_scilexer_styles, system_colours_come_from_the_palette) {
    u_scilexer editor;
    QPalette palette = editor.palette();
    // Three different bytes per colour make a wrong byte order visible: red 0x11, green 0x22 and
    // blue 0x33 must come out as 0x332211, with red lowest.
    palette.setColor(QPalette::Base, QColor(0x11, 0x22, 0x33));
    palette.setColor(QPalette::Text, QColor(0x44, 0x55, 0x66));
    palette.setColor(QPalette::Highlight, QColor(0x77, 0x88, 0x99));
    palette.setColor(QPalette::HighlightedText, QColor(0xAA, 0xBB, 0xCC));
    // palette() returned a reference to the widget's own palette and the changes went into a copy,
    // so they take effect only once the copy is set.
    editor.setPalette(palette);
    struct Case {
        int16_t index;
        uint32_t colour;  // 0x00BBGGRR
    };
    const Case cases[] = {
        {5, 0x332211u},   // window
        {8, 0x665544u},   // window text
        {13, 0x998877u},  // highlight
        {14, 0xCCBBAAu},  // highlight text
        {-1, 0u},         // no such index
        {31, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // An index outside the known ones gives 0, which is the same number as black.
        EXPECT_EQ(editor.of_getsyscolor(c.index), c.colour);
    }
}

}  // namespace tarnvik
