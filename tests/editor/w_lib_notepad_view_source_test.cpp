#include <gtest/gtest.h>

#include <QFile>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <limits>

#include "app/globals.h"
#include "editor/editor_openers.h"
#include "editor/mixed_line_ink.h"
#include "editor/scilexer_probe.h"
#include "editor/w_lib_notepad.h"
#include "runtime/units.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"
#include "views/library_view_harness.h"

namespace tarnvik {

namespace {

using test::settle;
using test::text_of;

// The style of the first character of the first `word` after `from`.
long style_at(const u_scilexer& editor, const QString& word, const QString& from = {}) {
    const QString text = text_of(editor);
    const qsizetype at = text.indexOf(word, from.isEmpty() ? 0 : text.indexOf(from));
    if (at < 0)
        return -1;
    return editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT,
                                static_cast<unsigned long>(text.left(at).toUtf8().size()));
}

// The number of the first line of the editor's text that is `line`; -1 when
// there is none.
int line_of(const u_scilexer& editor, const QString& line) {
    const QStringList lines = text_of(editor).split(QStringLiteral("\r\n"));
    return static_cast<int>(lines.indexOf(line));
}

class w_lib_notepad_view_source_test : public test::library_view_harness {
protected:
    w_lib_notepad_view_source_test() { register_editor_openers(true); }
    ~w_lib_notepad_view_source_test() override {
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }
};

}  // namespace

TEST_F(w_lib_notepad_view_source_test, view_source_opens_a_highlighted_sheet_with_the_export_text) {
    const auto library = test::fixture_path(QStringLiteral("libraries/webservice_echo.pbl"));
    const auto exported =
        test::fixture_path(QStringLiteral("exports/webservice_echo.pbl.src/n_cst_echosign.sru"));
    if (!library || !exported)
        GTEST_SKIP() << "shared fixtures absent";
    const QString path = env.path(QStringLiteral("webservice_echo.pbl"));
    ASSERT_TRUE(QFile::copy(*library, path));
    QByteArray expected = test::read_all(*exported);
    ASSERT_TRUE(expected.startsWith("\xEF\xBB\xBF"));
    expected.remove(0, 3);

    w_s_library_dump* list_sheet = open(path);
    ASSERT_NE(list_sheet, nullptr);
    udw_pbl_dump& list = *list_sheet->dw_lib_blocks;
    const int32_t row =
        column(list, QStringLiteral("objectname")).indexOf(QStringLiteral("n_cst_echosign.sru")) +
        1;
    ASSERT_GT(row, 0);
    choose(list, row, QStringLiteral("&View Source..."));

    auto* sheet = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "n_cst_echosign.sru");
    EXPECT_EQ(sheet->is_filename, "n_cst_echosign.sru");
    const QString text = text_of(*sheet->uo_editor);
    EXPECT_EQ(text, QString::fromUtf8(expected));
    EXPECT_TRUE(text.startsWith("$PBExportHeader$n_cst_echosign.sru\r\nforward\r\n"));
    EXPECT_EQ(sheet->uo_editor->SendScintilla(QsciScintillaBase::SCI_GETMODIFY), 0);
    EXPECT_EQ(sheet->uo_editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 0);

    // The object-source highlighting: key words, type names, comments and
    // strings in their styles.
    u_scilexer& editor = *sheet->uo_editor;
    EXPECT_EQ(editor.SendScintilla(QsciScintillaBase::SCI_GETLEXER), 35);  // cppnocase
    editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    EXPECT_EQ(style_at(editor, QStringLiteral("forward")), 5);
    EXPECT_EQ(style_at(editor, QStringLiteral("String"), QStringLiteral("type variables")), 16);
    EXPECT_EQ(style_at(editor, QStringLiteral("//---------Begin")), 2);
    EXPECT_EQ(style_at(editor, QStringLiteral("\"echosignsoap\"")), 6);

    // The sheet is the editor's own: the library sheet stays as it was.
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
}

