// A list's PDF read as a reader of the file reads it: the words of its text
// layer, as pdftotext finds them, are the words its cells and headings show,
// whichever column the user last clicked (the list's edit field then stands
// on that cell), through the list's own Save As and through File > Print.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "library_view_harness.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "runtime/menu_item.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"

namespace tarnvik {

namespace {

using test::settle;

QStringList words_of(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

class list_pdf_text_test : public test::library_view_harness {
protected:
    list_pdf_text_test() { set_printer_available_for_test(false); }
    ~list_pdf_text_test() override { set_printer_available_for_test(std::nullopt); }

    // Every word the list shows: its headings and the texts of its cells, and
    // the words of the page numbers a page without one of its own gets.
    static QSet<QString> shown_words(udw_pbl_dump& list) {
        QSet<QString> words{QStringLiteral("Page"), QStringLiteral("of")};
        for (int n = 0; n <= 9; ++n)
            words << QString::number(n);
        for (const dw_control::shown_column& c : list.shown_columns()) {
            for (const QString& w : words_of(c.header))
                words << w;
            for (int32_t row = 1; row <= list.RowCount(); ++row)
                for (const QString& w : words_of(list.painted_text(c.object, row)))
                    words << w;
        }
        return words;
    }

    // The words of the PDF at `path` that no cell or heading shows.
    static QStringList stray_words(const QString& path, const QSet<QString>& shown) {
        const std::optional<QStringList> pages = test::pdf_page_texts(path);
        if (!pages)
            return {QStringLiteral("<pdftotext could not read the file>")};
        QStringList stray;
        for (const QString& page : *pages)
            for (const QString& w : words_of(page))
                if (!shown.contains(w) &&
                    !std::all_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); }))
                    stray << w;
        return stray;
    }
};

}  // namespace

TEST_F(list_pdf_text_test, the_text_of_a_list_s_pdf_is_what_its_cells_show) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    library_writer writer(library_form::ansi);
    for (const char* name : {"w_main.srw", "d_orders.srd", "n_util.sru"})
        writer.add_entry({QString::fromLatin1(name),
                          source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
    const QString library = write(QStringLiteral("app.pbl"), writer.build());
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    w_s_library_dump* sheet = open(library);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 3);
    const QSet<QString> shown = shown_words(list);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());

    struct Case {
        const char* column;  // clicked in the first row before the PDF is made
        bool by_print;       // File > Print, else the list's own Save As
    };
    const Case cases[] = {{"objectname", false},
                          {"objecttype", false},
                          {"pbversion", false},
                          {"objectname", true},
                          {"objecttype", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + (c.by_print ? ", File > Print" : ", Save As"));
        const QRect cell = list.painted_rect(QString::fromLatin1(c.column), 1);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        ASSERT_EQ(list.GetColumnName().toStdString(), c.column);
        const QString pdf = out.filePath(QStringLiteral("list%1.pdf").arg(++n));
        if (c.by_print) {
            env.dialogs.answer_save(pdf);
            frame->menu_id()->item(QStringLiteral("m_print"))->action()->trigger();
            settle();
        } else {
            ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
        }
        ASSERT_TRUE(QFileInfo::exists(pdf));
        EXPECT_EQ(stray_words(pdf, shown).join(u' ').toStdString(), "");
    }
}

}  // namespace tarnvik
