// A list's PDF read as a reader of the file reads it: the words of its text
// layer, as pdftotext finds them, are the words its cells and headings show,
// whichever column the user last clicked (the list's edit field then stands
// on that cell), through the list's own Save As and through File > Print;
// they stand where the page shows them, each whole where it shows in part and
// none where nothing of it shows (past the sheet's edge or the page's), and
// the picture of File > Print, as pdftoppm draws it, holds every cell the
// screen shows. On the screen, a list painted in strips (a sideways scroll, a
// window uncovered in part) shows what it shows painted at once, in every
// script.

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <span>

#include "library_view_harness.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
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

    // A Unicode library of one script entry per comment, named in turn
    // w_comment_1.srw, w_comment_2.srw, ..., written as `name`.
    QString library_of_comments(const QString& name, std::span<const QString> comments) {
        library_writer writer(library_form::unicode);
        int n = 0;
        for (const QString& comment : comments)
            writer.add_entry({QStringLiteral("w_comment_%1.srw").arg(++n),
                              source_data(library_form::unicode, QStringLiteral("forward\r\n")),
                              comment});
        return write(name, writer.build());
    }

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

    // The words of the PDF at `path` that no cell or heading shows, whole
    // or as far as the edge of the page or of the window cuts it.
    static QStringList stray_words(const QString& path, const QSet<QString>& shown) {
        const std::optional<QStringList> pages = test::pdf_page_texts(path);
        if (!pages)
            return {QStringLiteral("<pdftotext could not read the file>")};
        QStringList stray;
        for (const QString& page : *pages)
            for (const QString& w : words_of(page))
                if (!shown.contains(w) &&
                    !std::all_of(w.begin(), w.end(), [](QChar c) { return c.isDigit(); }) &&
                    std::none_of(shown.begin(), shown.end(), [&w](const QString& whole) {
                        return whole.startsWith(w) || whole.endsWith(w);
                    }))
                    stray << w;
        return stray;
    }

    // Prints the active sheet by File > Print into `pdf`, there being no
    // printer.
    void print_to(const QString& pdf) {
        env.dialogs.answer_save(pdf);
        frame->menu_id()->item(QStringLiteral("m_print"))->action()->trigger();
        settle();
    }

    // Opens a library of objects named `names` in a sheet `width` pixels
    // wide, the frame wide enough for it: the sheet, or null.
    w_s_library_dump* open_sheet(const std::vector<QString>& names, int width) {
        library_writer writer(library_form::ansi);
        for (const QString& name : names)
            writer.add_entry(
                {name, source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
        const QString library = write(QStringLiteral("app.pbl"), writer.build());
        frame->resize(width + 200, 700);
        frame->show();
        if (!test::make_active(*frame))
            return nullptr;
        w_s_library_dump* sheet = open(library);
        if (sheet == nullptr)
            return nullptr;
        QWidget* window = window_of(sheet);
        window->showNormal();
        window->move(0, 0);
        window->resize(width + window->width() - sheet->width(), 400);
        settle();
        return sheet;
    }
};

// Where a point of `sheet` is on the page File > Print makes of it, in
// pixels at the sheet's dots per inch from the paper's top left corner: the
// sheet's top left corner stands a thousandth of an inch inside the
// printer's margins.
QPointF on_page(const QWidget& sheet, QPoint at) {
    const QPointF margins = frame_printer().pageLayout().paintRect(QPageLayout::Inch).topLeft();
    return QPointF(at) + QPointF((margins.x() + 0.001) * sheet.logicalDpiX(),
                                 (margins.y() + 0.001) * sheet.logicalDpiY());
}

// Whether `image` holds the ink of a text in `area`: a few dark pixels,
// more than a dotted line's run or a grid line's blur.
bool has_ink(const QImage& image, const QRect& area) {
    const QRect inside = area & image.rect();
    int dark = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 80)
                ++dark;
    return dark >= 4;
}

}  // namespace

