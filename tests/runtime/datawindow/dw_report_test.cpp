#include "runtime/datawindow/dw_report.h"
#include "runtime/datawindow/dw_page_job.h"
#include "runtime/datawindow/dw_report_provider.h"
#include "runtime/datawindow/dw_store.h"
#include "support/file_size_limit.h"
#include "support/no_new_threads.h"
#include "support/pdf_tools.h"
#include "support/recording_paint_device.h"
#include "support/scoped_env.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <vector>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

// A list on A4 paper with the run time's default margins (110 and 96 units):
// a header of 72 units (18 px) and rows of 68 units (17 px) leave
// 1122.5 - 48 - 18 = 1056.5 px, so 62 rows a page.
QString list_syntax(const QString& bands = QStringLiteral("footer(height=0) summary(height=0)"),
                    const QString& objects = {}) {
    return QStringLiteral(
               "release 9;\r\n"
               "datawindow(units=0 print.orientation = 0 print.margin.left = 110 "
               "print.margin.right = 110 print.margin.top = 96 print.margin.bottom = 96 "
               "print.paper.size = 9 print.collate=yes )\r\n"
               "header(height=72 color=\"536870912\" )\r\n"
               "detail(height=68 color=\"536870912\" )\r\n") +
           bands +
           QStringLiteral(
               "\r\ntable(column=(type=char(20) name=name dbname=\"name\" )\r\n"
               " column=(type=long name=size dbname=\"size\" ) )\r\n"
               "text(band=header alignment=\"0\" text=\"Name\" x=\"9\" y=\"8\" height=\"56\" "
               "width=\"400\" name=name_t )\r\n"
               "text(band=header alignment=\"1\" text=\"Size\" x=\"420\" y=\"8\" height=\"56\" "
               "width=\"200\" name=size_t )\r\n"
               "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"400\" name=name "
               "font.height=\"-10\" font.weight=\"700\" )\r\n"
               "column(band=detail id=2 x=\"420\" y=\"4\" height=\"60\" width=\"200\" name=size "
               "alignment=\"1\" )\r\n") +
           objects;
}

void fill(dw_store& store, int rows) {
    std::vector<std::vector<dw_value>> values;
    for (int i = 1; i <= rows; ++i)
        values.push_back({QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0')), int64_t(i)});
    ASSERT_EQ(store.assign_rows(std::move(values)), rows);
}

// The texts a page shows, drawn into a picture as the preview would keep it.
QStringList page_texts(dw_report& report, int page) {
    QPicture picture;
    QPainter painter(&picture);
    report.paint_page(painter, page);
    painter.end();
    test::recording_paint_device device;
    return device.texts_of(picture);
}

QStringList row_names(const QStringList& texts) {
    return texts.filter(QRegularExpression(QStringLiteral("^row \\d+$")));
}

QStringList expected_rows(int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names << QStringLiteral("row %1").arg(i, 3, 10, QLatin1Char('0'));
    return names;
}

// The page objects of a PDF file ("/Type /Page", not the "/Pages" tree).
int pdf_pages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    if (!pdf.startsWith("%PDF"))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(pdf).count(page));
}

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A file of three bytes, "old", at `path`.
bool put_old_file(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("old") == 3;
}

// Writes `report` to `file` as a job with room for all writes it, its two
// parts kept in a folder of their own: the parts' sizes, or none when the job
// failed or was not written in two parts.
std::optional<std::vector<qint64>> part_sizes(dw_report& report, const QString& file) {
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;
    int made = 0;
    dw_report::set_part_opener_for_test([&]() -> std::unique_ptr<QFileDevice> {
        auto part = std::make_unique<QFile>(folder.filePath(QString::number(++made)));
        return part->open(QIODevice::ReadWrite | QIODevice::Truncate) ? std::move(part) : nullptr;
    });
    const int32_t written = report.save_pdf(file);
    dw_report::set_part_opener_for_test({});
    if (written != 1 || made != 2)
        return std::nullopt;
    std::vector<qint64> sizes;
    for (const QString& part : QDir(folder.path()).entryList(QDir::Files))
        sizes.push_back(QFileInfo(folder.filePath(part)).size());
    return sizes;
}

// The room a PDF job of `report` takes, from a job with room for all: the
// document's size and its two parts' sizes; none when that job failed.
struct job_room {
    qint64 document = 0;
    std::vector<qint64> parts;

    qint64 all_parts() const { return std::accumulate(parts.begin(), parts.end(), qint64(0)); }
    qint64 largest_part() const { return *std::max_element(parts.begin(), parts.end()); }
};
std::optional<job_room> room_of(dw_report& report) {
    QTemporaryDir roomy;
    if (!roomy.isValid())
        return std::nullopt;
    const QString measured = roomy.filePath(QStringLiteral("list.pdf"));
    std::optional<std::vector<qint64>> parts = part_sizes(report, measured);
    if (!parts)
        return std::nullopt;
    return job_room{QFileInfo(measured).size(), std::move(*parts)};
}

// The files of a folder, by name.
QStringList files_in(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(dw_report, every_page_has_the_header_its_rows_and_its_number) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 150);
    dw_report report(store);

    ASSERT_EQ(report.page_count(), 3);
    const int bounds[][2] = {{1, 62}, {63, 124}, {125, 150}};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QStringList texts = page_texts(report, page);
        EXPECT_TRUE(texts.contains("Name"));
        EXPECT_TRUE(texts.contains("Size"));
        EXPECT_EQ(row_names(texts), expected_rows(bounds[page - 1][0], bounds[page - 1][1]));
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of 3").arg(page)));
        EXPECT_EQ(report.first_row_on_page(page), bounds[page - 1][0]);
        EXPECT_EQ(report.last_row_on_page(page), bounds[page - 1][1]);
        EXPECT_EQ(report.page_of_row(bounds[page - 1][0]), page);
        EXPECT_EQ(report.page_of_row(bounds[page - 1][1]), page);
    }
    EXPECT_EQ(report.page_of_row(0), 0);
    EXPECT_EQ(report.page_of_row(151), 0);
    EXPECT_EQ(report.first_row_on_page(4), 0);
    // A page that does not exist draws nothing.
    EXPECT_TRUE(page_texts(report, 4).isEmpty());
}

TEST(dw_report, a_list_without_rows_prints_one_page_with_its_header) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    dw_report report(store);
    EXPECT_EQ(report.page_count(), 1);
    EXPECT_EQ(report.first_row_on_page(1), 0);
    const QStringList texts = page_texts(report, 1);
    EXPECT_TRUE(texts.contains("Name"));
    EXPECT_TRUE(texts.contains("Page 1 of 1"));
}

