#include "temp_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include "base/regular_file.h"

namespace tarnvik {

QString temp_path() {
    QString path = QDir::tempPath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

std::optional<QString> make_temp_copy(const QString& source, const QString& prefix,
                                      const QString& suffix) {
    QFile in(source);
    if (!open_regular_file(in))
        return std::nullopt;
    QTemporaryFile out(temp_path() + prefix + QStringLiteral("XXXXXX") + suffix);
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