TEST_F(list_pdf_text_test, the_picture_of_file_print_holds_every_cell_the_screen_shows) {
    if (!test::has_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    // Two names that fill the Name column once it is narrowed, and the cells
    // right of them: Offset, Offset (Hex), Size.
    w_s_library_dump* sheet =
        open_sheet({QStringLiteral("d_rej_reband_coil_list_for_invoice.srd"),
                    QStringLiteral("d_rej_reband_coil_list_for_invoice.srw"),
                    QStringLiteral("w_main.srw"), QStringLiteral("n_util.sru")},
                   740);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 4);
    // The user narrows the Name column by its header's right edge, so that
    // the long names fill it and are cut at its edge.
    const QRect name = list.painted_rect(QStringLiteral("objectname"), 1);
    const QPoint edge(name.right() + 1, name.top() / 2);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(list.viewport(), edge - QPoint(40, 0));
    QTest::mouseMove(list.viewport(), edge - QPoint(80, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, edge - QPoint(80, 0));
    settle();
    ASSERT_LT(list.painted_rect(QStringLiteral("objectname"), 1).width(), name.width() - 60);

    const QImage screen = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("sheet.pdf"));
    print_to(pdf);
    const std::optional<QImage> paper = test::pdf_page_image(pdf, 1, sheet->logicalDpiX());
    ASSERT_TRUE(paper.has_value());

    // Every cell is looked at two pixels inside its edges, where its text's
    // ink stands on both pictures, clear of the grid and the focus frame.
    // The sheet is narrower than the paper, which shows the whole of it.
    const QPoint viewport_at = list.viewport()->mapTo(sheet, QPoint(0, 0));
    const QRect viewport = QRect(viewport_at, list.viewport()->size()) & sheet->rect();
    QStringList long_rows_right_of_name;
    QStringList missing;
    for (int32_t row = 1; row <= list.RowCount(); ++row) {
        const bool long_name = list.GetItemString(row, QStringLiteral("objectname")).size() > 30;
        for (const dw_control::shown_column& c : list.shown_columns()) {
            const QRect cell =
                list.painted_rect(c.object, row).translated(viewport_at).adjusted(2, 2, -2, -2) &
                viewport;
            if (cell.isEmpty() || !has_ink(screen, cell))
                continue;
            if (long_name)
                long_rows_right_of_name << c.object;
            const QRect on_paper =
                QRectF(on_page(*sheet, cell.topLeft()), QSizeF(cell.size())).toAlignedRect();
            if (!has_ink(*paper, on_paper))
                missing << QStringLiteral("row %1 %2").arg(row).arg(c.object);
        }
    }
    // The screen shows the cells right of the long names.
    for (const char* object : {"l_offset", "hexoffset", "size"})
        EXPECT_EQ(long_rows_right_of_name.count(QString::fromLatin1(object)), 2) << object;
    EXPECT_EQ(missing.join(u", ").toStdString(), "");
}

