#pragma once

// The page count a PDF file states in its page tree.

#include <QByteArray>
#include <QFile>
#include <QString>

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

}  // namespace tarnvik::test
