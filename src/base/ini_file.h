#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// A Windows profile (INI) file: "[section]" lines, then "key=value" lines.
// Sections and keys match without regard to letter case; values are kept raw
// (tabs, commas, backslashes and quotes stay as written, only blanks around a
// value are dropped). A write changes the one line it concerns and keeps every
// other line, comments included, where it was; the file is replaced
// atomically. Every call reads the file anew, so a value written by one user
// is seen at once by every other.
class ini_file {
public:
    explicit ini_file(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value of `key` in `section`, or `default_value` when the file, the
    // section or the key is missing. A read never creates the file.
    QString profile_string(const QString& section, const QString& key,
                           const QString& default_value) const;

    // Writes `value` under `key` in `section`, creating the file, the section
    // or the key as needed. 1 on success; -1 when the file cannot be written,
    // when the section or key is empty, or when a name or the value holds a
    // line break (it could not be read back as written).
    int16_t set_profile_string(const QString& section, const QString& key, const QString& value);

private:
    QString path_;
};

}  // namespace tarnvik
