// A list's texts stand on paper as on the screen, in every way a list goes to
// paper: File > Print, the list's own Save As PDF, the print preview and the
// preview's PDF. A comment whose first strong letter is Hebrew or Arabic is
// laid left to right, as the list lays it, and its column cuts it where the
// screen cuts it; a run of letters an override turns ("invoice
// <RLO>txt.exe<PDF> end", which reads "exe.txt") keeps its order, in the
// picture of the page and in the words a reader of the PDF finds.

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolBar>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "lists/preview_opener.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "menus/m_printpreview.h"
#include "print/preview_openers.h"
#include "print/u_dw_preview.h"
#include "print/unv_print_srv.h"
#include "print/w_printpreview.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/menu_item.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"
#include "views/library_view_harness.h"

namespace tarnvik {

namespace {

using test::settle;

// The comments, each the comment of an object of its own. All but the last
// are longer than their column, which cuts them. Laid alike, a cell on paper
// differs from the screen by at most `tolerance` pixels of ink: poppler
// softens the edges of Arabic's joined letters otherwise than the screen
// does (up to 8 pixels here), a text laid the other way differs by 88 to
// 125, and the override's letters in their own order by 10.
struct comment_row {
    const char* what;
    QString comment;
    int tolerance;
};
const comment_row comment_rows[] = {
    {"Latin", QStringLiteral("office flow affine fluffy file, long enough to be cut"), 3},
    {"Hebrew first",
     QStringLiteral(u"\u05D4\u05E2\u05E8\u05D4 \u05D0\u05E8\u05D5\u05DB\u05D4 office flow "
                    u"affine fluffy file, long enough to be cut"),
     3},
    {"Arabic first",
     QStringLiteral(u"\u062A\u0639\u0644\u064A\u0642 \u0637\u0648\u064A\u0644 office flow "
                    u"affine fluffy file, long enough to be cut"),
     20},
    {"an override", QStringLiteral(u"invoice \u202Etxt.exe\u202C end"), 3},
};

// The ink of a picture: the pixels that stand out from the most common
// colour of `area` (the cell's background, whatever the row's colours).
std::vector<std::vector<bool>> ink_of(const QImage& image, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<std::vector<bool>> ink(size_t(area.height()),
                                       std::vector<bool>(size_t(area.width())));
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ink[size_t(y)][size_t(x)] =
                std::abs(qGray(image.pixel(area.left() + x, area.top() + y)) - qGray(background)) >
                96;
    return ink;
}

// The pixels of ink in one picture with no ink at or beside them in the
// other, both ways: glyphs drawn alike, softened alike or not, give a few;
// words in another order or cut elsewhere give many.
int differing_ink(const std::vector<std::vector<bool>>& a,
                  const std::vector<std::vector<bool>>& b) {
    const int h = int(a.size());
    const int w = h > 0 ? int(a[0].size()) : 0;
    const auto near = [&](const std::vector<std::vector<bool>>& in, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int ny = y + dy;
                const int nx = x + dx;
                if (ny >= 0 && ny < h && nx >= 0 && nx < w && in[size_t(ny)][size_t(nx)])
                    return true;
            }
        return false;
    };
    int differ = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            differ += a[size_t(y)][size_t(x)] && !near(b, x, y);
            differ += b[size_t(y)][size_t(x)] && !near(a, x, y);
        }
    return differ;
}

// How far the cell `screen_cell` of `screen` differs from the same cell on
// `paper`, whose top left corner stands at `paper_at` there.
int differing_ink(const QImage& screen, const QRect& screen_cell, const QImage& paper,
                  QPoint paper_at) {
    const QRect there(paper_at, screen_cell.size());
    if (!paper.rect().contains(there))
        return std::numeric_limits<int>::max();
    return differing_ink(ink_of(screen, screen_cell), ink_of(paper, there));
}

// The place of a cell on paper about `paper_at` where it differs least from
// the screen, up to 3 pixels off: the margins of a page, in fractions of a
// pixel, may move the whole page by as much.
QPoint best_place(const QImage& screen, const QRect& screen_cell, const QImage& paper,
                  QPoint paper_at) {
    QPoint best = paper_at;
    int least = std::numeric_limits<int>::max();
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint at = paper_at + QPoint(dx, dy);
            if (const int differ = differing_ink(screen, screen_cell, paper, at); differ < least) {
                least = differ;
                best = at;
            }
        }
    return best;
}