TEST_F(list_pdf_text_test, a_pdf_s_text_stands_where_its_page_shows_it) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    // A sheet of 605 pixels, narrower than its list: the columns right of
    // Name lie beyond its edge, and the narrowed margin of the printed list
    // cuts them on paper.
    w_s_library_dump* sheet =
        open_sheet({QStringLiteral("d_rej_reband_coil_list_for_invoice.srd"),
                    QStringLiteral("w_main.srw"), QStringLiteral("n_util.sru")},
                   605);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 3);
    ASSERT_GT(list.painted_rect(QStringLiteral("size"), 1).right(),
              list.viewport()->mapFrom(sheet, QPoint(sheet->width(), 0)).x())
        << "the list is wider than its sheet";
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());

    struct Case {
        const char* how;
        bool by_print;  // File > Print, else the list's own Save As
    };
    const Case cases[] = {{"File > Print", true}, {"the list's Save As", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const QString pdf = out.filePath(QStringLiteral("%1.pdf").arg(c.by_print));
        // What the page shows, in points from its top left corner: the
        // sheet, or the paper inside its margins.
        QRectF shown;
        if (c.by_print) {
            print_to(pdf);
            const double points = 72.0 / sheet->logicalDpiX();
            shown = QRectF(on_page(*sheet, QPoint(0, 0)) * points, QSizeF(sheet->size()) * points);
        } else {
            // The paper's right margin begins 30 points into the Name
            // column, within the long name.
            const QPageLayout paper = dw_report(list.store()).page_layout();
            const auto points = [](double units) {
                return convert_units(units, unit_conversion::x_units_to_pixels, 1.0) * 72 / 96;
            };
            const double name_at = paper.paintRect(QPageLayout::Point).left() +
                                   points(list.Describe(QStringLiteral("objectname.x")).toDouble());
            const double margin = paper.fullRect(QPageLayout::Point).width() - name_at - 30;
            const double margin_units = margin / points(1000) * 1000;  // the scale is linear
            ASSERT_EQ(
                list.Modify(
                    QStringLiteral("datawindow.print.margin.right=%1").arg(qRound(margin_units))),
                "");
            ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
            shown = dw_report(list.store()).page_layout().paintRect(QPageLayout::Point);
            ASSERT_NEAR(shown.right(), name_at + 30, 1);
        }
        const std::optional<std::vector<test::pdf_word>> words =
            test::pdf_words_on_and_off_the_page(pdf);
        ASSERT_TRUE(words.has_value());
        ASSERT_FALSE(words->empty());
        // A word that shows in part stands whole, for a search to find it; a
        // word of which nothing shows (right of the page's or the sheet's
        // edge) is not there.
        QStringList beyond;
        QStringList long_name;
        for (const test::pdf_word& w : *words) {
            if (w.box.right() <= shown.left() || w.box.left() >= shown.right())
                beyond << QStringLiteral("%1 at %2").arg(w.text).arg(w.box.left());
            if (w.text.startsWith(u"d_rej"))
                long_name << w.text;
        }
        EXPECT_EQ(beyond.join(u", ").toStdString(), "")
            << "shown from " << shown.left() << " to " << shown.right() << " points";
        EXPECT_EQ(long_name, QStringList{QStringLiteral("d_rej_reband_coil_list_for_invoice.srd")});
    }
}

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

TEST_F(list_pdf_text_test,
       file_print_of_a_sheet_larger_than_its_page_holds_only_what_the_page_shows) {
    if (!test::has_program(QStringLiteral("pdftotext")) ||
        !test::has_program(QStringLiteral("qpdf")))
        GTEST_SKIP() << "pdftotext or qpdf is not installed";
    // A sheet wider and taller than the paper: the columns right of its
    // printable width and the rows below its printable height lie past the
    // page.
    std::vector<QString> names;
    for (int n = 1; n <= 60; ++n)
        names.push_back(QStringLiteral("w_window_%1.srw").arg(n, 2, 10, QLatin1Char('0')));
    const QRectF page = frame_printer().pageLayout().paintRect(QPageLayout::Point);
    const int wide = int(page.width() / 72 * 96) + 500;  // in pixels at 96 dots an inch
    w_s_library_dump* sheet = open_sheet(names, wide);
    ASSERT_NE(sheet, nullptr);
    QWidget* window = window_of(sheet);
    window->resize(window->width(), int(page.height() / 72 * 96) + 500);
    settle();
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    // The sheet's top left corner stands at the printable area's.
    const QPoint past_page =
        list.viewport()->mapFrom(sheet, QPoint(int(page.width() / 72 * sheet->logicalDpiX()),
                                               int(page.height() / 72 * sheet->logicalDpiY())));
    ASSERT_LT(past_page.x(), list.viewport()->width()) << "the list shows columns past the page";
    ASSERT_LT(past_page.y(), list.viewport()->height()) << "the list shows rows past the page";

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("large.pdf"));
    print_to(pdf);
    const std::optional<std::vector<test::pdf_word>> words =
        test::pdf_words_on_and_off_the_page(pdf);
    ASSERT_TRUE(words.has_value());
    QStringList off_page;
    QSet<QString> on;
    for (const test::pdf_word& w : *words) {
        if (!w.box.intersects(page))
            off_page
                << QStringLiteral("%1 at (%2, %3)").arg(w.text).arg(w.box.left()).arg(w.box.top());
        else
            on << w.text;
    }
    EXPECT_EQ(off_page.join(u", ").toStdString(), "")
        << "the page from (" << page.left() << ", " << page.top() << ") to (" << page.right()
        << ", " << page.bottom() << ") points";
    // What the page does show is there.
    EXPECT_TRUE(on.contains(QStringLiteral("w_window_01.srw")));
}