TEST(dw_report, print_properties_and_zoom_change_the_layout) {
    // A4 is 793.7 x 1122.5 px; 150 rows.
    struct Case {
        const char* modify;
        int per_page;
        int pages;
    };
    const Case cases[] = {
        {"", 62, 3},
        // landscape: 793.7 - 48 - 18 = 727.7 px, 42 rows
        {"datawindow.print.orientation = 1", 42, 4},
        // portrait named as such keeps the paper upright
        {"datawindow.print.orientation = 2", 62, 3},
        // top and bottom margins of 400 units (100 px): 1122.5 - 200 - 18 = 904.5 px, 53 rows
        {"datawindow.print.margin.top = 400 datawindow.print.margin.bottom = 400", 53, 3},
        // Letter, 11 inches: 1056 - 48 - 18 = 990 px, 58 rows
        {"datawindow.print.paper.size = 1", 58, 3},
        // half size: rows of 8.5 px below a header of 9 px: 1065.5 px, 125 rows
        {"datawindow.zoom = 50", 125, 2},
        // double size: 34 px rows, 36 px header: 1038.5 px, 30 rows
        {"datawindow.zoom = 200", 30, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, 150);
        ASSERT_EQ(s(store.Modify(QString::fromUtf8(c.modify))), "");
        dw_report report(store);
        EXPECT_EQ(report.page_count(), c.pages);
        EXPECT_EQ(report.first_row_on_page(2), c.per_page + 1);
        EXPECT_EQ(row_names(page_texts(report, 2)).size(), std::min(c.per_page, 150 - c.per_page));
    }

    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    dw_report report(store);
    const QSizeF upright = report.page_size_px();
    store.Modify("datawindow.print.orientation = 1");
    EXPECT_EQ(report.page_size_px(), upright.transposed());
    EXPECT_EQ(report.page_layout().orientation(), QPageLayout::Landscape);
}

// Orientation 0 leaves the paper's orientation to the printer that jobs
// print on; 1 and 2 are the report's own. A job keeps the orientation it
// started with, whatever the printer's setup does meanwhile.
TEST(dw_report, orientation_0_follows_the_printer_and_a_job_keeps_its_own) {
    QPageLayout::Orientation printer = QPageLayout::Portrait;
    dw_report::set_printer_layout(
        [&] { return QPageLayout(QPageSize(QPageSize::A4), printer, QMarginsF()); });
    struct no_printer {
        ~no_printer() { dw_report::set_printer_layout({}); }
    } restore;
    // A4 with 150 rows: portrait 62 rows a page, landscape 42 (see above).
    struct Case {
        QPageLayout::Orientation printer;
        const char* orientation;
        bool landscape;
        int pages;
    };
    const Case cases[] = {
        {QPageLayout::Portrait, "0", false, 3},  {QPageLayout::Landscape, "0", true, 4},
        {QPageLayout::Portrait, "1", true, 4},   {QPageLayout::Landscape, "1", true, 4},
        {QPageLayout::Landscape, "2", false, 3}, {QPageLayout::Portrait, "2", false, 3},
        {QPageLayout::Landscape, "7", false, 3},  // no orientation the run time knows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "printer " << int(c.printer) << ", report " << c.orientation);
        printer = c.printer;
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, 150);
        ASSERT_EQ(s(store.Modify(QStringLiteral("datawindow.print.orientation = ") +
                                 QLatin1String(c.orientation))),
                  "");
        dw_report report(store);
        const QSizeF page = report.page_size_px();
        EXPECT_EQ(page.width() > page.height(), c.landscape);
        EXPECT_EQ(report.page_layout().orientation(),
                  c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(report.page_count(), c.pages);
    }

    // The printer turns upright after the first page of a landscape job.
    if (!test::has_program(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext absent";
    QTemporaryDir dir;
    printer = QPageLayout::Landscape;
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 150);
    dw_report report(store);
    const QString pdf = dir.filePath(QStringLiteral("turned.pdf"));
    ASSERT_EQ(report.save_pdf(pdf,
                              [&](int, int, bool) {
                                  printer = QPageLayout::Portrait;
                                  return true;
                              }),
              1);
    const auto pages = test::pdf_page_texts(pdf);
    ASSERT_TRUE(pages.has_value());
    ASSERT_EQ(pages->size(), 4);
    EXPECT_TRUE(pages->at(3).contains(QStringLiteral("row 127")));
    EXPECT_TRUE(pages->at(3).contains(QStringLiteral("row 150")));
    EXPECT_EQ(report.page_count(), 3);  // the job over, the printer's turn counts
}

// Paper size 0 (as the lists have it), and a code the run time's table does
// not list, leave the paper to the printer that jobs print on; a size the
// report names is its own. A job keeps the paper it started with, whatever
// the printer's setup does meanwhile.
TEST(dw_report, paper_size_0_follows_the_printer_and_a_job_keeps_its_own) {
    QPageSize::PageSizeId printer = QPageSize::A3;
    dw_report::set_printer_layout(
        [&] { return QPageLayout(QPageSize(printer), QPageLayout::Portrait, QMarginsF()); });
    struct no_printer {
        ~no_printer() { dw_report::set_printer_layout({}); }
    } restore;
    // Paper in points, from millimetres or inches; paper sizes are whole
    // points, so a page is within a point of these.
    const auto mm = [](double width, double height) {
        return QSizeF(width * 72 / 25.4, height * 72 / 25.4);
    };
    const QSizeF a3 = mm(297, 420), a5 = mm(148, 210), a4 = mm(210, 297);
    const QSizeF letter(8.5 * 72, 11 * 72);
    const auto near = [](const QSizeF& size, const QSizeF& expected) {
        return std::abs(size.width() - expected.width()) <= 1 &&
               std::abs(size.height() - expected.height()) <= 1;
    };
    struct Case {
        QPageSize::PageSizeId printer;
        const char* size;
        QSizeF paper;
    };
    const Case cases[] = {
        {QPageSize::A3, "0", a3}, {QPageSize::A5, "0", a5},
        {QPageSize::A3, "9", a4}, {QPageSize::A5, "1", letter},
        {QPageSize::A5, "8", a3}, {QPageSize::A3, "2", a3},  // 2: not in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "printer " << int(c.printer) << ", report " << c.size);
        printer = c.printer;
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        ASSERT_EQ(s(store.Modify(QStringLiteral("datawindow.print.paper.size = ") +
                                 QLatin1String(c.size))),
                  "");
        dw_report report(store);
        const QSizeF page = report.page_size_px() * 72 / 96;
        EXPECT_TRUE(near(page, c.paper)) << page.width() << " x " << page.height();
        const QSizeF laid = report.page_layout().fullRect(QPageLayout::Point).size();
        EXPECT_TRUE(near(laid, c.paper)) << laid.width() << " x " << laid.height();
    }

    // The printer's paper turns to A5 after the first page of an A3 job.
    if (!test::has_program(QStringLiteral("pdfinfo")))
        GTEST_SKIP() << "pdfinfo absent";
    QTemporaryDir dir;
    printer = QPageSize::A3;
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    ASSERT_EQ(s(store.Modify(QStringLiteral("datawindow.print.paper.size = 0"))), "");
    fill(store, 300);
    dw_report report(store);
    const QString pdf = dir.filePath(QStringLiteral("a3.pdf"));
    ASSERT_EQ(report.save_pdf(pdf,
                              [&](int, int, bool) {
                                  printer = QPageSize::A5;
                                  return true;
                              }),
              1);
    const auto sizes = test::pdf_page_sizes(pdf);
    ASSERT_TRUE(sizes.has_value());
    // A3 holds 89 rows a page: (1587.4 - 48 - 18) / 17.
    for (std::size_t page = 0; page < sizes->size(); ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_TRUE(near(sizes->at(page), a3));
    }
    EXPECT_EQ(sizes->size(), 4U);
    EXPECT_TRUE(near(report.page_size_px() * 72 / 96, a5));  // the job over, the printer's A5
}

TEST(dw_report, rows_taller_than_the_page_still_print_one_a_page) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 3);
    ASSERT_EQ(s(store.Modify("datawindow.detail.height = 9000")), "");
    dw_report report(store);
    EXPECT_EQ(report.page_count(), 3);
    EXPECT_EQ(row_names(page_texts(report, 3)), QStringList{"row 003"});
}

