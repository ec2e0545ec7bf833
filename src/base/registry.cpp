#include "registry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

#include "base/regular_file.h"

namespace tarnvik {

namespace {

struct registry_location {
    QString file;
    QString group;
};

// QSettings opens its file with a plain blocking open: a pipe or a device in
// the settings file's place would hold the program for ever, and it holds no
// settings. Only a regular file, or none yet, is handed to it.
bool settings_file_usable(const QString& file) {
    const file_kind kind = kind_of_file(file);
    return kind == file_kind::regular || kind == file_kind::missing;
}

std::optional<registry_location> locate(const QString& key) {
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 4)
        return std::nullopt;
    const QString root = parts[0].toUpper();
    if (root != QStringLiteral("HKEY_CURRENT_USER") && root != QStringLiteral("HKCU"))
        return std::nullopt;
    if (parts[1].compare(QStringLiteral("Software"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return std::nullopt;
    registry_location location;
    location.file = config + QLatin1Char('/') + parts[2] + QLatin1Char('/') + parts[3] +
                    QStringLiteral(".conf");
    location.group = parts.mid(4).join(QLatin1Char('/'));
    return location;
}

QString settings_key(const registry_location& location, const QString& valuename) {
    return location.group.isEmpty() ? valuename : location.group + QLatin1Char('/') + valuename;
}

}  // namespace

int16_t registry_get(const QString& key, const QString& valuename, QString& value) {
    const auto location = locate(key);
    if (!location || valuename.isEmpty() || !settings_file_usable(location->file))
        return -1;
    QSettings settings(location->file, QSettings::IniFormat);
    const QVariant stored = settings.value(settings_key(*location, valuename));
    if (!stored.isValid())
        return -1;
    value = stored.toString();
    return 1;
}

int16_t registry_set(const QString& key, const QString& valuename, const QString& value) {
    const auto location = locate(key);
    if (!location || valuename.isEmpty())
        return -1;
    if (!QDir().mkpath(QFileInfo(location->file).absolutePath()) ||
        !settings_file_usable(location->file))
        return -1;
    QSettings settings(location->file, QSettings::IniFormat);
    settings.setValue(settings_key(*location, valuename), value);
    settings.sync();
    return settings.status() == QSettings::NoError ? 1 : -1;
}

}  // namespace tarnvik
