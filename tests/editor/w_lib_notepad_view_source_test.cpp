#include <gtest/gtest.h>

#include <QFile>

#include "editor/editor_openers.h"
#include "editor/scilexer_probe.h"
#include "editor/w_lib_notepad.h"
#include "support/test_files.h"
#include "views/library_view_harness.h"

namespace tarnvik {

namespace {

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

}  // namespace tarnvik