TEST(dw_report, band_heights_beyond_any_page_still_count_their_pages) {
    struct Case {
        const char* modify;
        int pages;
        int32_t last_on_first_page;
        qsizetype rows_on_last_page;
    };
    const Case cases[] = {
        // rows too thin to measure: all of them on one page, and no more
        // shown than rows of no height (their band clips their text away)
        {"datawindow.detail.height = 0.000000001", 1, 3, 0},
        // rows of no height take no room and show nothing
        {"datawindow.detail.height = 0", 1, 3, 0},
        // a header taller than the page leaves no room: one row a page
        {"datawindow.header.height = 99999", 3, 1, 1},
        // margins that take the whole paper
        {"datawindow.print.margin.top = 99999 datawindow.print.margin.bottom = 99999", 3, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modify);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, 3);
        ASSERT_EQ(s(store.Modify(QString::fromUtf8(c.modify))), "");
        dw_report report(store);
        EXPECT_EQ(report.page_count(), c.pages);
        EXPECT_EQ(report.last_row_on_page(1), c.last_on_first_page);
        EXPECT_EQ(report.page_of_row(3), c.pages);
        EXPECT_EQ(row_names(page_texts(report, c.pages)).size(), c.rows_on_last_page);
    }
}

TEST(dw_report, footer_and_summary_print_where_they_belong) {
    const QString bands = QStringLiteral("footer(height=64) summary(height=64)");
    const QString objects = QStringLiteral(
        "compute(band=footer expression=\"'Page ' + string(page()) + ' of ' + "
        "string(pageCount())\" x=\"9\" "
        "y=\"4\" height=\"56\" width=\"600\" name=page_number )\r\n"
        "text(band=summary text=\"End of list\" x=\"9\" y=\"4\" height=\"56\" width=\"600\" "
        "name=end_t )\r\n");
    // Room for rows: 1122.5 - 48 - 18 - 16 = 1040.5 px, 61 rows of 17 px; the
    // summary (16 px) fits below 60 rows but not below 61.
    struct Case {
        int rows, pages;
        int32_t first_on_last;
    };
    const Case cases[] = {{100, 2, 62}, {60, 1, 1}, {61, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax(bands, objects)), 1);
        fill(store, c.rows);
        dw_report_provider provider(store);
        const dw_view_link link = store.set_view_provider(provider);
        dw_report& report = provider.report();
        ASSERT_EQ(report.page_count(), c.pages);
        EXPECT_EQ(report.first_row_on_page(c.pages), c.first_on_last);
        for (int page = 1; page <= c.pages; ++page) {
            SCOPED_TRACE(page);
            const QStringList texts = page_texts(report, page);
            // The definition's own page number, and no second one below it.
            EXPECT_EQ(texts.filter("Page ").size(), 1);
            EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of %2").arg(page).arg(c.pages)));
            EXPECT_EQ(texts.contains("End of list"), page == c.pages);
        }
    }
}

TEST(dw_report, page_answers_reach_expressions_and_describe) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 150);
    dw_report_provider provider(store);
    const dw_view_link link = store.set_view_provider(provider);

    EXPECT_EQ(s(store.Describe("Evaluate('Page()',63) Evaluate('PageCount()',0)")), "2\n3");
    EXPECT_EQ(s(store.Describe("evaluate('page()',150)")), "3");
    // Row 0 is the page in view; FirstRowOnPage is its first row.
    EXPECT_EQ(s(store.Describe("evaluate('page()',0)")), "1");
    EXPECT_EQ(s(store.Describe("DataWindow.FirstRowOnPage")), "1");
    provider.set_current_page(2);
    EXPECT_EQ(s(store.Describe("Evaluate('Page()',0)")), "2");
    EXPECT_EQ(s(store.Describe("DataWindow.FirstRowOnPage")), "63");
    // The page in view stays within the pages when rows go.
    ASSERT_EQ(store.RowsDiscard(11, 150, dw_buffer::primary), 1);
    EXPECT_EQ(s(store.Describe("Evaluate('Page()',0) Evaluate('PageCount()',0)")), "1\n1");
    EXPECT_EQ(s(store.Describe("DataWindow.FirstRowOnPage")), "1");
    EXPECT_EQ(s(dw_value_text(store.Evaluate("page() * 10 + pagecount()", 5))), "11");
}

TEST(dw_report, pdf_has_as_many_pages_as_the_report) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const int rows : {0, 62, 63, 150}) {
        SCOPED_TRACE(rows);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, rows);
        dw_report_provider provider(store);
        const dw_view_link link = store.set_view_provider(provider);
        const QString file = dir.filePath(QStringLiteral("list%1.pdf").arg(rows));
        ASSERT_EQ(store.SaveAs(file, dw_save_type::pdf), 1);
        EXPECT_EQ(pdf_pages(file), provider.report().page_count());
    }
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 150);
    ASSERT_EQ(s(store.Modify("datawindow.print.orientation = 1")), "");
    dw_report report(store);
    ASSERT_EQ(report.save_pdf(dir.filePath("landscape.pdf")), 1);
    EXPECT_EQ(pdf_pages(dir.filePath("landscape.pdf")), 4);
    EXPECT_EQ(report.save_pdf(dir.filePath("no/such/folder/x.pdf")), -1);
    EXPECT_EQ(report.save_pdf(QString()), -1);
}

