#include <gtest/gtest.h>
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <memory>

#include "controls/ucst_ms_rte.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

// The worked example: three lines whose breaks count one position each, so
// that the lines start at 0, 5 and 10.
const QString abc = QStringLiteral("ABCD\nEFGH\nIJ");

// A shown control holding `text`, wrapping (no horizontal scroll bar) or not.
struct pane {
    std::unique_ptr<ucst_ms_rte> rte = std::make_unique<ucst_ms_rte>();

    explicit pane(const QString& text, bool hscrollbar = true, QSize size = {400, 200}) {
        rte->hscrollbar = hscrollbar;
        rte->setEnabled(true);
        rte->resize(size);
        rte->constructor();
        rte->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(rte.get()));
        rte->il_hwnd->setPlainText(text);
        test::settle();
    }

    void select(int anchor, int position) {
        QTextCursor cursor = rte->il_hwnd->textCursor();
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        rte->il_hwnd->setTextCursor(cursor);
    }

    std::pair<int, int> selection() {
        int32_t start = -7;
        int32_t end = -7;
        rte->getselection(start, end);
        return {start, end};
    }
};

TEST(ucst_ms_rte_selection, selecttext_places_the_worked_examples_ranges) {
    struct Case {
        int32_t fromline, fromchar, toline, tochar;
        int32_t result;
        int start, end;
        QString selected;
    };
    // The selection before each case is 1 to 3 (B and C).
    const Case cases[] = {
        {1, 0, 1, 4, 1, 0, 4, "ABCD"},
        {2, 1, 2, 3, 1, 6, 8, "FG"},
        {1, 2, 2, 1, 1, 2, 6, "CD\nE"},
        {2, 2, 0, 0, 1, 7, 7, ""},          // a caret between F and G
        {2, 2, 0, 3, 1, 0, 7, "ABCD\nEF"},  // to line 0 with a character: from 0
        {1, 6, 1, 8, 1, 6, 8, "FG"},        // past the end of line 1 into line 2
        {3, 1, 3, 9, 1, 11, 12, "J"},       // past the end of the text: to its end
        {3, 7, 3, 9, 1, 12, 12, ""},
        {1, 2147483647, 3, 2147483647, 1, 12, 12, ""},
        {1, 0, 3, 2, 1, 0, 12, "ABCD\nEFGH\nIJ"},
        // Invalid arguments: -1 and the selection stays.
        {0, 0, 1, 1, -1, 1, 3, "BC"},
        {1, -1, 1, 1, -1, 1, 3, "BC"},
        {1, 0, -1, 0, -1, 1, 3, "BC"},
        {1, 0, 1, -2, -1, 1, 3, "BC"},
        // A line that does not exist: -1 and the caret alone, nothing selected.
        {9, 1, 9, 2, -1, 3, 3, ""},
        {3, 1, 9, 2, -1, 3, 3, ""},
        {4, 0, 1, 1, -1, 3, 3, ""},
    };
    for (const bool wrapping : {false, true}) {
        pane p(abc, !wrapping);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (wrapping ? "wrapping " : "") << c.fromline << ","
                                            << c.fromchar << "," << c.toline << "," << c.tochar);
            p.select(1, 3);
            EXPECT_EQ(p.rte->selecttext(c.fromline, c.fromchar, c.toline, c.tochar), c.result);
            EXPECT_EQ(p.selection(), std::make_pair(c.start, c.end));
            EXPECT_EQ(p.rte->selectedtext(), c.selected);
            EXPECT_EQ(p.rte->selectionlength(), c.end - c.start);
        }
    }
}

TEST(ucst_ms_rte_selection, the_lines_of_the_worked_example) {
    for (const bool wrapping : {false, true}) {
        SCOPED_TRACE(wrapping ? "wrapping" : "not wrapping");
        pane p(abc, !wrapping);
        EXPECT_EQ(p.rte->linecount(), 3);
        struct Case {
            int32_t line, length;
        };
        const Case cases[] = {{1, 4}, {2, 4}, {3, 2}, {4, 0}, {-1, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.line);
            EXPECT_EQ(p.rte->linelength(c.line), c.length);
        }
        // Line 0, like no line, is the caret's line.
        struct Caret {
            int position, length;
        };
        for (const Caret& c : {Caret{0, 4}, Caret{7, 4}, Caret{12, 2}, Caret{10, 2}}) {
            SCOPED_TRACE(c.position);
            p.select(c.position, c.position);
            EXPECT_EQ(p.rte->linelength(), c.length);
            EXPECT_EQ(p.rte->linelength(0), c.length);
        }
    }
}

