/*
 * Keeps registry-style string values in per-application settings files. Reads and writes alike
 * turn the key path into a file and a section through locate(), then hand the work to an ini_file
 * made for that one call, so no state is held between calls. A rejected key ends the call with -1
 * before a file is touched.
 */
#include "registry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <optional>

#include "base/ini_file.h"

namespace tarnvik {

namespace {

struct registry_location {
    QString file;
    QString group;
};

std::optional<registry_location> locate(const QString& key) {
    // Empty parts are dropped, so a doubled or trailing backslash changes nothing:
    // "HKCU\Software\Org\App\" gives four parts and passes the check below.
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
    // With exactly four parts, mid(4) is an empty list and the group stays empty, which
    // section_of() relies on.
    location.group = parts.mid(4).join(QLatin1Char('/'));
    return location;
}

// The values of a key with no subkey lie in section "General", where the
// settings files of Qt programs keep them.
QString section_of(const registry_location& location) {
    return location.group.isEmpty() ? QStringLiteral("General") : location.group;
}

}  // namespace

int16_t registry_get(const QString& key, const QString& valuename, QString& value) {
    const auto location = locate(key);
    if (!location || valuename.isEmpty())
        return -1;
    const auto stored = ini_file(location->file).profile_value(section_of(*location), valuename);
    if (!stored)
        return -1;
    value = *stored;
    return 1;
}

int16_t registry_set(const QString& key, const QString& valuename, const QString& value,
                     QString* file, QString* reason) {
    const auto location = locate(key);
    if (!location || valuename.isEmpty())
        return -1;
    // Set before the disk is touched, so the caller has the path even when the write fails; a
    // rejected key leaves both outputs unchanged.
    if (file != nullptr)
        *file = location->file;
    const auto fail = [reason](const QString& why) {
        if (reason != nullptr)
            *reason = why;
        return int16_t(-1);
    };
    const QString folder = QFileInfo(location->file).absolutePath();
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder %1 cannot be made.").arg(folder));
    ini_file settings(location->file);
    const int16_t rc = settings.set_profile_string(section_of(*location), valuename, value);
    if (reason != nullptr)
        *reason = settings.error_string();
    return rc;
}

}  // namespace tarnvik