// How far a page stands from where `list_at` puts the list on it, up to 3
// pixels either way: where the list's cells `cells`, in the list's viewport
// at `viewport_at` on the screen, together differ least from the screen. One
// cell alone may fit equally well a pixel or two higher or lower: its ink on
// white paper, softened by poppler, reads thicker than on a shaded row of the
// screen.
QPoint page_shift(const QImage& screen, QPoint viewport_at, std::span<const QRect> cells,
                  const QImage& paper, QPoint list_at) {
    QPoint best;
    int64_t least = std::numeric_limits<int64_t>::max();
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QPoint shift(dx, dy);
            int64_t differ = 0;
            for (const QRect& cell : cells)
                differ += differing_ink(screen, cell.translated(viewport_at), paper,
                                        list_at + shift + cell.topLeft());
            if (differ < least) {
                least = differ;
                best = shift;
            }
        }
    return best;
}

// Where a point of `sheet` is on the page File > Print makes of it, in
// pixels at the sheet's dots per inch from the paper's top left corner: the
// sheet's top left corner stands a thousandth of an inch inside the
// printer's margins.
QPoint on_printed_page(const QWidget& sheet, QPoint at) {
    const QPointF margins = frame_printer().pageLayout().paintRect(QPageLayout::Inch).topLeft();
    return (QPointF(at) + QPointF((margins.x() + 0.001) * sheet.logicalDpiX(),
                                  (margins.y() + 0.001) * sheet.logicalDpiY()))
        .toPoint();
}

// The top left corner of the first page the preview's view shows: the first
// white pixel of its picture, on the grey around the pages.
std::optional<QPoint> page_corner(const QImage& view) {
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (view.pixel(x, y) == qRgb(255, 255, 255))
                return QPoint(x, y);
    return std::nullopt;
}

class paper_text_order_test : public test::library_view_harness {
protected:
    paper_text_order_test() {
        register_preview_opener(true);
        // No printer anywhere: printing writes PDF files.
        unv_print_srv::set_default_printer_for_test(QString());
        set_printer_available_for_test(false);
    }
    ~paper_text_order_test() override {
        for (w_printpreview* preview : frame->findChildren<w_printpreview*>()) {
            preview->wf_set_lock(false);
            preview->close();
        }
        settle();
        unv_print_srv::set_default_printer_for_test(std::nullopt);
        preview_opener::set({});
        set_printer_available_for_test(std::nullopt);
    }

    // Data > PrintPreview of the frame over `list`: the preview that shows.
    w_printpreview* request_preview(udw_base& list) {
        list.setFocus();
        settle();
        menu_item* item = frame->menu_id()->item(QStringLiteral("m_printpreview"));
        if (item == nullptr || !item->enabled())
            return nullptr;
        item->action()->trigger();
        settle();
        return frame->findChild<w_printpreview*>();
    }

    // Opens a Unicode library whose objects' comments are `comments`, in
    // turn (its objects' names sort in that order), and leaves the Comment column alone on its
    // list, where the first column stood, `width` pixels wide; sets `sheet`, and `modify`, the
    // Modify that shows the column so. Skips the test on a screen of other
    // than 96 dpi, with which the pages are compared.
    void open_comments(std::span<const QString> comments, int width, w_s_library_dump*& sheet,
                       QString& modify) {
        library_writer writer(library_form::unicode);
        int n = 0;
        for (const QString& comment : comments)
            writer.add_entry({QStringLiteral("w_comment_%1.srw").arg(++n, 2, 10, QLatin1Char('0')),
                              source_data(library_form::unicode, QStringLiteral("forward\r\n")),
                              comment});
        const QString library = write(QStringLiteral("scripts.pbl"), writer.build());
        frame->resize(1200, 700);
        frame->show();
        ASSERT_TRUE(test::make_active(*frame));
        sheet = open(library);
        ASSERT_NE(sheet, nullptr);
        QWidget* window = window_of(sheet);
        window->showNormal();
        window->move(0, 0);
        window->resize(1100, 400);
        settle();
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        ASSERT_EQ(list.RowCount(), int32_t(comments.size()));
        int first_x = std::numeric_limits<int>::max();
        for (const dw_control::shown_column& c : list.shown_columns()) {
            first_x = std::min(first_x, list.Describe(c.object + QStringLiteral(".x")).toInt());
            if (c.object == u"comment")
                continue;
            modify += c.object + QStringLiteral(".visible=0 ");
            if (!c.header_object.isEmpty())
                modify += c.header_object + QStringLiteral(".visible=0 ");
        }
        modify +=
            QStringLiteral("comment.x=%1 comment_t.x=%1 comment.width=%2").arg(first_x).arg(width);
        ASSERT_EQ(list.Modify(modify), "");
        settle();
        if (sheet->logicalDpiX() != 96 || sheet->logicalDpiY() != 96)
            GTEST_SKIP() << "the pages are compared with a screen of 96 dpi";
    }