TEST(ucst_ms_rte_selection, the_selection_reads_back_as_positions_and_plain_text) {
    pane p(abc);
    EXPECT_EQ(p.rte->selecttext(2, 1, 2, 3), 1);
    int32_t start = -1;
    int32_t end = -1;
    EXPECT_EQ(p.rte->getselection(start, end), 2);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(p.rte->selectionlength(), 2);
    EXPECT_EQ(p.rte->selectedtext(), QStringLiteral("FG"));

    // A selection made backwards reads the same.
    p.select(8, 6);
    EXPECT_EQ(p.rte->getselection(start, end), 2);
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(6, 8));

    EXPECT_EQ(p.rte->selecttextall(), 0);
    EXPECT_EQ(p.rte->selectedtext(), abc) << "line breaks as \\n";
    EXPECT_EQ(p.rte->selectionlength(), 12);
    p.select(0, 0);
    EXPECT_EQ(p.rte->selecttextall(ucst_ms_rte::band::summary), 0);
    EXPECT_EQ(p.rte->selectedtext(), abc);
}

TEST(ucst_ms_rte_selection, position_gives_the_line_from_0_and_column_of_the_selections_start) {
    pane p(abc);
    struct Case {
        int anchor, position;
        int32_t line, column;
    };
    const Case cases[] = {
        {10, 10, 2, 0},  // the caret at the start of the third line
        {2, 11, 0, 2},   // a selection over several lines
        {11, 2, 0, 2},   // the same made backwards
        {8, 8, 1, 3},   {12, 12, 2, 2}, {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor << "-" << c.position);
        p.select(c.anchor, c.position);
        int32_t line = -1;
        int32_t column = -1;
        EXPECT_EQ(p.rte->position(line, column), 1);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
    // The four-argument form reads nothing and changes nothing.
    p.select(1, 3);
    EXPECT_EQ(p.rte->position(2, 1, 3, 2), ucst_ms_rte::band::detail);
    EXPECT_EQ(p.selection(), std::make_pair(1, 3));
}

TEST(ucst_ms_rte_selection, without_an_edit_every_answer_is_empty) {
    ucst_ms_rte rte;
    EXPECT_EQ(rte.linecount(), 0);
    EXPECT_EQ(rte.linelength(), 0);
    EXPECT_EQ(rte.linelength(1), 0);
    EXPECT_EQ(rte.selecttext(1, 0, 1, 2), 0);
    EXPECT_EQ(rte.selecttext(0, 0, 1, 2), -1);
    EXPECT_EQ(rte.selecttextall(), 0);
    EXPECT_EQ(rte.selectedtext(), QString());
    int32_t start = -1;
    int32_t end = -1;
    EXPECT_EQ(rte.getselection(start, end), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0);
    EXPECT_EQ(rte.selectionlength(), 0);
    int32_t line = -1;
    int32_t column = -1;
    EXPECT_EQ(rte.position(line, column), 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);
}

TEST(ucst_ms_rte_selection, a_wrapped_paragraph_makes_several_lines_without_break_positions) {
    // Words that a narrow pane must wrap.
    QString paragraph;
    for (int i = 0; i < 30; ++i)
        paragraph += QStringLiteral("word%1 ").arg(i, 2, 10, QLatin1Char('0'));
    const QString text = paragraph + QStringLiteral("\nlast");
    pane p(text, false, {160, 300});
    const int32_t lines = p.rte->linecount();
    ASSERT_GT(lines, 3) << "the paragraph wraps";
    // The lines, read one by one, give the paragraph back: a wrapped line has
    // no break position of its own.
    QString joined;
    int32_t total = 0;
    for (int32_t line = 1; line < lines; ++line) {
        SCOPED_TRACE(line);
        const int32_t length = p.rte->linelength(line);
        EXPECT_GT(length, 0);
        EXPECT_EQ(p.rte->selecttext(line, 0, line, length), 1);
        joined += p.rte->selectedtext();
        int32_t at_line = -1;
        int32_t column = -1;
        p.rte->position(at_line, column);
        EXPECT_EQ(at_line, line - 1);
        EXPECT_EQ(column, 0);
        total += length;
    }
    EXPECT_EQ(joined, paragraph);
    EXPECT_EQ(total, paragraph.size());
    EXPECT_EQ(p.rte->linelength(lines), 4);
    EXPECT_EQ(p.rte->selecttext(lines, 0, lines, 4), 1);
    EXPECT_EQ(p.rte->selectedtext(), QStringLiteral("last"));

    // Without wrapping the same text is two lines.
    pane wide(text, true, {160, 300});
    EXPECT_EQ(wide.rte->linecount(), 2);
    EXPECT_EQ(wide.rte->linelength(1), paragraph.size());
}

TEST(ucst_ms_rte_selection, without_wrapping_line_questions_lay_nothing_out) {
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    auto rte = std::make_unique<ucst_ms_rte>();
    rte->hscrollbar = true;
    rte->setEnabled(true);
    rte->constructor();
    rte->il_hwnd->setPlainText(text);  // not shown: nothing lays it out
    QTextDocument* document = rte->il_hwnd->document();
    const QTextBlock late = document->findBlockByNumber(2500);
    ASSERT_EQ(late.layout()->lineCount(), 0) << "the block starts without a layout";
    EXPECT_EQ(rte->linecount(), 3001);
    EXPECT_EQ(rte->linelength(2501), 9);  // "line 2500"
    EXPECT_EQ(rte->linelength(3001), 0);  // the empty line after the last break
    EXPECT_EQ(late.layout()->lineCount(), 0) << "still not laid out";
}

}  // namespace
}  // namespace tarnvik
