#pragma once

// What tests read of PDF files: the page count a file states, and through
// independent readers, poppler's pdftotext and pdfinfo and qpdf's structure
// check (a test that needs one skips when it is not installed).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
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

// Whether qpdf finds the file's structure and streams sound.
inline bool qpdf_accepts(const QString& path) {
    return run_program(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).has_value();
}

}  // namespace tarnvik::test