    // The picture of the first page of each way to paper, and where the
    // list's top left corner stands on it.
    struct way {
        const char* what;
        QImage page;
        QPoint list_at;
        QString pdf;  // none for the preview's view
    };

    // Puts the list of `sheet`, shown by `modify`, to paper in every way, the
    // PDF files in `out`: File > Print, without a printer and on a printer
    // set up to print into a file; the list's own Save As, also where the
    // job's temporary files cannot be had, take no write, or cannot be read
    // back for the join; the print preview's view and the preview's PDF,
    // into `ways`.
    void each_way_to_paper(w_s_library_dump& sheet, const QString& modify, const QTemporaryDir& out,
                           std::vector<way>& ways) {
        udw_pbl_dump& list = *sheet.dw_lib_blocks;
        const QPoint viewport_at = list.viewport()->mapTo(&sheet, QPoint(0, 0));
        {
            const QString pdf = out.filePath(QStringLiteral("print.pdf"));
            env.dialogs.answer_save(pdf);
            frame->menu_id()->item(QStringLiteral("m_print"))->action()->trigger();
            settle();
            const auto page = test::pdf_page_image(pdf, 1, 96);
            ASSERT_TRUE(page.has_value());
            ways.push_back({"File > Print", *page, on_printed_page(sheet, viewport_at), pdf});
        }
        {
            const QString pdf = out.filePath(QStringLiteral("printer_file.pdf"));
            QPrinter& printer = frame_printer();
            set_printer_available_for_test(true);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            frame->menu_id()->item(QStringLiteral("m_print"))->action()->trigger();
            settle();
            printer.setOutputFileName(QString());
            set_printer_available_for_test(false);
            const auto page = test::pdf_page_image(pdf, 1, 96);
            ASSERT_TRUE(page.has_value());
            ways.push_back({"File > Print on a printer printing into a file", *page,
                            on_printed_page(sheet, viewport_at), pdf});
        }
        // A report's page holds the list's header and rows from the top left
        // corner inside its margins.
        const QPointF margins =
            dw_report(list.store()).page_layout().paintRect(QPageLayout::Point).topLeft() *
            (96.0 / 72.0);
        {
            const QString pdf = out.filePath(QStringLiteral("save_as.pdf"));
            ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
            const auto page = test::pdf_page_image(pdf, 1, 96);
            ASSERT_TRUE(page.has_value());
            ways.push_back({"the list's Save As", *page, margins.toPoint(), pdf});
        }
        {
            struct restore_parts {
                ~restore_parts() { dw_report::set_part_opener_for_test({}); }
            } restore;
            int unreadable = 0;
            struct fallback {
                const char* what;
                const char* file;
                std::function<std::unique_ptr<QFileDevice>()> opener;
            };
            const fallback fallbacks[] = {
                {"the list's Save As with no temporary file", "no_part.pdf",
                 [] { return std::unique_ptr<QFileDevice>(); }},
                // Where there is no /dev/full, no temporary file again.
                {"the list's Save As with a temporary folder that takes no write", "full_part.pdf",
                 [] {
                     auto full = std::make_unique<QFile>(QStringLiteral("/dev/full"));
                     return full->open(QIODevice::ReadWrite) ? std::move(full) : nullptr;
                 }},
                {"the list's Save As after a join that could not read its parts", "unread_part.pdf",
                 [&] {
                     auto part = std::make_unique<QFile>(
                         out.filePath(QStringLiteral("part%1").arg(++unreadable)));
                     return part->open(QIODevice::WriteOnly) ? std::move(part) : nullptr;
                 }},
            };
            for (const fallback& f : fallbacks) {
                dw_report::set_part_opener_for_test(f.opener);
                const QString pdf = out.filePath(QLatin1String(f.file));
                ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1) << f.what;
                const auto page = test::pdf_page_image(pdf, 1, 96);
                ASSERT_TRUE(page.has_value()) << f.what;
                ways.push_back({f.what, *page, margins.toPoint(), pdf});
            }
        }
        w_printpreview* preview = request_preview(list);
        ASSERT_NE(preview, nullptr);
        ASSERT_EQ(preview->dw_report->zoom(), 100);
        // The preview's copy of the list shows the Comment column alone too.
        ASSERT_EQ(preview->dw_report->store().Modify(modify), "");
        settle();
        {
            const QImage view = preview->dw_report->viewport()->grab().toImage().convertToFormat(
                QImage::Format_RGB32);
            const std::optional<QPoint> corner = page_corner(view);
            ASSERT_TRUE(corner.has_value());
            ways.push_back({"the print preview", view, *corner + margins.toPoint(), QString()});
        }
        {
            const QString pdf = out.filePath(QStringLiteral("preview.pdf"));
            env.dialogs.answer_save(pdf);
            auto* toolbar = preview->findChild<QToolBar*>(QStringLiteral("toolbar"));
            ASSERT_NE(toolbar, nullptr);
            QWidget* print = toolbar->widgetForAction(
                preview->menu()->find(QLatin1String("m_print"))->toolbar_action());
            ASSERT_NE(print, nullptr);
            QTest::mouseClick(print, Qt::LeftButton);
            settle();
            const auto page = test::pdf_page_image(pdf, 1, 96);
            ASSERT_TRUE(page.has_value());
            ways.push_back({"the preview's PDF", *page, margins.toPoint(), pdf});
        }
    }
};

}  // namespace

