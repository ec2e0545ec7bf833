#include "temp_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>

#include "base/regular_file.h"

namespace tarnvik {

namespace {

// The program's own folder for temporary copies, one level below the
// system's temporary folder, which other users share: mode 0700 and a unique
// name, so no one else can place, read or replace a file in it. Made on first
// use, and again when it is gone or the system's folder has changed; removed
// with what is left in it when the program ends (Qt logs a warning when
// something stays behind). Empty when it cannot be made.
QString private_temp_path() {
    static std::unique_ptr<QTemporaryDir> folder;
    const QString parent = temp_path();
    if (parent.isEmpty())
        return {};
    if (!folder || !folder->isValid() || !QFileInfo(folder->path()).isDir() ||
        QFileInfo(folder->path()).path() + QLatin1Char('/') != parent)
        folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("tarnvik-XXXXXX"));
    return folder->isValid() ? folder->path() + QLatin1Char('/') : QString();
}

}  // namespace

QString temp_path() {
    // Qt gives no path for a folder that is not there; "/" would stand in
    // for it below.
    QString path = QDir::tempPath();
    if (path.isEmpty())
        return {};
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

std::optional<QString> make_temp_copy(const QString& source, const QString& prefix,
                                      const QString& suffix) {
    QFile in(source);
    if (!open_regular_file(in))
        return std::nullopt;
    const QString folder = private_temp_path();
    if (folder.isEmpty())
        return std::nullopt;
    QTemporaryFile out(folder + prefix + QStringLiteral("XXXXXX") + suffix);
    out.setAutoRemove(true);
    if (!out.open())
        return std::nullopt;
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
            return std::nullopt;
        if (out.write(bytes) != bytes.size())
            return std::nullopt;
    }
    if (in.error() != QFileDevice::NoError || !out.flush())
        return std::nullopt;
    out.setAutoRemove(false);
    return out.fileName();
}

}  // namespace tarnvik
