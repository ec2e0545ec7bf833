#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace tarnvik::test {

// The project's shared fixtures (real libraries and their exported sources)
// at ../shared/fixtures from the source root, which CTest names in
// TARNVIK_SOURCE_DIR (else the current folder). None when absent: the test
// then skips.
inline std::optional<QString> fixture_path(const QString& relative) {
    QString root = qEnvironmentVariable("TARNVIK_SOURCE_DIR");
    if (root.isEmpty())
        root = QDir::currentPath();
    const QString path = QDir(root).filePath(QStringLiteral("../shared/fixtures/") + relative);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

// Writes `bytes` to a file named `name` in `dir` and gives its path.
inline QString write_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The whole content of the file at `path`; "(missing)" when it cannot be
// read, so that a comparison says what went wrong.
inline QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Writes `bytes` to the file at `path`, replacing it; fails the test when the
// file cannot be opened.
inline void write_all(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace tarnvik::test
