/*
 * Checks finding, replacing and marking text, and the line markers that go with it. A find starts
 * from the current selection and selects its hit, so successive finds depend on their order;
 * replace all and mark all cover the whole text wherever the caret is. Positions are bytes of the
 * document. The editor's marker methods count lines from 1 and use 0 for no line, while the raw
 * component messages count from 0, so both countings meet in the marker tests.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "editor/scilexer_probe.h"
#include "editor/u_scilexer.h"

namespace tarnvik {

namespace {

using test::caret;
using test::position_of;
using test::select;
using test::selected_text;
using test::selection_end;
using test::selection_start;
using test::send;
using test::set_text;
using test::text_of;

// One call of of_find and what it must leave behind. A miss keeps the selection it found, so its
// start and end repeat those of the step before, or the starting caret if there was none.
struct find_step {
    bool backwards;
    bool found;
    long start;  // the selection after the step
    long end;
};

}  // namespace

// Forward goes on from the end of the selection and backward from its start, whichever end holds
// the caret. After the hits 0 to 2 and 3 to 5, a backward find starts at 3 and gets 0 to 2;
// starting at the caret, 5, it would select the same hit again. With only a caret at 7, the "ab"
// from 6 to 8 reaches past it and does not count, so 3 to 5 is found.
TEST(u_scilexer_search, find_steps_through_the_text_without_wrapping) {
    struct Case {
        const char* name;
        long anchor, caret;  // before the first step
        std::vector<find_step> steps;
    };
    // "ab" stands at 0, 3, 6 and 9 of "ab ab ab ab".
    const Case cases[] = {
        {"two forward finds select two successive occurrences",
         0,
         0,
         {{false, true, 0, 2}, {false, true, 3, 5}}},
        {"forward at the end does not wrap",
         0,
         0,
         {{false, true, 0, 2},
          {false, true, 3, 5},
          {false, true, 6, 8},
          {false, true, 9, 11},
          {false, false, 9, 11}}},
        {"backward after a forward hit selects the one before it",
         0,
         0,
         {{false, true, 0, 2}, {false, true, 3, 5}, {true, true, 0, 2}}},
        {"forward after a backward hit selects the one after it",
         11,
         11,
         {{true, true, 9, 11}, {true, true, 6, 8}, {false, true, 9, 11}}},
        {"backward without a selection runs from the caret down to 0",
         7,
         7,
         {{true, true, 3, 5}, {true, true, 0, 2}, {true, false, 0, 2}}},
        {"backward from the start finds nothing and does not wrap", 0, 0, {{true, false, 0, 0}}},
        // A selection made from right to left: forward goes on behind it and
        // backward finds the occurrence right before it.
        {"forward after a right-to-left selection goes on behind it", 5, 3, {{false, true, 6, 8}}},
        {"backward after a right-to-left selection finds the one before it",
         8,
         6,
         {{true, true, 3, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, QStringLiteral("ab ab ab ab"));
        select(editor, c.anchor, c.caret);
        // The steps share one editor, because each one has to start from the selection the one
        // before it left.
        for (const auto& step : c.steps) {
            EXPECT_EQ(editor.of_find(QStringLiteral("ab"), false, false, false, step.backwards),
                      step.found);
            EXPECT_EQ(selection_start(editor), step.start);
            EXPECT_EQ(selection_end(editor), step.end);
        }
        // A hit leaves the caret at its end.
        if (c.steps.back().found) {
            EXPECT_EQ(caret(editor), c.steps.back().end);
        }
    }
}

// With whole word both ends of the hit must be word boundaries, with word start only the front.
// "selected" at 9 therefore passes for "select" as a word start but not as a whole word, and the
// "select" inside "reselect" passes neither.
TEST(u_scilexer_search, options_choose_how_text_matches) {
    struct Case {
        const char* text;
        const char* find;
        bool matchcase, wholeword, wordstart;
        long hit;  // -1: none
    };
    // The last two rows hold characters with a meaning in regular expressions. Read as a pattern,
    // "a+b" would need an "a" directly before a "b" and miss this text, and "[y]" would hit the
    // bare "y" at 3 instead of the bracket at 2.
    const Case cases[] = {
        {"Select select", "select", false, false, false, 0},
        {"Select select", "select", true, false, false, 7},
        {"selection select", "select", false, true, false, 10},
        {"reselect selected", "select", false, false, true, 9},
        {"reselect selected", "select", false, true, false, -1},
        {"a.b a+b", "a+b", false, false, false, 4},  // never a regular expression
        {"x [y]", "[y]", false, false, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        u_scilexer editor;
        set_text(editor, QString::fromUtf8(c.text));
        const bool found =
            editor.of_find(QString::fromUtf8(c.find), c.matchcase, c.wholeword, c.wordstart, false);
        EXPECT_EQ(found, c.hit >= 0);
        if (c.hit >= 0) {
            EXPECT_EQ(selection_start(editor), c.hit);
        }
    }
}

// Tells whether a given range is exactly one hit, as needed before replacing a selection. The
// range includes start and excludes end, and the text around it matters too: "cat" from 0 to 3 of
// "catalog" is refused as a whole word.
TEST(u_scilexer_search, a_range_matches_only_as_a_whole_hit_under_the_options) {
    struct Case {
        const char* text;
        long start, end;
        const char* find;
        bool matchcase, wholeword, wordstart, matches;
    };
    // "Two" fills 4 to 7, so a range ending at 6 or starting at 3 must fail although it overlaps
    // the hit. An empty search text matches no range here. In the last row the euro sign is one
    // character but three bytes, which gives 2 to 5.
    const Case cases[] = {
        {"one Two three", 4, 7, "two", false, false, false, true},
        {"one Two three", 4, 7, "two", true, false, false, false},
        {"one Two three", 4, 7, "Two", true, false, false, true},
        {"one Two three", 4, 6, "Two", false, false, false, false},  // part of a hit
        {"one Two three", 3, 7, "Two", false, false, false, false},  // more than a hit
        {"one Two three", 4, 7, "", false, false, false, false},
        {"catalog cat", 0, 3, "cat", false, true, false, false},  // not a whole word
        {"catalog cat", 8, 11, "cat", false, true, false, true},
        {"scatter cat", 1, 4, "cat", false, false, true, false},  // not at a word start
        {"scatter cat", 8, 11, "cat", false, false, true, true},
        {"5 \xe2\x82\xac net", 2, 5, "\xe2\x82\xac", true, false, false, true},  // bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        u_scilexer editor;
        set_text(editor, QString::fromUtf8(c.text));
        EXPECT_EQ(editor.of_rangematches(static_cast<int32_t>(c.start), static_cast<int32_t>(c.end),
                                         QString::fromUtf8(c.find), c.matchcase, c.wholeword,
                                         c.wordstart),
                  c.matches);
    }
}

// Non-ASCII characters take two or three bytes each in this text, so a length counted in
// characters would select or replace too little and cut a character apart.
TEST(u_scilexer_search, lengths_are_counted_in_the_documents_bytes) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("Preis: 5 € „netto“ 7\u00a0€ Ä"));
    ASSERT_TRUE(editor.of_find(QStringLiteral("€"), true, false, false, false));
    EXPECT_EQ(selected_text(editor), QStringLiteral("€"));
    // The first euro sign follows an ordinary blank, so only the second one, behind the no-break
    // space, can match.
    ASSERT_TRUE(editor.of_find(QStringLiteral("\u00a0€"), true, false, false, false));
    EXPECT_EQ(selected_text(editor), QStringLiteral("\u00a0€"));
    // Searches backward, since the quoted word stands before the hit just selected.
    ASSERT_TRUE(editor.of_find(QStringLiteral("„netto“"), true, false, false, true));
    EXPECT_EQ(selected_text(editor), QStringLiteral("„netto“"));

    // The three replacements change the byte length in different ways: the euro sign and "EUR"
    // both take 3 bytes, the quoted word shrinks from 11 bytes to 5, and "EUR" grows from 3 to 6.
    // The positions of later hits have to follow each time.
    EXPECT_EQ(editor.of_replaceall(QStringLiteral("€"), QStringLiteral("EUR"), true, false, false),
              2);
    EXPECT_EQ(
        editor.of_replaceall(QStringLiteral("„netto“"), QStringLiteral("»n«"), true, false, false),
        1);
    EXPECT_EQ(editor.of_replaceall(QStringLiteral("EUR"), QStringLiteral("€€"), true, false, false),
              2);
    EXPECT_EQ(text_of(editor), QStringLiteral("Preis: 5 €€ »n« 7\u00a0€€ Ä"));
    EXPECT_EQ(editor.of_findall(QStringLiteral("€"), true, false, false), 4);
}

// Covers finding in both directions, replace all and mark all. Each has to return before it
// touches any state of the component, not merely report no hit.
TEST(u_scilexer_search, an_empty_search_text_does_nothing) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("abc abc"));
    select(editor, 1, 2);
    // Search flags and target get values that the calls below would not choose: their options are
    // all off and the target is a single byte in the middle. A call that began a search would show
    // up in the checks at the end.
    send(editor, QsciScintillaBase::SCI_SETSEARCHFLAGS, u_scilexer::scfind_matchcase);
    send(editor, QsciScintillaBase::SCI_SETTARGETSTART, 4);
    send(editor, QsciScintillaBase::SCI_SETTARGETEND, 5);

    EXPECT_FALSE(editor.of_find(QString(), false, false, false, false));
    EXPECT_FALSE(editor.of_find(QString(), false, false, false, true));
    EXPECT_EQ(editor.of_replaceall(QString(), QStringLiteral("x"), false, false, false), 0);
    EXPECT_EQ(editor.of_findall(QString(), false, false, false), 0);

    EXPECT_EQ(text_of(editor), QStringLiteral("abc abc"));
    EXPECT_EQ(selection_start(editor), 1);
    EXPECT_EQ(selection_end(editor), 2);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETSEARCHFLAGS), u_scilexer::scfind_matchcase);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETTARGETSTART), 4);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETTARGETEND), 5);
    // -1 means that no line from 0 on carries the editor's marker, so mark all added none.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_MARKERNEXT, 0, u_scilexer::marker_mask), -1);
}

// The search goes on behind each inserted text, and its end moves with the change in length. In
// "one two one" the first hit grows from 3 to 7 bytes, so the search resumes at 7 and finds the
// second "one" at 12 instead of 8. Searching the inserted text again would never finish for "a"
// replaced by "aa".
TEST(u_scilexer_search, replace_all_never_searches_a_replacement_again) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        int32_t count;
        const char* result;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"},
        {"abcabcabc", "abc", "", 3, ""},
        {"one two one", "one", "one one", 2, "one one two one one"},
        {"x-x-x", "-", "", 2, "xxx"},
        {"nothing here", "zz", "y", 0, "nothing here"},
        {"Aa aA", "aa", "b", 2, "b b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" / ") + c.find);
        u_scilexer editor;
        set_text(editor, QString::fromUtf8(c.text));
        // The caret and the selection do not matter: the whole text counts.
        const long end = send(editor, QsciScintillaBase::SCI_GETLENGTH);
        select(editor, end, end);
        EXPECT_EQ(editor.of_replaceall(QString::fromUtf8(c.find), QString::fromUtf8(c.replacement),
                                       false, false, false),
                  c.count);
        EXPECT_EQ(text_of(editor), QString::fromUtf8(c.result));
    }
}

TEST(u_scilexer_search, one_replace_all_is_one_undo_step) {
    u_scilexer editor;
    const QString original = QStringLiteral("a b a b a\nb a");
    set_text(editor, original);
    // Leaves the replacement as the only thing that can be undone, which the SCI_CANUNDO check
    // relies on.
    send(editor, QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    ASSERT_EQ(editor.of_replaceall(QStringLiteral("a"), QStringLiteral("xy"), false, false, false),
              4);
    EXPECT_EQ(text_of(editor), QStringLiteral("xy b xy b xy\nb xy"));
    send(editor, QsciScintillaBase::SCI_UNDO);
    EXPECT_EQ(text_of(editor), original);
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_CANUNDO), 0);
    // Redo must bring back all four replacements at once, as undo took them away.
    send(editor, QsciScintillaBase::SCI_REDO);
    EXPECT_EQ(text_of(editor), QStringLiteral("xy b xy b xy\nb xy"));
}

TEST(u_scilexer_search, whole_text_passes_run_without_modification_notices) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        int32_t (*run)(u_scilexer&);
    };
    const Case cases[] = {
        {"replace all",
         [](u_scilexer& e) {
             return e.of_replaceall(QStringLiteral("a"), QStringLiteral("b"), false, false, false);
         }},
        {"mark all",
         [](u_scilexer& e) { return e.of_findall(QStringLiteral("a"), false, false, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        set_text(editor, QStringLiteral("a a\na"));
        // Narrower than the full event mask, so the check after the run can tell a restored value
        // from one simply set to everything. SC_MOD_CHANGEMARKER is included because mark all
        // changes markers and not text.
        const long mask = QsciScintillaBase::SC_MOD_INSERTTEXT |
                          QsciScintillaBase::SC_MOD_DELETETEXT |
                          QsciScintillaBase::SC_MOD_CHANGEMARKER;
        send(editor, QsciScintillaBase::SCI_SETMODEVENTMASK, mask);
        QSignalSpy modified(&editor, &QsciScintillaBase::SCN_MODIFIED);
        EXPECT_EQ(c.run(editor), 3);
        EXPECT_EQ(modified.count(), 0);
        // The previous mask is back: the next edit is reported again.
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETMODEVENTMASK), mask);
        send(editor, QsciScintillaBase::SCI_INSERTTEXT, 0, reinterpret_cast<long>("z"));
        EXPECT_GT(modified.count(), 0);
    }
}

// A signed 16-bit count ends at 32767, and 40000 would come back as -25536. Both return values
// have to survive beyond that limit.
TEST(u_scilexer_search, counts_are_not_cut_to_sixteen_bits) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("ab\n").repeated(40000));
    EXPECT_EQ(editor.of_findall(QStringLiteral("ab"), true, false, false), 40000);
    EXPECT_EQ(editor.of_replaceall(QStringLiteral("ab"), QStringLiteral("c"), true, false, false),
              40000);
    EXPECT_EQ(text_of(editor), QStringLiteral("c\n").repeated(40000));
}

TEST(u_scilexer_search, mark_all_marks_every_hit_and_selects_the_first) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("cat and cat\nno\ncat\n"));
    // The caret near the last hit does not matter.
    select(editor, 16, 16);
    EXPECT_EQ(editor.of_findall(QStringLiteral("cat"), false, false, false), 3);
    EXPECT_EQ(selection_start(editor), 0);
    EXPECT_EQ(selection_end(editor), 3);
    EXPECT_TRUE(editor.of_markeractive(1));
    EXPECT_FALSE(editor.of_markeractive(2));
    EXPECT_TRUE(editor.of_markeractive(3));
    EXPECT_FALSE(editor.of_markeractive(4));
    // A red circle.
    EXPECT_EQ(send(editor, QsciScintillaBase::SCI_MARKERSYMBOLDEFINED, 1),
              QsciScintillaBase::SC_MARK_CIRCLE);
    // Line 1 holds the marker twice: one delete leaves one.
    editor.of_markerdelete(1);
    EXPECT_TRUE(editor.of_markeractive(1));
    editor.of_markerdelete(1);
    EXPECT_FALSE(editor.of_markeractive(1));

    // A second run adds beside the markers there are; delete all clears them.
    EXPECT_EQ(editor.of_findall(QStringLiteral("cat"), false, false, false), 3);
    EXPECT_EQ(editor.of_findall(QStringLiteral("cat"), false, false, false), 3);
    editor.of_markerdelete(3);
    EXPECT_TRUE(editor.of_markeractive(3));
    editor.of_markerdeleteall();
    for (int32_t line = 1; line <= 4; ++line)
        EXPECT_FALSE(editor.of_markeractive(line)) << line;
}

TEST(u_scilexer_search, markers_next_and_previous_skip_the_given_line) {
    u_scilexer editor;
    set_text(editor, QStringLiteral("1\n2\n3\n4\n5"));
    EXPECT_GE(editor.of_markeradd(0, 2, 255), 0);
    EXPECT_GE(editor.of_markeradd(0, 4, 255), 0);
    struct Case {
        int32_t line;
        int32_t next, prev;
    };
    const Case cases[] = {
        {1, 2, 0}, {2, 4, 0}, {3, 4, 2}, {4, 0, 2}, {5, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(editor.of_markernext(c.line), c.next);
        EXPECT_EQ(editor.of_markerprev(c.line), c.prev);
    }
    // Any marker makes a line active, not only the editor's own.
    send(editor, QsciScintillaBase::SCI_MARKERADD, 2, 5);
    EXPECT_TRUE(editor.of_markeractive(3));
    EXPECT_EQ(editor.of_markernext(2), 4);
    // A line outside the text is refused.
    EXPECT_EQ(editor.of_markeradd(0, 99, 255), -1);
}

TEST(u_scilexer_search, a_hit_inside_a_folded_block_is_shown) {
    struct Case {
        const char* name;
        bool mark_all;
    };
    const Case cases[] = {{"find", false}, {"mark all", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        u_scilexer editor;
        editor.of_set_powerbuilder();
        editor.of_enablefolding();
        set_text(editor, QStringLiteral("if a then\n{\n  needle\n}\nend"));
        // Folding needs the fold levels that the lexer sets while styling, so the whole text, 0 to
        // -1, is styled before the block is folded.
        send(editor, QsciScintillaBase::SCI_COLOURISE, 0, -1);
        send(editor, QsciScintillaBase::SCI_FOLDLINE, 1, QsciScintillaBase::SC_FOLDACTION_CONTRACT);
        // Makes sure the hit's line really is hidden first; otherwise the visibility check after
        // the search would prove nothing.
        ASSERT_EQ(send(editor, QsciScintillaBase::SCI_GETLINEVISIBLE, 2), 0);
        if (c.mark_all) {
            EXPECT_EQ(editor.of_findall(QStringLiteral("needle"), false, false, false), 1);
        } else {
            EXPECT_TRUE(editor.of_find(QStringLiteral("needle"), false, false, false, false));
        }
        EXPECT_EQ(send(editor, QsciScintillaBase::SCI_GETLINEVISIBLE, 2), 1);
        EXPECT_EQ(selected_text(editor), QStringLiteral("needle"));
    }
}

}  // namespace tarnvik