TEST_F(paper_text_order_test, each_way_to_paper_lays_a_text_as_the_screen_does) {
    if (!test::has_program(QStringLiteral("pdftoppm")) ||
        !test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    std::vector<QString> comments;
    for (const comment_row& c : comment_rows)
        comments.push_back(c.comment);
    w_s_library_dump* sheet = nullptr;
    QString modify;
    // Narrowed so that the column cuts the long comments.
    open_comments(comments, 600, sheet, modify);
    if (HasFatalFailure() || IsSkipped())
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const auto row_of = [&](const QString& comment) {
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            if (list.painted_text(QStringLiteral("comment"), row) == comment)
                return row;
        return 0;
    };
    for (const comment_row& c : comment_rows)
        ASSERT_GT(row_of(c.comment), 0) << c.what;
    const QImage screen = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint viewport_at = list.viewport()->mapTo(sheet, QPoint(0, 0));
    const auto cell_on_screen = [&](int32_t row) {
        return list.painted_rect(QStringLiteral("comment"), row).adjusted(1, 1, -1, -1);
    };
    // The long comments' ink reaches the column's right edge: it cuts them.
    for (const comment_row& c : comment_rows) {
        const QRect cell = cell_on_screen(row_of(c.comment)).translated(viewport_at);
        const auto ink = ink_of(screen, cell);
        bool at_edge = false;
        for (const auto& line : ink)
            at_edge = at_edge || line[line.size() - 1] || line[line.size() - 2];
        EXPECT_EQ(at_edge, &c != &comment_rows[std::size(comment_rows) - 1]) << c.what;
    }

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    std::vector<way> ways;
    each_way_to_paper(*sheet, modify, out, ways);
    if (HasFatalFailure())
        return;

    // Each way's page is placed by the Latin comment, which reads alike in
    // either direction; every other cell of the page is compared where that
    // puts it.
    const QRect latin = cell_on_screen(row_of(comment_rows[0].comment));
    for (const way& w : ways) {
        SCOPED_TRACE(w.what);
        const QPoint shift =
            best_place(screen, latin.translated(viewport_at), w.page, w.list_at + latin.topLeft()) -
            (w.list_at + latin.topLeft());
        for (const comment_row& c : comment_rows) {
            SCOPED_TRACE(c.what);
            const QRect cell = cell_on_screen(row_of(c.comment));
            const int differ = differing_ink(screen, cell.translated(viewport_at), w.page,
                                             w.list_at + shift + cell.topLeft());
            EXPECT_LE(differ, c.tolerance) << "pixels of ink differ from the screen";
        }
        if (w.pdf.isEmpty())
            continue;
        // The override's letters read back in the order the screen shows.
        const auto pages = test::pdf_page_texts(w.pdf);
        ASSERT_TRUE(pages.has_value());
        const QString text = pages->join(u'\n');
        EXPECT_TRUE(text.contains(QStringLiteral("invoice exe.txt end"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("txt.exe"))) << text.toStdString();
    }
}

// Every script stands on paper as on the screen, shaped as it is there (Thai
// keeps its tone marks over their letters, Burmese sets a vowel before the
// consonant it follows, Devanagari joins its consonants), and a reader of
// the PDF finds every word as its letters, in their order, in every way a
// list goes to paper.
TEST_F(paper_text_order_test, each_way_to_paper_holds_every_word_of_every_script) {
    if (!test::has_program(QStringLiteral("pdftoppm")) ||
        !test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftoppm or pdftotext is not installed";
    // Laid alike, a cell on paper differs from the screen by a few pixels of
    // ink where poppler softens the edges of the glyphs otherwise than the
    // screen does, and more in a shaped run (Thai's and N'Ko's marks); set
    // unshaped, by far more.
    struct script_row {
        const char* what;
        QString comment;
        int tolerance;
    };
    const script_row rows[] = {
        {"Latin", QStringLiteral("office flow affine fluffy file"), 3},
        {"Thai",
         QStringLiteral(
             u"\u0E17\u0E35\u0E48\u0E19\u0E35\u0E48 \u0E19\u0E49\u0E33\u0E43\u0E2A "
             u"\u0E44\u0E21\u0E48\u0E21\u0E35 \u0E40\u0E01\u0E48\u0E32\u0E41\u0E01\u0E48"),
         80},
        {"Burmese",
         QStringLiteral(u"\u1019\u103C\u1014\u103A\u1019\u102C \u1000\u103B\u1031\u1038\u1007"
                        u"\u1030\u1038"),
         20},
        {"Tibetan",
         QStringLiteral(u"\u0F56\u0F7C\u0F51\u0F0B\u0F61\u0F72\u0F42 \u0F66\u0F90\u0F51\u0F0B"
                        u"\u0F61\u0F72\u0F42"),
         20},
        {"Devanagari",
         QStringLiteral(u"\u0939\u093F\u0928\u094D\u0926\u0940 \u092D\u093E\u0937\u093E "
                        u"\u0915\u094D\u0937\u0947\u0924\u094D\u0930"),
         20},
        {"Syriac", QStringLiteral(u"\u0720\u072B\u0722\u0710 \u0723\u0718\u072A\u071D\u071D\u0710"),
         20},
        {"N'Ko", QStringLiteral(u"\u07D2\u07DE\u07CF \u07DE\u07CA\u07F2\u07DC\u07CD"), 80},
        {"Adlam",
         QStringLiteral(u"\U0001E900\U0001E923\U0001E924\U0001E922\U0001E925 "
                        u"\U0001E906\U0001E935\U0001E924\U0001E922\U0001E92A"),
         20},
        {"Arabic",
         QStringLiteral(u"\u062A\u0639\u0644\u064A\u0642 \u0637\u0648\u064A\u0644 "
                        u"\u0645\u0643\u062A\u0628\u0629"),
         20},
        {"Hebrew", QStringLiteral(u"\u05D4\u05E2\u05E8\u05D4 \u05D0\u05E8\u05D5\u05DB\u05D4"), 3},
    };
    std::vector<QString> comments;
    for (const script_row& c : rows)
        comments.push_back(c.comment);
    w_s_library_dump* sheet = nullptr;
    QString modify;
    open_comments(comments, 900, sheet, modify);
    if (HasFatalFailure() || IsSkipped())
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QImage screen = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint viewport_at = list.viewport()->mapTo(sheet, QPoint(0, 0));
    // The rows keep the library's order.
    const auto cell_on_screen = [&](int32_t row) {
        return list.painted_rect(QStringLiteral("comment"), row).adjusted(1, 1, -1, -1);
    };
    for (int32_t row = 1; row <= list.RowCount(); ++row)
        ASSERT_EQ(list.painted_text(QStringLiteral("comment"), row), rows[row - 1].comment);

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    std::vector<way> ways;
    each_way_to_paper(*sheet, modify, out, ways);
    if (HasFatalFailure())
        return;
    // Each way's page is placed where all its cells together fit the screen
    // best, so that the softened ink of one row does not move the whole page.
    std::vector<QRect> cells;
    for (int32_t row = 1; row <= list.RowCount(); ++row)
        cells.push_back(cell_on_screen(row));
    for (const way& w : ways) {
        SCOPED_TRACE(w.what);
        const QPoint shift = page_shift(screen, viewport_at, cells, w.page, w.list_at);
        QString text;
        if (!w.pdf.isEmpty()) {
            const auto pages = test::pdf_page_texts(w.pdf);
            ASSERT_TRUE(pages.has_value());
            // Read as a search compares letters: a letter and its compatibility
            // form (a presentation form of Arabic, Thai's sara am) alike.
            text = pages->join(u'\n').normalized(QString::NormalizationForm_KC);
        }
        for (int32_t row = 1; row <= list.RowCount(); ++row) {
            const script_row& c = rows[row - 1];
            SCOPED_TRACE(c.what);
            const QRect cell = cells[size_t(row - 1)];
            const int differ = differing_ink(screen, cell.translated(viewport_at), w.page,
                                             w.list_at + shift + cell.topLeft());
            EXPECT_LE(differ, c.tolerance) << "pixels of ink differ from the screen";
            if (w.pdf.isEmpty())
                continue;
            const QStringList words = c.comment.split(u' ');
            QStringList missing;
            for (const QString& word : words)
                if (!text.contains(word.normalized(QString::NormalizationForm_KC)))
                    missing << word;
            EXPECT_EQ(missing.join(u' ').toStdString(), "")
                << missing.size() << " of " << words.size() << " words missing from\n"
                << text.toStdString();
        }
    }
}

// The list's own Save As shades its rows as the screen does, the band right
// of the last column too: every other row grey, the current row a step
// darker, the others paper white, never black.
TEST_F(paper_text_order_test,
       the_lists_save_as_shades_each_row_right_of_its_last_column_as_the_screen_does) {
    if (!test::has_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    const std::vector<QString> comments = {QStringLiteral("one"), QStringLiteral("two"),
                                           QStringLiteral("three"), QStringLiteral("four"),
                                           QStringLiteral("five")};
    w_s_library_dump* sheet = nullptr;
    QString modify;
    open_comments(comments, 300, sheet, modify);
    if (HasFatalFailure() || IsSkipped())
        return;
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QImage screen = sheet->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint viewport_at = list.viewport()->mapTo(sheet, QPoint(0, 0));
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString pdf = out.filePath(QStringLiteral("save_as.pdf"));
    ASSERT_EQ(list.SaveAs(pdf, dw_save_type::pdf), 1);
    const auto page = test::pdf_page_image(pdf, 1, 96);
    ASSERT_TRUE(page.has_value());
    // A report's page holds the list's header and rows from the top left
    // corner inside its margins.
    const QPoint list_at =
        (dw_report(list.store()).page_layout().paintRect(QPageLayout::Point).topLeft() *
         (96.0 / 72.0))
            .toPoint();
    std::set<QRgb> shades;
    for (int32_t row = 1; row <= list.RowCount(); ++row) {
        SCOPED_TRACE(row);
        const QRect cell = list.painted_rect(QStringLiteral("comment"), row);
        // Half way down the row, 100 pixels right of the column: the band.
        const QPoint at(cell.right() + 100, cell.center().y());
        const QRgb on_screen = screen.pixel(viewport_at + at);
        shades.insert(on_screen);
        EXPECT_EQ(QColor(page->pixel(list_at + at)).name().toStdString(),
                  QColor(on_screen).name().toStdString());
    }
    // The screen shows more than one shade there: the rows alternate.
    EXPECT_GE(shades.size(), 2u);
}
}  // namespace tarnvik