TEST(dw_report, page_range_and_parity_choose_the_printed_pages) {
    struct Case {
        const char* range;
        const char* include;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"", "0", {1, 2, 3, 4, 5}}, {"1,4", "0", {1, 4}}, {"2-4", "0", {2, 3, 4}},
        {"", "1", {2, 4}},          {"", "2", {1, 3, 5}}, {"1,4,6-11", "0", {1, 4}},
        {"x,3,9-2", "0", {3}},      {"2-4", "2", {3}},    {"7", "0", {}},
    };
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 5 * 62);
    dw_report report(store);
    ASSERT_EQ(report.page_count(), 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " / " + c.include);
        ASSERT_EQ(
            s(store.Modify(QStringLiteral("datawindow.print.page.range = '%1' "
                                          "datawindow.print.page.rangeinclude = %2")
                               .arg(QString::fromUtf8(c.range), QString::fromUtf8(c.include)))),
            "");
        EXPECT_EQ(report.pages_to_print(), c.pages);
    }
}

TEST(dw_report, print_writes_the_chosen_pages_and_copies_to_the_print_file) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* command;
        int pages;  // with a device that prints one copy
    };
    const Case cases[] = {
        {"datawindow.print.page.range = '' datawindow.print.copies = 0", 3},
        {"datawindow.print.page.range = '2-3' datawindow.print.copies = 2", 4},
        {"datawindow.print.page.rangeinclude = 2 datawindow.print.collate = no "
         "datawindow.print.page.range = '' datawindow.print.copies = 3",
         6},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, 150);
        const QString file = dir.filePath(QStringLiteral("print%1.pdf").arg(++n));
        ASSERT_EQ(s(store.Modify(QString::fromLatin1(c.command) +
                                 QStringLiteral(" datawindow.print.filename = '%1'").arg(file))),
                  "");
        dw_report report(store);
        QPrinter printer;
        ASSERT_EQ(report.print(printer), 1);
        EXPECT_EQ(printer.outputFileName(), file);
        if (!printer.supportsMultipleCopies()) {
            EXPECT_EQ(pdf_pages(file), c.pages);
        }
    }
    // Nothing in range: nothing printed.
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    store.Modify("datawindow.print.page.range = '9'");
    dw_report report(store);
    QPrinter printer;
    EXPECT_EQ(report.print(printer), -1);
}

TEST(dw_report, preview_settings_come_from_the_print_properties) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    dw_report report(store);
    EXPECT_EQ(report.preview_zoom(), 100);
    EXPECT_FALSE(report.rulers());
    ASSERT_EQ(s(store.Modify("datawindow.print.preview.zoom=65 "
                             "datawindow.print.preview.rulers=yes")),
              "");
    EXPECT_EQ(report.preview_zoom(), 65);
    EXPECT_TRUE(report.rulers());
}

TEST(dw_report, a_preview_zoom_beyond_the_int_range_stays_a_zoom) {
    // Modify checks the zoom; a definition read from a library does not.
    struct Case {
        const char* zoom;
        int expected;
    };
    const Case cases[] = {
        {"1e10", std::numeric_limits<int>::max()},
        {"-1e10", 100},
        {"0", 100},
        {"abc", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        dw_store store;
        QString syntax = list_syntax();
        syntax.replace(QStringLiteral("print.collate=yes"),
                       QStringLiteral("print.collate=yes print.preview.zoom=\"%1\"")
                           .arg(QLatin1String(c.zoom)));
        QString error;
        ASSERT_EQ(store.Create(syntax, &error), 1) << s(error);
        EXPECT_EQ(dw_report(store).preview_zoom(), c.expected);
    }
}

// Each way of writing pages as PDF: the report's own PDF, a print file (of
// any name), and a printer aimed at a PDF file.
TEST(dw_report, jobs_tell_each_page_and_a_cancel_stops_before_the_next) {
    enum class job { save_pdf, print_file, pdf_printer };
    struct Case {
        job kind;
        const char* command;  // print properties
        int cancel_at;        // the page whose progress answers false; 0 none
        std::vector<std::pair<int, int>> told;
        int result;
    };
    using told = std::vector<std::pair<int, int>>;
    const Case cases[] = {
        {job::save_pdf, "", 0, told{{1, 3}, {2, 3}, {3, 3}}, 1},
        {job::save_pdf, "", 1, told{{1, 3}}, 0},
        {job::save_pdf, "", 2, told{{1, 3}, {2, 3}}, 0},
        {job::print_file, "", 0, told{{1, 3}, {2, 3}, {3, 3}}, 1},
        {job::print_file, "datawindow.print.copies = 2 datawindow.print.page.range = '2-3'", 0,
         told{{1, 4}, {2, 4}, {3, 4}, {4, 4}}, 1},
        {job::print_file, "", 1, told{{1, 3}}, 0},
        {job::pdf_printer, "", 0, told{{1, 3}, {2, 3}, {3, 3}}, 1},
        {job::pdf_printer, "", 2, told{{1, 3}, {2, 3}}, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(++n);
        for (const bool old_file : {false, true}) {
            SCOPED_TRACE(old_file ? "over an old file" : "a new file");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString file = dir.filePath(QStringLiteral("out.pdf"));
            if (old_file) {
                ASSERT_TRUE(put_old_file(file));
            }
            dw_store store;
            ASSERT_EQ(store.Create(list_syntax()), 1);
            fill(store, 150);
            ASSERT_EQ(s(store.Modify(QString::fromLatin1(c.command))), "");
            if (c.kind == job::print_file) {
                ASSERT_EQ(
                    s(store.Modify(QStringLiteral("datawindow.print.filename = '%1'").arg(file))),
                    "");
            }
            dw_report report(store);
            told calls;
            const dw_report::page_progress progress = [&](int done, int count, bool) {
                calls.emplace_back(done, count);
                return done != c.cancel_at;
            };
            int32_t result = -2;
            if (c.kind == job::save_pdf) {
                result = report.save_pdf(file, progress);
            } else {
                QPrinter printer;
                if (c.kind == job::pdf_printer) {
                    printer.setOutputFormat(QPrinter::PdfFormat);
                    printer.setOutputFileName(file);
                }
                result = report.print(printer, progress);
            }
            EXPECT_EQ(result, c.result);
            // While the file's parts are joined the last page is told again
            // now and then, so that the window stays drawn: as often as the
            // join takes turns, which a busy machine lengthens.
            const auto retold = std::unique(calls.begin(), calls.end(), [](auto a, auto b) {
                return a == b && a.first == a.second;
            });
            calls.erase(retold, calls.end());
            EXPECT_EQ(calls, c.told);
            if (c.result == 1) {
                EXPECT_TRUE(bytes_of(file).startsWith("%PDF"));
                EXPECT_EQ(test::pdf_page_count(file), c.told.back().second);
                EXPECT_EQ(files_in(dir), QStringList{"out.pdf"});
            } else if (old_file) {
                // Nothing written over the old file, and no part of a file left.
                EXPECT_EQ(bytes_of(file), "old");
                EXPECT_EQ(files_in(dir), QStringList{"out.pdf"});
            } else {
                EXPECT_EQ(files_in(dir), QStringList{});
            }
        }
    }
}

TEST(dw_report, a_print_file_is_pdf_whatever_its_name) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"list.prn", "list", "list.PDF", "list.ps"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QString::fromLatin1(name));
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, 150);
        ASSERT_EQ(s(store.Modify(QStringLiteral("datawindow.print.filename = '%1'").arg(file))),
                  "");
        dw_report report(store);
        QPrinter printer;
        ASSERT_EQ(report.print(printer), 1);
        EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
        EXPECT_TRUE(bytes_of(file).startsWith("%PDF"));
        EXPECT_EQ(test::pdf_page_count(file), 3);
    }
}

