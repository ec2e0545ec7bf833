#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// String values under a registry key of the current user, kept in a settings
// file of the user's config folder. A key path reads
// "HKEY_CURRENT_USER\Software\<organisation>\<application>[\<subkey>...]":
// the organisation and the application name the file
// (<config>/<organisation>/<application>.conf), the subkeys a section in it
// ("a/b"; "General" for none). The file is an INI file (ini_file): a write
// changes only its own line and replaces the file only once written whole.
// The config folder follows XDG_CONFIG_HOME on every call. Anything but a
// regular file in the settings file's place (a pipe, a device, a folder) is
// left alone: a read or write then fails at once.

// Reads `valuename` of `key` into `value`. 1 when the value exists; -1 when
// the key path is not of that form or the value is missing (`value` is then
// left unchanged).
int16_t registry_get(const QString& key, const QString& valuename, QString& value);

// Writes `value` as `valuename` of `key`. 1 on success, -1 otherwise. When
// given, `file` receives the settings file's path and `reason` why a write
// failed (the system's words; empty after a success).
int16_t registry_set(const QString& key, const QString& valuename, const QString& value,
                     QString* file = nullptr, QString* reason = nullptr);

}  // namespace tarnvik
