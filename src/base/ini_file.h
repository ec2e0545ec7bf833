#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace tarnvik {

// A Windows profile (INI) file: "[section]" lines, then "key=value" lines.
// Sections and keys match without regard to letter case; values are kept raw
// (tabs, commas, backslashes and quotes stay as written, only blanks around a
// value are dropped). A write changes the one line it concerns, written as
// "key=value" (the key as the file writes it, without blanks around "="), or
// adds the lines it needs, and keeps every other line byte for byte where it
// was: comments, line breaks of either kind, a missing last line break, a
// byte order mark. The file is replaced atomically, through a new file in the
// same folder that takes its place only when written whole
// (write_file_whole): a full disk leaves every setting as it was. A write of
// the value the key holds already (the whole value, in the same letter case,
// as a read gives it) leaves the file as it is. Every call reads the file
// anew, so a value written by one user is seen at once by every other.
//
// A file that starts with a UTF-16 byte order mark is UTF-16 of the byte
// order it names, as Windows writes a file saved as "Unicode" (FF FE, little
// endian) or "Unicode big endian" (FE FF); an odd last byte of such a file,
// half a character, is kept as it stands at the file's end. A file that
// starts with the UTF-8 byte order mark or is valid UTF-8 throughout is
// UTF-8; any other is Windows-1252, the code page in which Windows programs
// write such files. New files are UTF-8. Reads decode, and writes encode, in
// the file's own encoding.
//
// Only a regular file is ever opened: a pipe, a device or a folder in the
// file's place is not waited on, a read then gives the default and a write
// fails. A read-only file is read, and left as it is: a write to it fails,
// though its folder would let a new file take its place.
class ini_file {
public:
    explicit ini_file(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    // The value of `key` in `section`, or `default_value` when the file, the
    // section or the key is missing. A read never creates the file.
    QString profile_string(const QString& section, const QString& key,
                           const QString& default_value) const;
    // The value of `key` in `section`, or nothing when the file, the section
    // or the key is missing.
    std::optional<QString> profile_value(const QString& section, const QString& key) const;
    // Whether `key` in `section` holds `value` already, so that writing it
    // would change nothing: the whole value, in the same letter case, as a
    // read gives it back (blanks around it dropped). False when the file, the
    // section or the key is missing.
    bool holds(const QString& section, const QString& key, const QString& value) const;

    // Writes `value` under `key` in `section`, creating the file, the section
    // or the key as needed. 1 on success; -1 when the file cannot be written
    // (a read-only file among them), when the section or key is empty, or
    // when a name or the value holds a line break or a character the file's
    // encoding has no byte for (it could not be read back as written).
    int16_t set_profile_string(const QString& section, const QString& key, const QString& value);
    // Why the last set_profile_string failed, in the system's words where it
    // has them ("No space left on device"); empty after a success.
    const QString& error_string() const { return error_; }

private:
    QString path_;
    QString error_;
};

}  // namespace tarnvik