TEST_F(list_pdf_text_test, a_list_painted_in_strips_shows_what_it_shows_painted_at_once) {
    // Comments of every script and shape, in a column narrower than most of
    // them.
    const QString comments[] = {
        QStringLiteral(u"تعليق طويل على الكائن في المكتبة لا يتسع له العمود"),
        QStringLiteral(u"הערה ארוכה על האובייקט בספרייה שאינה נכנסת בעמודה"),
        QStringLiteral(u"order עברית חדשה 12345 end of the text, long enough to be cut"),
        QStringLiteral("comment\twith\ttabs\tin it, long enough to be cut by the column"),
        QStringLiteral("a comment of\r\ntwo lines, long enough to be cut by the column"),
        QStringLiteral(u"e\u0301te\u0301 cafe\u0301 na\u0308ive, long enough to be cut by it"),
        QStringLiteral(u"a letter \U0001D49C of two units, long enough to be cut by it"),
    };
    const QString library = library_of_comments(QStringLiteral("scripts.pbl"), comments);
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    w_s_library_dump* sheet = open(library);
    ASSERT_NE(sheet, nullptr);
    // A sheet narrower than its list, which scrolls sideways.
    QWidget* window = window_of(sheet);
    window->showNormal();
    window->resize(260, 400);
    settle();
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), int32_t(std::size(comments)));
    QWidget& viewport = *list.viewport();

    // Scrolled sideways so that the window's edge cuts the Comment column on
    // the right, then on the left.
    const int comment_at = list.painted_rect(QStringLiteral("comment"), 1).left() +
                           list.horizontalScrollBar()->value();
    for (const int shift : {-100, 90}) {
        SCOPED_TRACE(shift < 0 ? "cut by the window's right edge" : "cut by its left edge");
        list.horizontalScrollBar()->setValue(comment_at + shift);
        settle();
        const QRect comment = list.painted_rect(QStringLiteral("comment"), 1);
        if (shift < 0)
            ASSERT_TRUE(comment.left() > 0 && comment.right() >= viewport.width());
        else
            ASSERT_TRUE(comment.left() < 0 && comment.right() > 0);
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            ASSERT_EQ(list.painted_text(QStringLiteral("comment"), row), comments[row - 1]);
        QImage whole(viewport.size(), QImage::Format_RGB32);
        viewport.render(&whole);
        QImage strips(viewport.size(), QImage::Format_RGB32);
        strips.fill(Qt::red);
        for (int x = 0; x < viewport.width(); x += 11)
            viewport.render(&strips, QPoint(x, 0), QRegion(x, 0, 11, viewport.height()));
        int differ = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differ += whole.pixel(x, y) != strips.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }
}

// Leaves the Name and Comment columns alone on the list, side by side at its
// left, so that a page holds the comments.
static void show_names_and_comments(dw_control& list) {
    for (const dw_control::shown_column& c : list.shown_columns())
        if (c.object != u"objectname" && c.object != u"comment") {
            list.Modify(c.object + QStringLiteral(".visible=0"));
            if (!c.header_object.isEmpty())
                list.Modify(c.header_object + QStringLiteral(".visible=0"));
        }
    const int name_at = list.Describe(QStringLiteral("objectname.x")).toInt();
    const int name_width = list.Describe(QStringLiteral("objectname.width")).toInt();
    list.Modify(QStringLiteral("comment.x=%1").arg(name_at + name_width + 20));
}

