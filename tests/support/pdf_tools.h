#pragma once

// What tests read of PDF files: the page count a file states, and through
// independent readers, poppler's pdftotext, pdfinfo and pdftoppm and qpdf's
// structure check (a test that needs one skips when it is not installed).

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace tarnvik::test {

// The number after the first "/Count " of the file; -1 when the file cannot
// be read or has none.
inline int pdf_page_count(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/Count ");
    if (at < 0)
        return -1;
    qsizetype end = at + 7;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9')
        ++end;
    bool ok = false;
    const int count = bytes.mid(at + 7, end - at - 7).toInt(&ok);
    return ok ? count : -1;
}

// Whether `program` is on the PATH.
inline bool has_program(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// Runs `program` with `arguments`; its output when it ran and exited 0.
inline std::optional<QString> run_program(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page of a PDF file, as pdftotext reads it: one entry a
// page, each trimmed. None when pdftotext cannot read the file.
inline std::optional<QStringList> pdf_page_texts(const QString& path) {
    const auto text = run_program(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!text)
        return std::nullopt;
    QStringList pages = text->split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();  // after the last page's form feed
    for (QString& page : pages)
        page = page.trimmed();
    return pages;
}

// The size of each page of a PDF file in points, as pdfinfo reads it. None
// when pdfinfo cannot read the file.
inline std::optional<std::vector<QSizeF>> pdf_page_sizes(const QString& path) {
    // Given a range of pages, pdfinfo names each page's size on a line of its
    // own; a range past the last page ends there.
    const auto info = run_program(QStringLiteral("pdfinfo"),
                                  {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                   QStringLiteral("1000000"), path});
    if (!info)
        return std::nullopt;
    std::vector<QSizeF> sizes;
    QRegularExpressionMatchIterator lines =
        QRegularExpression(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+) pts"))
            .globalMatch(*info);
    while (lines.hasNext()) {
        const QRegularExpressionMatch line = lines.next();
        sizes.emplace_back(line.captured(1).toDouble(), line.captured(2).toDouble());
    }
    return sizes;
}

// A word of a PDF's text layer as pdftotext finds it, drawn or clipped away
// alike: its page (1 the first), its box in points from the page's top left
// corner, and its text.
struct pdf_word {
    int page = 0;
    QRectF box;
    QString text;
};

// Every word of a PDF file's text layer. None when pdftotext cannot read the
// file.
inline std::optional<std::vector<pdf_word>> pdf_words(const QString& path) {
    const auto html = run_program(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!html)
        return std::nullopt;
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<pdf_word> words;
    int page = 0;
    QRegularExpressionMatchIterator found = item.globalMatch(*html);
    while (found.hasNext()) {
        const QRegularExpressionMatch m = found.next();
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const double left = m.captured(1).toDouble();
        const double top = m.captured(2).toDouble();
        words.push_back(
            {page,
             QRectF(left, top, m.captured(3).toDouble() - left, m.captured(4).toDouble() - top),
             text});
    }
    return words;
}

// A PDF file in qpdf's editable form (every stream uncompressed, no object
// streams), as Latin-1 text. None when qpdf cannot read the file.
inline std::optional<QString> pdf_editable_form(const QString& path) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString editable = dir.filePath(QStringLiteral("editable.pdf"));
    if (!run_program(
            QStringLiteral("qpdf"),
            {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, editable}))
        return std::nullopt;
    QFile in(editable);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromLatin1(in.readAll());
}

// Every word of a PDF file's text layer, on its page or off it: pdftotext
// leaves out what lies outside a page, which other readers (a text export, a
// screen reader's) keep, so each page is made large enough for all before it
// is read. Boxes are in points from the top left corner of the page as the
// file states it. None when qpdf or pdftotext cannot read the file.
inline std::optional<std::vector<pdf_word>> pdf_words_on_and_off_the_page(const QString& path) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    // qpdf's editable form, whose boxes can be changed as text and whose
    // offsets fix-qdf then sets right.
    const std::optional<QString> pdf = pdf_editable_form(path);
    if (!pdf)
        return std::nullopt;
    const QString editable = dir.filePath(QStringLiteral("editable.pdf"));
    static const QRegularExpression box(
        QStringLiteral("/(MediaBox|CropBox)\\s*\\[\\s*([-0-9.]+)\\s+([-0-9.]+)\\s+([-0-9.]+)\\s+"
                       "([-0-9.]+)\\s*\\]"));
    constexpr double far = 100000;
    std::optional<double> page_top;
    QString widened;
    qsizetype from = 0;
    QRegularExpressionMatchIterator boxes = box.globalMatch(*pdf);
    while (boxes.hasNext()) {
        const QRegularExpressionMatch m = boxes.next();
        if (page_top && *page_top != m.captured(5).toDouble())
            return std::nullopt;  // pages of other heights: not needed so far
        page_top = m.captured(5).toDouble();
        if (m.captured(2).toDouble() != 0)
            return std::nullopt;
        widened += pdf->mid(from, m.capturedStart() - from);
        widened += QStringLiteral("/%1 [ %2 %2 %3 %3 ]").arg(m.captured(1)).arg(-far).arg(far);
        from = m.capturedEnd();
    }
    if (!page_top)
        return std::nullopt;
    widened += pdf->mid(from);
    const auto fixed = [&]() -> std::optional<QByteArray> {
        QFile out(editable);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(widened.toLatin1()) < 0)
            return std::nullopt;
        out.close();
        QProcess fix;
        fix.start(QStringLiteral("fix-qdf"), {editable});
        if (!fix.waitForFinished(120'000) || fix.exitCode() != 0)
            return std::nullopt;
        return fix.readAllStandardOutput();
    }();
    if (!fixed)
        return std::nullopt;
    const QString large = dir.filePath(QStringLiteral("large.pdf"));
    QFile out(large);
    if (!out.open(QIODevice::WriteOnly) || out.write(*fixed) < 0)
        return std::nullopt;
    out.close();
    std::optional<std::vector<pdf_word>> words = pdf_words(large);
    if (words)
        for (pdf_word& w : *words)
            w.box.translate(-far, -(far - *page_top));
    return words;
}

// The picture of page `page` (1 the first) of a PDF file at `dpi` dots per
// inch, as pdftoppm draws it. None when pdftoppm cannot draw it.
inline std::optional<QImage> pdf_page_image(const QString& path, int page, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    const QString root = dir.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    if (!run_program(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                      QStringLiteral("-f"), number, QStringLiteral("-l"), number,
                      QStringLiteral("-singlefile"), path, root}))
        return std::nullopt;
    QImage image(root + QStringLiteral(".png"));
    if (image.isNull())
        return std::nullopt;
    return image.convertToFormat(QImage::Format_RGB32);
}

// The pictures of every page of a PDF file at `dpi` dots per inch, as
// pdftoppm draws them, in one run. None when pdftoppm cannot draw them.
inline std::optional<std::vector<QImage>> pdf_page_images(const QString& path, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid())
        return std::nullopt;
    if (!run_program(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), path,
                      dir.filePath(QStringLiteral("page"))}))
        return std::nullopt;
    // pdftoppm numbers the pages with as many digits as the last one needs.
    QStringList files =
        QDir(dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
    std::vector<QImage> pages;
    for (const QString& file : files) {
        QImage image(dir.filePath(file));
        if (image.isNull())
            return std::nullopt;
        pages.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

// Whether qpdf finds the file's structure and streams sound.
inline bool qpdf_accepts(const QString& path) {
    return run_program(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).has_value();
}

// The number of clip paths (the "W" and "W*" operators) in each page's content
// of a PDF file, as qpdf's editable form writes it out uncompressed. None when
// qpdf cannot read the file.
inline std::optional<std::vector<int>> pdf_clip_counts(const QString& path) {
    const std::optional<QString> editable = pdf_editable_form(path);
    if (!editable)
        return std::nullopt;
    const QString& pdf = *editable;
    // qpdf marks each page's content stream with a comment naming its page.
    static const QRegularExpression page_start(QStringLiteral("%% Contents for page \\d+"));
    static const QRegularExpression clip(QStringLiteral("(?<![A-Za-z*])W\\*?\\s+n(?![A-Za-z])"));
    QStringList parts = pdf.split(page_start);
    std::vector<int> counts;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // The content stream alone: what follows its "endstream" is other
        // objects.
        const QString content = parts[i].left(parts[i].indexOf(QStringLiteral("endstream")));
        int count = 0;
        QRegularExpressionMatchIterator found = clip.globalMatch(content);
        while (found.hasNext()) {
            found.next();
            ++count;
        }
        counts.push_back(count);
    }
    return counts;
}

}  // namespace tarnvik::test
