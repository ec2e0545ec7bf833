#include "runtime/datawindow/dw_pdf_merge.h"
#include "runtime/datawindow/dw_pdf_marked_run.h"

#include "support/pdf_tools.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace tarnvik;

namespace {

// A document as QPdfWriter writes it, a page for each text, the text on it.
QByteArray written(const QStringList& texts, const QString& title) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(20);
    painter.setFont(font);
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(600, 1500), texts[i]);
    }
    painter.end();
    return bytes;
}

// A document of the given objects, numbered from 1, with a table that finds
// them and a trailer naming object 1 the catalog and `info` the document
// information (0 none).
QByteArray made(const std::vector<QByteArray>& objects, int info = 0) {
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<qsizetype> at;
    for (size_t i = 0; i < objects.size(); ++i) {
        at.push_back(pdf.size());
        pdf += QByteArray::number(qlonglong(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf +=
        "xref\n0 " + QByteArray::number(qlonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : at)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf +=
        "trailer\n<< /Size " + QByteArray::number(qlonglong(objects.size() + 1)) + " /Root 1 0 R";
    if (info > 0)
        pdf += " /Info " + QByteArray::number(info) + " 0 R";
    pdf += " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// One page of text in a document made by hand: the stream's length stands
// in an object of its own, the information's title holds parentheses and
// what looks like a reference, and a comment sits in the page.
std::vector<QByteArray> hand_objects(const QByteArray& text = "Hand made") {
    const QByteArray content = "BT /F1 24 Tf 20 100 Td (" + text + ") Tj ET";
    return {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R % 7 0 R is no reference\n"
        "/MediaBox [0 0 300 200] /Contents 4 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        "<< /Length 5 0 R >>\nstream\n" + content + "\nendstream",
        QByteArray::number(content.size() + 1),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Title (Made \\(by hand\\) in (1 0 R) <0A>) /Producer <48616E64> >>",
    };
}

// A document as QPdfWriter writes it, a page for each list of runs: each run
// drawn on a line of its own, "=" before a run drawn between marks.
QByteArray written_marked(const std::vector<QStringList>& pages) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(14);
    painter.setFont(font);
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        int y = 1500;
        for (QString run : pages[p]) {
            const bool marked = run.startsWith(u'=');
            if (marked) {
                run.remove(0, 1);
                dw_pdf_mark_run(painter, dw_pdf_marked_run::begin);
            }
            painter.drawText(QPointF(600, y), run);
            if (marked)
                dw_pdf_mark_run(painter, dw_pdf_marked_run::end);
            y += 400;
        }
    }
    painter.end();
    return bytes;
}

std::optional<QByteArray> merged(const std::vector<QByteArray>& parts,
                                 const std::vector<int>& order,
                                 const std::vector<std::vector<QString>>& actual_texts = {}) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    std::vector<QByteArrayView> views(parts.begin(), parts.end());
    if (!dw_pdf_merge(views, order, buffer, actual_texts))
        return std::nullopt;
    return out;
}

QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

bool readers_missing() {
    return !test::has_program(QStringLiteral("pdftotext")) ||
           !test::has_program(QStringLiteral("qpdf")) ||
           !test::has_program(QStringLiteral("pdfinfo"));
}

QString title_of(const QString& path) {
    const auto info = test::run_program(QStringLiteral("pdfinfo"), {path});
    if (!info)
        return QStringLiteral("(unreadable)");
    for (const QString& line : info->split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Title:")))
            return line.mid(6).trimmed();
    return {};
}

}  // namespace

// Pages of documents QPdfWriter wrote, and of one made by hand, come out in
// the order asked, in one document that qpdf finds sound, with the first
// document's title.
TEST(dw_pdf_merge, joins_the_pages_of_documents_in_the_order_given) {
    if (readers_missing())
        GTEST_SKIP() << "needs pdftotext, pdfinfo and qpdf";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray alpha = written({"Alpha 1", "Alpha 2", "Alpha 3"}, QStringLiteral("Joined"));
    const QByteArray beta = written({"Beta 1", "Beta 2"}, QStringLiteral("Other"));
    const QByteArray hand = made(hand_objects(), 7);

    struct Case {
        std::vector<QByteArray> parts;
        std::vector<int> order;
        QStringList pages;
        QString title;
    };
    const Case cases[] = {
        {{alpha, beta},
         {0, 1, 1, 0, 0},
         {"Alpha 1", "Beta 1", "Beta 2", "Alpha 2", "Alpha 3"},
         "Joined"},
        {{beta, alpha},
         {1, 0, 1, 0, 1},
         {"Alpha 1", "Beta 1", "Alpha 2", "Beta 2", "Alpha 3"},
         "Other"},
        {{alpha}, {0, 0, 0}, {"Alpha 1", "Alpha 2", "Alpha 3"}, "Joined"},
        {{hand, alpha, hand},
         {1, 0, 2, 1, 1},
         {"Alpha 1", "Hand made", "Hand made", "Alpha 2", "Alpha 3"},
         "Made (by hand) in (1 0 R) <0A>"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        const auto out = merged(c.parts, c.order);
        ASSERT_TRUE(out);
        const QString path = saved(dir, QStringLiteral("joined%1.pdf").arg(n), *out);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(test::qpdf_accepts(path));
        EXPECT_EQ(test::pdf_page_texts(path), c.pages);
        EXPECT_EQ(title_of(path).toStdString(), c.title.toStdString());
    }
}

// A run drawn between marks reads as the letters given for it, in every page
// of every part, each page's in turn; what is drawn outside the marks reads
// as drawn, and the document stays sound.
TEST(dw_pdf_merge, gives_each_marked_run_its_letters) {
    if (readers_missing())
        GTEST_SKIP() << "needs pdftotext, pdfinfo and qpdf";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray first = written_marked(
        {{"Plain one", "=Drawn AA", "Plain two", "=Drawn BB"}, {"=Drawn CC", "Plain three"}});
    const QByteArray second = written_marked({{"Plain four", "=Drawn DD"}});
    // Adlam lies past the first 65,536 letters, N'Ko is written right to
    // left, Thai's marks are glyphs no character map names.
    const QString adlam = QStringLiteral(u"𞤀𞤣𞤤𞤢𞤥");
    const QString nko = QStringLiteral(u"ߒߞߏ");
    const QString thai = QStringLiteral(u"ที่นี่");
    const QString latin = QStringLiteral("Read");
    const auto out = merged({first, second}, {0, 1, 0}, {{adlam, nko}, {latin}, {thai}});
    ASSERT_TRUE(out);
    const QString path = saved(dir, QStringLiteral("marked.pdf"), *out);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(test::qpdf_accepts(path));
    const auto pages = test::pdf_page_texts(path);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 3);
    const std::vector<QStringList> expected = {
        {QStringLiteral("Plain one"), adlam, QStringLiteral("Plain two"), nko},
        {QStringLiteral("Plain four"), latin},
        {thai, QStringLiteral("Plain three")},
    };
    for (size_t p = 0; p < expected.size(); ++p) {
        SCOPED_TRACE(p);
        const QString text = pages->at(qsizetype(p));
        for (const QString& word : expected[p])
            EXPECT_TRUE(text.contains(word)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Drawn"))) << text.toStdString();
    }
    // Without letters the runs read as drawn.
    const auto plain = merged({first}, {0, 0});
    ASSERT_TRUE(plain);
    const QString plain_path = saved(dir, QStringLiteral("plain.pdf"), *plain);
    const auto plain_pages = test::pdf_page_texts(plain_path);
    ASSERT_TRUE(plain_pages);
    EXPECT_TRUE(plain_pages->join(u' ').contains(QStringLiteral("Drawn AA")));
}

// Damaged or crafted documents, and an order that does not fit the pages,
// are refused, never read beyond their bytes.
TEST(dw_pdf_merge, refuses_what_it_cannot_read) {
    const QByteArray good = written({"One", "Two"}, QStringLiteral("Good"));
    const auto with = [](int number, const QByteArray& object) {
        std::vector<QByteArray> objects = hand_objects();
        objects[size_t(number - 1)] = object;
        return made(objects);
    };
    QByteArray far_table = good;
    const qsizetype table_at = far_table.lastIndexOf("startxref\n") + 10;
    far_table.replace(table_at, far_table.indexOf('\n', table_at) - table_at, "999999999");
    QByteArray huge_table = made(hand_objects());
    huge_table.replace("xref\n0 8\n", "xref\n0 99999999\n");

    struct Case {
        const char* what;
        std::vector<QByteArray> parts;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"no documents", {}, {}},
        {"empty", {QByteArray()}, {}},
        {"cut in half", {good.left(good.size() / 2)}, {0, 0}},
        {"trailer cut off", {good.left(good.size() - 60)}, {0, 0}},
        {"table far off", {far_table}, {0, 0}},
        {"table larger than the file", {huge_table}, {0}},
        {"a page tree that loops", {with(2, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>")}, {0}},
        {"a page tree node of no type", {with(2, "<< /Kids [3 0 R] /Count 1 >>")}, {0}},
        {"a catalog without pages", {with(1, "<< /Type /Catalog >>")}, {0}},
        {"a stream longer than the file", {with(5, "999999")}, {0}},
        {"a stream its own length", {with(4, "<< /Length 4 0 R >>\nstream\nx\nendstream")}, {0}},
        {"an unended string", {with(7, "<< /Title (Unended >>")}, {0}},
        {"more pages asked than there are", {good}, {0, 0, 0}},
        {"fewer pages asked than there are", {good}, {0}},
        {"a document that is not there", {good}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(merged(c.parts, c.order));
    }
    // What was changed was what made them fail.
    EXPECT_TRUE(merged({made(hand_objects())}, {0}));
    EXPECT_TRUE(merged({good}, {0, 0}));
    // A reference to an object the document does not hold stands for null,
    // as PDF has it: the page comes out without its content.
    EXPECT_TRUE(merged({with(3, "<< /Type /Page /Parent 2 0 R /Contents 9 0 R >>")}, {0}));
}

// What PDF allows beyond what QPdfWriter writes today: object streams, a
// linearized file, a later update and a page size inherited from the page
// tree. The pages come out in order, each its own size, in a sound document.
TEST(dw_pdf_merge, joins_object_streams_linearized_updated_and_inherited_sizes) {
    if (readers_missing())
        GTEST_SKIP() << "needs pdftotext, pdfinfo and qpdf";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto rewritten = [&](const QByteArray& bytes, const QString& option) {
        const QString in = saved(dir, QStringLiteral("in.pdf"), bytes);
        const QString out = dir.filePath(QStringLiteral("out.pdf"));
        if (in.isEmpty() || !test::run_program(QStringLiteral("qpdf"), {option, in, out}))
            return QByteArray();
        QFile file(out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray streams =
        rewritten(written({"Streams 1", "Streams 2"}, QStringLiteral("Streams")),
                  QStringLiteral("--object-streams=generate"));
    const QByteArray linear = rewritten(written({"Linear 1", "Linear 2"}, QStringLiteral("Linear")),
                                        QStringLiteral("--linearize"));
    ASSERT_TRUE(streams.contains("/ObjStm"));
    ASSERT_TRUE(linear.contains("/Linearized"));

    // A4 landscape, stated by the page tree only.
    std::vector<QByteArray> objects = hand_objects("Inherited");
    objects[1] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 842 595] >>";
    objects[2] =
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R "
        "/Resources << /Font << /F1 6 0 R >> >> >>";
    const QByteArray inherited = made(objects);

    // The hand-made document, its title replaced by an update after its end.
    QByteArray updated = made(hand_objects("Updated"), 7);
    const QByteArray old_table =
        updated.mid(updated.lastIndexOf("startxref\n") + 10).split('\n')[0];
    const qsizetype info_at = updated.size();
    updated += "7 0 obj\n<< /Title (After the update) >>\nendobj\n";
    const qsizetype table_at = updated.size();
    updated += "xref\n7 1\n" + QByteArray::number(info_at).rightJustified(10, '0') +
               " 00000 n \ntrailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R /Prev " + old_table +
               " >>\nstartxref\n" + QByteArray::number(table_at) + "\n%%EOF\n";

    const auto out = merged({updated, streams, linear, inherited}, {1, 0, 2, 3, 2, 1});
    ASSERT_TRUE(out);
    const QString path = saved(dir, QStringLiteral("joined.pdf"), *out);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(test::qpdf_accepts(path));
    EXPECT_EQ(test::pdf_page_texts(path), QStringList({"Streams 1", "Updated", "Linear 1",
                                                       "Inherited", "Linear 2", "Streams 2"}));
    EXPECT_EQ(title_of(path).toStdString(), "After the update");

    // Each page's size in points, as pdfinfo reads it.
    const auto sizes = test::pdf_page_sizes(path);
    ASSERT_TRUE(sizes);
    ASSERT_EQ(sizes->size(), 6U);
    EXPECT_EQ(sizes->at(1), QSizeF(300, 200));
    EXPECT_EQ(sizes->at(3), QSizeF(842, 595));
}