// Each run of a comment is shaped as its script needs and no more: a reader
// of the PDF finds "office" as its letters, beside Arabic words and after a
// zero-width joiner, through File > Print and the list's own Save As.
TEST_F(list_pdf_text_test, a_pdf_s_latin_words_are_their_own_letters_beside_every_script) {
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext is not installed";
    const QString comments[] = {
        QStringLiteral(u"تعليق office flow affine مكتبة fluffy file"),
        QStringLiteral(u"office\u200Dflow affine"),
    };
    const QString library = library_of_comments(QStringLiteral("letters.pbl"), comments);
    frame->resize(1400, 700);
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    w_s_library_dump* sheet = open(library);
    ASSERT_NE(sheet, nullptr);
    QWidget* window = window_of(sheet);
    window->showNormal();
    window->move(0, 0);
    window->resize(1300, 400);
    settle();
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 2);
    show_names_and_comments(list);
    settle();
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    for (const bool by_print : {true, false}) {
        SCOPED_TRACE(by_print ? "File > Print" : "the list's Save As");
        const QString pdf = out.filePath(QStringLiteral("letters%1.pdf").arg(by_print));
        if (by_print)
            print_to(pdf);
        else
            ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
        // Read on and off the page: a comment laid left to right, as on the
        // screen, may run past the paper's edge, and is still the file's text.
        const std::optional<std::vector<test::pdf_word>> words =
            test::pdf_words_on_and_off_the_page(pdf);
        ASSERT_TRUE(words.has_value());
        QStringList read;
        for (const test::pdf_word& w : *words)
            read << w.text;
        const QString text = read.join(u' ');
        for (const char* word : {"office", "flow", "affine", "fluffy", "file"})
            EXPECT_TRUE(text.contains(QString::fromLatin1(word))) << word << " in\n"
                                                                  << text.toStdString();
        // The Latin ligatures "ﬀ" to "ﬆ".
        EXPECT_EQ(
            std::count_if(text.begin(), text.end(),
                          [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB06; }),
            0);
    }
}

// A clip costs a PDF a path and a saved state: a list's page clips no more
// than the cells whose own ink passes their column, not one clip a cell.
TEST_F(list_pdf_text_test, a_list_s_page_clips_only_what_its_cells_ink_passes) {
    if (!test::has_program(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    std::vector<QString> names;
    for (int n = 1; n <= 40; ++n)
        names.push_back(QStringLiteral("w_window_%1.srw").arg(n, 2, 10, QLatin1Char('0')));
    w_s_library_dump* sheet = open_sheet(names, 900);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 40);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("list.pdf"));
    ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
    const std::optional<std::vector<int>> clips = test::pdf_clip_counts(pdf);
    ASSERT_TRUE(clips.has_value());
    ASSERT_FALSE(clips->empty());
    // Forty rows of eight cells and more each, whose names and numbers stand
    // inside their columns: a clip for each row's band and a few more (the
    // headers whose letters reach below their cells), not one for each cell.
    EXPECT_LE(clips->front(), 60);
}

// A clip is written once for a cell, however many runs its text is set in,
// and a clip the page sets again before it draws anything is not written:
// beside its band's clip, a row whose comment mixes Arabic and Latin words
// (four runs, two of them shaped, their ink taller than the cell) writes one
// clip more than the same row in Latin, whose ink stays inside its cell.
TEST_F(list_pdf_text_test, a_shaped_cell_s_runs_share_its_clip) {
    if (!test::has_program(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    struct Case {
        const char* what;
        QString comment;
    };
    const Case cases[] = {
        {"Latin", QStringLiteral("comment office library file")},
        {"Arabic and Latin",
         QStringLiteral(u"\u062A\u0639\u0644\u064A\u0642 office \u0645\u0643\u062A\u0628\u0629"
                        u" file")},
    };
    constexpr int rows = 30;
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    std::vector<int> page_clips;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QString> comments(rows, c.comment);
        const QString library =
            library_of_comments(QStringLiteral("comments%1.pbl").arg(page_clips.size()), comments);
        frame->show();
        ASSERT_TRUE(test::make_active(*frame));
        w_s_library_dump* sheet = open(library);
        ASSERT_NE(sheet, nullptr);
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        ASSERT_EQ(list.RowCount(), rows);
        show_names_and_comments(list);
        // A column wider than every comment.
        list.Modify(QStringLiteral("comment.width=2000"));
        settle();
        const QString pdf = out.filePath(QStringLiteral("list%1.pdf").arg(page_clips.size()));
        ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
        const std::optional<std::vector<int>> clips = test::pdf_clip_counts(pdf);
        ASSERT_TRUE(clips.has_value());
        ASSERT_FALSE(clips->empty());
        page_clips.push_back(clips->front());
        window_of(sheet)->close();
        settle();
    }
    // A clip for each row's band, and one for the heading's.
    EXPECT_LE(page_clips[0], rows + 2);
    EXPECT_LE(page_clips[1], page_clips[0] + rows) << "Latin " << page_clips[0];
}

}  // namespace tarnvik