TEST(dw_report, a_failed_pdf_job_leaves_no_file_and_an_old_one_as_it_was) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString old = dir.filePath(QStringLiteral("old.pdf"));
    ASSERT_TRUE(put_old_file(old));
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 150);
    dw_report report(store);
    int told = 0;
    const auto count = [&told](int, int, bool) { return ++told, true; };
    // A folder that is not there, and a name that is a folder.
    EXPECT_EQ(report.save_pdf(dir.filePath(QStringLiteral("no/such/x.pdf")), count), -1);
    EXPECT_EQ(report.save_pdf(dir.path(), count), -1);
    // Nothing in the page range: the print file is not touched.
    ASSERT_EQ(
        s(store.Modify(
            QStringLiteral("datawindow.print.page.range = '9' datawindow.print.filename = '%1'")
                .arg(old))),
        "");
    QPrinter printer;
    EXPECT_EQ(report.print(printer, count), -1);
    EXPECT_EQ(told, 0);
    EXPECT_EQ(bytes_of(old), "old");
    EXPECT_EQ(files_in(dir), QStringList{"old.pdf"});
}

// A job of more than a few pages is written by two writers taking turns, a
// few pages each, into documents that are joined at the end: the pages come
// out in print order, with the copies and collation asked, and no temporary
// file stays behind, whether the job ends, is cancelled or fails. Without
// room for temporary files one writer does it all.
TEST(dw_report, a_long_job_comes_out_in_print_order_and_leaves_no_temporary_file) {
    if (!test::has_program(QStringLiteral("pdftotext")) ||
        !test::has_program(QStringLiteral("qpdf")))
        GTEST_SKIP() << "needs pdftotext and qpdf";
    QTemporaryDir dir;
    QTemporaryDir temp;
    ASSERT_TRUE(dir.isValid() && temp.isValid());
    const test::scoped_env tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 62 * 6 + 1);
    dw_report report(store);
    ASSERT_EQ(report.page_count(), 7);
    const QString file = dir.filePath(QStringLiteral("long.pdf"));

    struct Case {
        const char* command;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {"datawindow.print.copies = 1 datawindow.print.page.range = ''", {1, 2, 3, 4, 5, 6, 7}},
        {"datawindow.print.copies = 2 datawindow.print.collate = no "
         "datawindow.print.page.range = '2-6'",
         {2, 2, 3, 3, 4, 4, 5, 5, 6, 6}},
        {"datawindow.print.copies = 2 datawindow.print.collate = yes "
         "datawindow.print.page.range = '1,3,5-7'",
         {1, 3, 5, 6, 7, 1, 3, 5, 6, 7}},
    };
    static const QRegularExpression number(QStringLiteral("Page (\\d+) of 7"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(s(store.Modify(QString::fromLatin1(c.command) +
                                 QStringLiteral(" datawindow.print.filename = '%1'").arg(file))),
                  "");
        QPrinter printer;
        ASSERT_EQ(report.print(printer), 1);
        EXPECT_TRUE(test::qpdf_accepts(file));
        const auto texts = test::pdf_page_texts(file);
        ASSERT_TRUE(texts);
        std::vector<int> pages;
        for (const QString& text : *texts)
            pages.push_back(number.match(text).captured(1).toInt());
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // Without a folder for temporary files, one writer writes them all.
    {
        const test::scoped_env no_tmpdir("TMPDIR", QFile::encodeName(dir.filePath("none")));
        QPrinter printer;
        ASSERT_EQ(report.print(printer), 1);
        const auto texts = test::pdf_page_texts(file);
        ASSERT_TRUE(texts);
        EXPECT_EQ(texts->size(), 10);
        EXPECT_TRUE(texts->last().contains(QStringLiteral("Page 7 of 7")));
    }

    // Cancelled after the sixth page, and failed on a folder for a file.
    ASSERT_TRUE(QFile::remove(file));
    const auto cancel_at_six = [](int done, int, bool) { return done != 6; };
    EXPECT_EQ(report.save_pdf(file, cancel_at_six), 0);
    EXPECT_EQ(report.save_pdf(dir.path(), cancel_at_six), -1);
    EXPECT_EQ(files_in(dir), QStringList{});
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// A job of more than a few pages is written in two parts, joined into the
// file at the end. When the disk fills during the join (the parts fit, the
// document does not), the job fails with the system's reason, the old file
// stays byte for byte with nothing beside it, and the next job is written.
TEST(dw_report, a_disk_that_fills_during_the_join_keeps_the_old_file_and_says_why) {
    QTemporaryDir dir;
    QTemporaryDir temp;
    ASSERT_TRUE(dir.isValid() && temp.isValid());
    const test::scoped_env tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 62 * 9 + 1);
    dw_report report(store);
    ASSERT_EQ(report.page_count(), 10);
    const QString file = dir.filePath(QStringLiteral("list.pdf"));

    // The parts' sizes and the document's, from a job with room for all.
    const std::optional<std::vector<qint64>> parts = part_sizes(report, file);
    ASSERT_TRUE(parts);
    const qint64 largest_part = *std::max_element(parts->begin(), parts->end());
    const qint64 size = QFileInfo(file).size();
    ASSERT_LT(largest_part, size);

    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const qint64 room : {largest_part, (largest_part + size) / 2, size - 1}) {
        SCOPED_TRACE(room);
        ASSERT_TRUE(QFile::remove(file) && put_old_file(file));
        int32_t result = 0;
        {
            test::file_size_limit full(static_cast<rlim_t>(room));
            if (!full.holds())
                GTEST_SKIP() << "no file size limit can be set";
            result = report.save_pdf(file);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(report.failure(), too_large);
        EXPECT_EQ(bytes_of(file), "old");
        EXPECT_EQ(files_in(dir), QStringList{"list.pdf"});
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
    EXPECT_EQ(report.save_pdf(file), 1);
    EXPECT_EQ(QFileInfo(file).size(), size);
}

// Without a temporary file for parts, one writer writes the file itself.
// When the disk cuts the file short, the job stops within a few pages of the
// cut (the writer plays the pages a few behind their painting), not after
// painting every page, and says why; the old file stays with nothing beside
// it. The one writer that writes the file itself is the job's last resort:
// neither temporary files nor memory can hold the document here.
TEST(dw_report, a_file_the_disk_cuts_stops_the_job_within_a_few_pages_and_says_why) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 62 * 39 + 1);
    dw_report report(store);
    ASSERT_EQ(report.page_count(), 40);
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    dw_report::set_part_opener_for_test([] { return std::unique_ptr<QFileDevice>(); });
    dw_report::set_memory_part_room_for_test(0);
    ASSERT_EQ(report.save_pdf(file), 1);
    const qint64 size = QFileInfo(file).size();
    ASSERT_TRUE(QFile::remove(file) && put_old_file(file));

    int furthest = 0;
    const auto told = [&furthest](int done, int, bool) {
        furthest = std::max(furthest, done);
        return true;
    };
    int32_t result = 0;
    {
        // A sixth of the document: the pages' content comes before the
        // fonts, so the cut falls a sixth of the way or later, well before
        // the middle.
        test::file_size_limit full(static_cast<rlim_t>(size / 6));
        if (!full.holds()) {
            dw_report::set_part_opener_for_test({});
            dw_report::set_memory_part_room_for_test(std::nullopt);
            GTEST_SKIP() << "no file size limit can be set";
        }
        result = report.save_pdf(file, told);
    }
    dw_report::set_part_opener_for_test({});
    dw_report::set_memory_part_room_for_test(std::nullopt);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(report.failure(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_GT(furthest, 0);
    EXPECT_LE(furthest, 20) << "of 40 pages, with the cut at a sixth of " << size << " bytes";
    EXPECT_EQ(bytes_of(file), "old");
    EXPECT_EQ(files_in(dir), QStringList{"list.pdf"});
}

// A job of more than a few pages is written in two parts that are joined
// into the file at the end, so that for a while the disk holds the document
// about twice. On a disk with room for the parts but not for them and the
// file, the parts go and one writer writes the file: a document that fits on
// the disk is written. On a disk too small for it, the job fails with the
// system's reason and the old file stays with nothing beside it. The
// temporary files lie on the same disk.
TEST(dw_report, a_pdf_that_fits_on_the_disk_is_written_whatever_room_its_parts_took) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 62 * 39 + 1);
    dw_report report(store);
    ASSERT_EQ(report.page_count(), 40);

    const std::optional<job_room> room = room_of(report);
    ASSERT_TRUE(room);
    const qint64 size = room->document;
    const qint64 parts = room->all_parts();
    ASSERT_GT(parts, size / 2);

    struct Case {
        const char* what;
        qint64 room;
        int32_t result;
    };
    // The memory file system counts whole pages of 4 KiB: the old file
    // takes one, and each of the files being written may start another.
    constexpr qint64 slack = 16 * 1024;
    ASSERT_GT(size, 8 * slack);
    const Case cases[] = {
        {"room for the parts and half the file", parts + size / 2 + slack, 1},
        {"room for the file alone", size + slack, 1},
        {"room for half the file", size / 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.room, parts + size);
        test::small_disk disk(c.room);
        if (!disk.holds())
            GTEST_SKIP() << disk.why_not().toStdString();
        const test::scoped_env tmpdir("TMPDIR", QFile::encodeName(disk.path()));
        const QString file = disk.filePath(QStringLiteral("list.pdf"));
        ASSERT_TRUE(put_old_file(file));
        EXPECT_EQ(report.save_pdf(file), c.result);
        if (c.result == 1) {
            EXPECT_EQ(pdf_pages(file), 40);
        } else {
            EXPECT_EQ(report.failure(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
            EXPECT_EQ(bytes_of(file), "old");
        }
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
    }
}

// The report's pages as they are painted: page() in the definition is asked
// while a page is painted, and each paint is counted once however often it
// asks.
class painted_pages final : public dw_report_provider {
public:
    using dw_report_provider::dw_report_provider;

    std::vector<int> painted;  // in painting order

    std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                 int32_t row) override {
        const int page = report().painting_page();
        if (page > 0 && (painted.empty() || painted.back() != page))
            painted.push_back(page);
        return dw_report_provider::call(name, args, row);
    }
};

// A list whose every page carries a page number of its own, which tells
// painted_pages each page as it is painted.
QString numbered_list_syntax() {
    return list_syntax(QStringLiteral("footer(height=0) summary(height=0)"),
                       QStringLiteral("compute(band=header expression=\"page()\" x=\"700\" y=\"8\" "
                                      "height=\"56\" width=\"200\" name=page_number )\r\n"));
}

// A list of `rows` rows on numbered pages, its pages counted as painted.
struct numbered_report {
    explicit numbered_report(int rows) {
        created = store.Create(numbered_list_syntax());
        fill(store, rows);
    }
    dw_report& report() { return provider.report(); }

    dw_store store;
    int32_t created = 0;
    painted_pages provider{store};
    const dw_view_link link{store.set_view_provider(provider)};
};

// What a PDF job gave, and what it told of its pages: whether in a pass
// written again, and how many were done.
struct told_job {
    int32_t result = 0;
    std::vector<std::pair<bool, int>> told;
};

// Writes `report` to `file` with a limit on a file's size of `limit` bytes
// (0: none); none when no limit can be set.
std::optional<told_job> save_pdf_telling(dw_report& report, const QString& file, qint64 limit) {
    std::optional<test::file_size_limit> limited;
    if (limit > 0) {
        limited.emplace(static_cast<rlim_t>(limit));
        if (!limited->holds())
            return std::nullopt;
    }
    told_job job;
    job.result = report.save_pdf(file, [&job](int done, int, bool again) {
        job.told.emplace_back(again, done);
        return true;
    });
    return job;
}

// A document that the file cannot take is written again by one writer only
// where the parts took room on the file's own disk, which their going gives
// back. Where they lay on another disk, or where the file meets the limit on
// a file's size, writing again fails the same way: the job fails at once with
// the system's reason, each page painted once, and the old file stays. The
// count of pages told never goes back within a pass, and a pass written
// again is told so, from its first page.
TEST(dw_report, a_pdf_that_cannot_fit_is_written_again_only_where_its_parts_took_the_room) {
    numbered_report numbered(62 * 59 + 1);
    ASSERT_EQ(numbered.created, 1);
    painted_pages& provider = numbered.provider;
    dw_report& report = numbered.report();
    ASSERT_EQ(report.page_count(), 60);

    const std::optional<job_room> room = room_of(report);
    ASSERT_TRUE(room);
    const qint64 size = room->document;
    const qint64 parts = room->all_parts();
    const qint64 largest_part = room->largest_part();
    ASSERT_LT(largest_part, size);
    constexpr qint64 slack = 16 * 1024;  // whole pages of 4 KiB, as in the test above
    ASSERT_GT(size, 8 * slack);

    struct Case {
        const char* what;
        bool parts_on_its_disk;  // else in the usual temporary folder
        qint64 room;             // of a disk of the file's own; 0: the usual folder's
        qint64 limit;            // on a file's size; 0: none
        int32_t result;
        int reason;  // errno of a failure
        bool again;  // written again by one writer
    };
    const Case cases[] = {
        {"parts on the file's disk, room for the file alone", true, size + slack, 0, 1, 0, true},
        {"parts on another disk, room for half the file", false, size / 2, 0, -1, ENOSPC, false},
        {"parts on the file's disk, a file may not grow to the document", true, 0,
         (largest_part + size) / 2, -1, EFBIG, false},
        {"parts on another disk, a file may not grow to the document", false, 2 * (parts + size),
         (largest_part + size) / 2, -1, EFBIG, false},
        {"parts on the file's disk, a file may not grow to a part", true, 0, largest_part / 2, -1,
         EFBIG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own_folder;
        QTemporaryDir usual_temp;
        ASSERT_TRUE(own_folder.isValid() && usual_temp.isValid());
        std::optional<test::small_disk> disk;
        if (c.room > 0) {
            disk.emplace(c.room);
            if (!disk->holds())
                GTEST_SKIP() << disk->why_not().toStdString();
        }
        const QString folder = disk ? disk->path() : own_folder.path();
        const test::scoped_env tmpdir(
            "TMPDIR", QFile::encodeName(c.parts_on_its_disk ? folder : usual_temp.path()));
        const QString file = QDir(folder).filePath(QStringLiteral("list.pdf"));
        ASSERT_TRUE(put_old_file(file));

        provider.painted.clear();
        const std::optional<told_job> job = save_pdf_telling(report, file, c.limit);
        if (!job)
            GTEST_SKIP() << "no file size limit can be set";
        const auto& told = job->told;
        EXPECT_EQ(job->result, c.result);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        const auto again_from = std::find(told.begin(), told.end(), std::pair{true, 1});
        EXPECT_EQ(again_from != told.end(), c.again);
        if (c.result == 1) {
            EXPECT_EQ(pdf_pages(file), 60);
            EXPECT_EQ(told.back(), std::pair(c.again, 60));
        } else {
            EXPECT_EQ(report.failure(), QString::fromLocal8Bit(std::strerror(c.reason)));
            EXPECT_EQ(bytes_of(file), "old");
            EXPECT_FALSE(provider.painted.empty());
            EXPECT_EQ(std::adjacent_find(provider.painted.begin(), provider.painted.end(),
                                         std::greater_equal<int>()),
                      provider.painted.end())
                << "a page painted again";
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
        EXPECT_EQ(QDir(usual_temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
}

// Where no temporary file can be had, the document is written into memory
// and joined into the file from there, as parts are. On a disk without room
// for it, or past the limit on a file's size, the job then fails at once with
// the system's reason, each page painted once, and the old file stays with
// nothing beside it. Only where memory cannot hold the document either does
// one writer write the file itself, every page, as a pass of its own.
TEST(dw_report, a_pdf_held_in_memory_is_written_whole_or_not_at_all) {
    numbered_report numbered(62 * 39 + 1);
    ASSERT_EQ(numbered.created, 1);
    painted_pages& provider = numbered.provider;
    dw_report& report = numbered.report();
    ASSERT_EQ(report.page_count(), 40);
    struct restore_routes {
        ~restore_routes() {
            dw_report::set_part_opener_for_test({});
            dw_report::set_memory_part_room_for_test(std::nullopt);
        }
    } restore;
    dw_report::set_part_opener_for_test([] { return std::unique_ptr<QFileDevice>(); });

    QTemporaryDir roomy;
    ASSERT_TRUE(roomy.isValid());
    ASSERT_EQ(report.save_pdf(roomy.filePath(QStringLiteral("list.pdf"))), 1);
    const qint64 size = QFileInfo(roomy.filePath(QStringLiteral("list.pdf"))).size();
    constexpr qint64 slack = 16 * 1024;  // whole pages of 4 KiB, as in the tests above
    ASSERT_GT(size, 4 * slack);

    struct Case {
        const char* what;
        qint64 room;    // of a disk of the file's own; 0: a folder of the usual disk
        qint64 limit;   // on a file's size; 0: none
        qint64 memory;  // the most a part in memory may hold; 0: as much as it takes
        int32_t result;
        int reason;  // errno of a failure
        bool again;  // written again, by the writer that writes the file itself
    };
    const Case cases[] = {
        {"room for the file", size + slack, 0, 0, 1, 0, false},
        {"a disk with room for half the file", size / 2, 0, 0, -1, ENOSPC, false},
        {"a file may not grow to the document", 0, size / 2, 0, -1, EFBIG, false},
        {"memory that cannot hold the document", 0, 0, size / 2, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own_folder;
        ASSERT_TRUE(own_folder.isValid());
        std::optional<test::small_disk> disk;
        if (c.room > 0) {
            disk.emplace(c.room);
            if (!disk->holds())
                GTEST_SKIP() << disk->why_not().toStdString();
        }
        const QString folder = disk ? disk->path() : own_folder.path();
        const QString file = QDir(folder).filePath(QStringLiteral("list.pdf"));
        ASSERT_TRUE(put_old_file(file));
        if (c.memory > 0)
            dw_report::set_memory_part_room_for_test(c.memory);
        provider.painted.clear();
        const std::optional<told_job> job = save_pdf_telling(report, file, c.limit);
        dw_report::set_memory_part_room_for_test(std::nullopt);
        if (!job)
            GTEST_SKIP() << "no file size limit can be set";
        const auto& told = job->told;
        EXPECT_EQ(job->result, c.result);
        const auto again_from = std::find(told.begin(), told.end(), std::pair{true, 1});
        EXPECT_EQ(again_from != told.end(), c.again);
        if (c.result == 1) {
            EXPECT_EQ(pdf_pages(file), 40);
            EXPECT_EQ(told.back(), std::pair(c.again, 40));
        } else {
            EXPECT_EQ(s(report.failure()), s(QString::fromLocal8Bit(std::strerror(c.reason))));
            EXPECT_EQ(bytes_of(file), "old");
            EXPECT_EQ(provider.painted.size(), 40u) << "each page painted once";
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
    }
}

// With no thread to be had for its writers, a PDF job fails with the
// system's reason, whether one writer or two would write it, and leaves the
// old file as it was; once threads are there again the job is written.
TEST(dw_report, a_pdf_job_with_no_thread_to_be_had_says_why) {
    QTemporaryDir dir;
    QTemporaryDir temp;
    ASSERT_TRUE(dir.isValid() && temp.isValid());
    const test::scoped_env tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    const QString no_thread = QString::fromLocal8Bit(std::strerror(EAGAIN));
    for (const int rows : {10, 62 * 9 + 1}) {  // one page, ten
        SCOPED_TRACE(rows);
        dw_store store;
        ASSERT_EQ(store.Create(list_syntax()), 1);
        fill(store, rows);
        dw_report report(store);
        ASSERT_TRUE(QFile::remove(file) || !QFile::exists(file));
        ASSERT_TRUE(put_old_file(file));
        int32_t result = 0;
        {
            test::no_new_threads none;
            if (!none.holds())
                GTEST_SKIP() << "threads cannot be kept from starting here: " << none.why_not();
            result = report.save_pdf(file);
        }
        EXPECT_EQ(result, -1);
        EXPECT_EQ(s(report.failure()), s(no_thread));
        EXPECT_EQ(bytes_of(file), "old");
        EXPECT_EQ(files_in(dir), QStringList{"list.pdf"});
        EXPECT_EQ(report.save_pdf(file), 1);
        EXPECT_EQ(s(report.failure()), "");
        EXPECT_EQ(test::pdf_page_count(file), report.page_count());
    }
}

// The event loop turns after the first page and the last, and once
// `interval_ms` have passed since the last turn; what it delivers may cancel
// the job, which stops before the next page.
TEST(dw_page_job, turns_the_event_loop_and_cancels_within_one_page) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 5 * 62);
    dw_report report(store);
    QObject context;

    for (const int interval : {0, 3'600'000}) {
        SCOPED_TRACE(interval);
        // Each page posts an event; the pages at which they were delivered
        // show where the loop turned.
        std::vector<int> turned_at;
        int page = 0;
        dw_page_job job(
            [&](int done, int count, bool) {
                EXPECT_EQ(count, 5);
                page = done;
                QMetaObject::invokeMethod(
                    &context,
                    [&] {
                        if (turned_at.empty() || turned_at.back() != page)
                            turned_at.push_back(page);
                    },
                    Qt::QueuedConnection);
            },
            interval);
        ASSERT_EQ(report.save_pdf(dir.filePath(QStringLiteral("turns.pdf")), job.progress()), 1);
        EXPECT_EQ(page, 5);
        EXPECT_FALSE(job.cancelled());
        EXPECT_GE(job.longest_gap_ms(), 0.0);
        // Every page turned it, or only the first and the last.
        const std::vector<int> turned =
            interval == 0 ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1, 5};
        EXPECT_EQ(turned_at, turned);
        QCoreApplication::processEvents();  // what the job did not deliver
        // The time from the last turn to the job's end is a gap as well.
        QThread::msleep(40);
        job.ended();
        EXPECT_GE(job.longest_gap_ms(), 40.0);
    }

    // A click on Cancel, as the loop delivers it during the first turn.
    std::vector<int> shown;
    dw_page_job job([&shown](int done, int, bool) { shown.push_back(done); });
    QMetaObject::invokeMethod(
        &context, [&job] { job.cancel(); }, Qt::QueuedConnection);
    const QString file = dir.filePath(QStringLiteral("cancelled.pdf"));
    EXPECT_EQ(report.save_pdf(file, job.progress()), 0);
    EXPECT_TRUE(job.cancelled());
    EXPECT_EQ(shown, std::vector<int>{1});
    EXPECT_FALSE(QFile::exists(file));
}

// A place or a font driven by an expression follows every row of a page.
TEST(dw_report, places_and_fonts_driven_by_expressions_follow_each_row) {
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 10);
    ASSERT_EQ(s(store.Modify("name.x='9\tif(mod(getrow(),2)=0,809,9)' "
                             "name.font.weight='700\tif(mod(getrow(),2)=0,400,700)'")),
              "");
    dw_report report(store);
    test::recording_paint_device page;
    {
        QPainter painter(&page);
        report.paint_page(painter, 1);
    }
    std::map<QString, test::recording_paint_engine::placed_text> drawn;
    for (const auto& p : page.placed())
        drawn.emplace(p.text, p);
    ASSERT_EQ(drawn.count("row 001"), 1u);
    ASSERT_EQ(drawn.count("row 002"), 1u);
    const auto& odd = drawn.at("row 001");
    const auto& even = drawn.at("row 002");
    EXPECT_EQ(odd.weight, QFont::Bold);
    EXPECT_EQ(even.weight, QFont::Normal);
    EXPECT_GT(even.x, odd.x + 100);  // 800 units further right
    for (int row = 3; row <= 10; ++row) {
        SCOPED_TRACE(row);
        const auto& p = drawn.at(QStringLiteral("row %1").arg(row, 3, 10, QLatin1Char('0')));
        const auto& same = row % 2 ? odd : even;
        EXPECT_EQ(p.x, same.x);
        EXPECT_EQ(p.weight, same.weight);
    }
}

// A band colour driven by an expression, as the grid look shades every other
// row ("0<TAB>if(...)"), is the expression's colour for each row on paper, as
// on the screen: the band right of the last column is grey on odd rows and
// paper white on even ones, never its default "0" (black).
TEST(dw_report, a_band_colour_driven_by_an_expression_follows_each_row_on_paper) {
    if (!test::has_program(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm absent";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dw_store store;
    ASSERT_EQ(store.Create(list_syntax()), 1);
    fill(store, 6);
    // 14211288 is RGB(216, 216, 216), 16777215 white.
    ASSERT_EQ(
        s(store.Modify("DataWindow.Detail.Color='0\tif (Mod(GetRow(),2)=1,14211288,16777215)'")),
        "");
    dw_report_provider provider(store);
    const dw_view_link link = store.set_view_provider(provider);
    const QString file = dir.filePath(QStringLiteral("shaded.pdf"));
    ASSERT_EQ(store.SaveAs(file, dw_save_type::pdf), 1);
    const std::optional<QImage> page = test::pdf_page_image(file, 1, 96);
    ASSERT_TRUE(page.has_value());
    // At 96 dpi the rows start 24 + 18 px from the top, 17 px each; the
    // columns end 620 units (under 200 px) from the left margin, and the
    // right margin is 110 units (under 40 px) of the page's 794.
    const int x = 600;
    for (int row = 1; row <= 6; ++row) {
        SCOPED_TRACE(row);
        const int y = 42 + 17 * (row - 1) + 8;
        const QRgb expected = row % 2 == 1 ? qRgb(216, 216, 216) : qRgb(255, 255, 255);
        EXPECT_EQ(QColor(page->pixel(x, y)).name().toStdString(),
                  QColor(expected).name().toStdString());
    }
    // Below the last row the paper is bare.
    EXPECT_EQ(page->pixel(x, 42 + 17 * 6 + 20), qRgb(255, 255, 255));
}