TEST_F(w_lib_notepad_view_source_test, the_source_sheet_opens_wholly_inside_the_mdi_area) {
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"),
                      source_data(library_form::ansi, QStringLiteral("forward\r\nend forward\r\n")),
                      QString(), 1330716950});
    const QString path = write(QStringLiteral("app.pbl"), writer.build());
    // The sheets' sizes when they open: the library sheet 2766 x 1604, the
    // editor 3566 x 1648 window units.
    const QSize library_size = units_to_pixels(QSize(2766, 1604));
    const QSize editor_size = units_to_pixels(QSize(3566, 1648));
    struct Case {
        const char* what;
        QSize frame;
    };
    const Case cases[] = {
        {"room for the editor beside the library", {1600, 800}},
        {"the editor moved to stay inside", {1000, 700}},
        {"the editor wider than the area: shrunk to it", {700, 600}},
    };
    frame->showNormal();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        frame->resize(c.frame);
        settle();
        const QRect view = frame->mdi_1()->viewport()->rect();
        w_s_library_dump* library = open(path);
        ASSERT_NE(library, nullptr);
        const QRect list_place = window_of(library)->geometry();
        EXPECT_EQ(list_place.topLeft(), view.topLeft());  // it stands at the area's left
        EXPECT_EQ(list_place.size(), library_size);
        choose(*library->dw_lib_blocks, 1, QStringLiteral("&View Source..."));

        auto* sheet = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
        ASSERT_NE(sheet, nullptr);
        const QRect place = window_of(sheet)->geometry();
        EXPECT_TRUE(view.contains(place))
            << place.x() << "," << place.y() << " " << place.width() << "x" << place.height()
            << " in " << view.width() << "x" << view.height();
        // Shrunk only where the area is smaller.
        EXPECT_EQ(place.width(), std::min(editor_size.width(), view.width()));
        EXPECT_EQ(place.height(), std::min(editor_size.height(), view.height()));
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_lib_notepad_view_source_test, a_line_of_mixed_directions_is_drawn_as_a_comment_of_it) {
    // A line whose text mixes right-to-left and left-to-right words stands as
    // the same text does behind "//" (one comment, drawn whole): no word is
    // drawn over another. Each case's entry holds, below the line, "//" and
    // the line's text.
    const QString greeting = QStringLiteral(u"سلام عليكم");
    const QString welcome = QStringLiteral(u"مرحبا");
    const QString mixed = greeting + QStringLiteral(" office flow affine ") + welcome +
                          QStringLiteral(" fluffy file");
    struct Case {
        const char* what;
        QString name;
        QString comment;
        QString line;
        bool in_source;      // the source's first line, else a line the header makes
        bool left_to_right;  // its first strong letter is left to right
    };
    const Case cases[] = {
        {"the comment line", QStringLiteral("w_mixed.srw"), mixed,
         QStringLiteral("$PBExportComments$") + mixed, false, true},
        {"the header line of an entry named in Arabic", QStringLiteral("w_") + welcome + ".srw",
         QString(), QStringLiteral("$PBExportHeader$w_") + welcome + ".srw", false, true},
        {"a string before more code", QStringLiteral("w_string.srw"), QString(),
         QStringLiteral("ls_text = \"") + welcome + QStringLiteral(" office\" + ls_rest"), true,
         true},
        {"a block comment before code", QStringLiteral("w_block.srw"), QString(),
         QStringLiteral("/* ") + greeting + QStringLiteral(" office */ li_x = 1"), true, false},
    };
    library_writer writer(library_form::unicode);
    for (const auto& c : cases) {
        const QString code = c.in_source ? c.line + QStringLiteral("\r\n") : QString();
        writer.add_entry({c.name,
                          source_data(library_form::unicode,
                                      code + QStringLiteral("//") + c.line +
                                          QStringLiteral("\r\nforward\r\nend forward\r\n")),
                          c.comment, 1330716950});
    }
    const QString path = write(QStringLiteral("mixed.pbl"), writer.build());
    w_s_library_dump* list_sheet = open(path);
    ASSERT_NE(list_sheet, nullptr);
    udw_pbl_dump& list = *list_sheet->dw_lib_blocks;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t row = column(list, QStringLiteral("objectname")).indexOf(c.name) + 1;
        ASSERT_GT(row, 0);
        choose(list, row, QStringLiteral("&View Source..."));
        auto* sheet = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
        ASSERT_NE(sheet, nullptr);
        u_scilexer& editor = *sheet->uo_editor;
        const int line = line_of(editor, c.line);
        const int comment = line_of(editor, QStringLiteral("//") + c.line);
        ASSERT_GE(line, 0);
        ASSERT_EQ(comment, line + 1);
        const QString text = text_of(editor);
        const auto compare = [&](const char* when, int right = std::numeric_limits<int>::max()) {
            SCOPED_TRACE(when);
            const test::ink_match match = test::match_behind_slashes(editor, line, comment, right);
            EXPECT_GT(match.inked, 200) << "the comment is drawn";
            EXPECT_EQ(match.unmatched, 0) << "of " << match.inked << " pixels of ink";
            return match.right;
        };
        const int text_right = compare("as the sheet opens");
        // An edit and its undo have the lexer style the lines once more.
        QTest::keyClick(&editor, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(&editor, Qt::Key_Space);
        settle();
        QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(text_of(editor), text);
        compare("after an edit and its undo");
        // A line laid out from a left-to-right letter has its characters'
        // places where they are drawn: the line-end marks stand behind its
        // text, not over it. (A line that begins right to left is laid out by
        // the component the other way round, whatever its styles, and its
        // marks stand inside it.) The marks themselves, a fraction of a pixel
        // apart, are not compared.
        if (c.left_to_right) {
            gn_app().of_setreg(QStringLiteral("eolmarks"), QStringLiteral("true"));
            sheet->wf_menu(QStringLiteral("m_eolmarks"));
            compare("with the line-end marks shown", text_right);
            gn_app().of_setreg(QStringLiteral("eolmarks"), QStringLiteral("false"));
        }
        window_of(sheet)->close();
        settle();
    }
}

}  // namespace tarnvik
