#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cerrno>
#include <optional>
#include <vector>

#include "base/regular_file.h"
#include "base/text_codec.h"
#include "base/text_functions.h"
#include "base/whole_write.h"

namespace tarnvik {

namespace {

constexpr qint64 max_ini_size = 64 * 1024 * 1024;
constexpr QByteArrayView utf8_bom("\xEF\xBB\xBF");
constexpr QByteArrayView utf16le_bom("\xFF\xFE");
constexpr QByteArrayView utf16be_bom("\xFE\xFF");

bool is_utf8(QByteArrayView bytes) {
    // Stateless: a sequence cut off at the end is an error, not a pending state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

// The encodings a settings file is met in: UTF-8, written here and by Linux
// editors; Windows-1252, the code page of Windows programs; and UTF-16 with
// its byte order mark, as Windows writes a file saved as "Unicode" (little
// endian) or "Unicode big endian".
enum class ini_encoding { utf8, windows_1252, utf16le, utf16be };

// One line of the file: its bytes as they stand, without the line break, the
// line break that ends it ("\r\n", "\n", or none for a last line without
// one), and its text.
struct ini_line {
    QByteArray bytes;
    QByteArray line_break;
    QString text;
};

// The file as lines of bytes. A write changes or adds lines and writes the
// others back with exactly the bytes they were read with, so a line that a
// Windows program wrote in its code page, or a line break of the other kind,
// survives every write. The file's encoding is UTF-16 of the byte order its
// mark names, UTF-8 when it starts with the UTF-8 byte order mark or is valid
// UTF-8 throughout (a file of plain ASCII too), else Windows-1252, the code
// page of the Windows programs that share such files. New text is written in
// that encoding.
struct ini_document {
    QByteArray bom;
    ini_encoding form = ini_encoding::utf8;
    QByteArray line_break = "\n";  // of added lines: the file's first line break
    std::vector<ini_line> lines;
    // An odd last byte of a UTF-16 file, half a character: kept as it stands,
    // after every line, so that no byte of the file is lost and the lines
    // stay on whole characters.
    QByteArray odd_byte;

    bool utf16() const { return form == ini_encoding::utf16le || form == ini_encoding::utf16be; }
    qsizetype unit_size() const { return utf16() ? 2 : 1; }

    // The code unit at byte `at` of `bytes` (a byte, or a UTF-16 unit).
    char16_t unit_at(QByteArrayView bytes, qsizetype at) const {
        const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
        switch (form) {
            case ini_encoding::utf16le:
                return static_cast<char16_t>(byte(at) | (byte(at + 1) << 8));
            case ini_encoding::utf16be:
                return static_cast<char16_t>((byte(at) << 8) | byte(at + 1));
            case ini_encoding::utf8:
            case ini_encoding::windows_1252:
                break;
        }
        return byte(at);
    }

    QString decode(QByteArrayView bytes) const {
        switch (form) {
            case ini_encoding::utf8:
                return QString::fromUtf8(bytes);
            case ini_encoding::windows_1252:
                return decode_ansi(bytes);
            case ini_encoding::utf16le:
                return decode_whole_text(bytes, encoding::utf16le);
            case ini_encoding::utf16be:
                return decode_whole_utf16be(bytes);
        }
        return {};
    }

    // The bytes of `text` in the file's encoding, or nothing when the encoding
    // cannot hold it (Windows-1252 would store "?" in place of a character).
    std::optional<QByteArray> encode(QStringView text) const {
        QByteArray bytes;
        switch (form) {
            case ini_encoding::utf8:
                bytes = text.toUtf8();
                break;
            case ini_encoding::windows_1252:
                bytes = encode_ansi(text);
                break;
            case ini_encoding::utf16le:
                bytes = encode_utf16le(text);
                break;
            case ini_encoding::utf16be:
                bytes = encode_utf16be(text);
                break;
        }
        if (decode(bytes) != text)
            return std::nullopt;
        return bytes;
    }

    // The bytes of a "key=value" line's key, without the blanks around it:
    // as the file writes it, byte for byte.
    QByteArray key_bytes(const ini_line& line) const {
        if (!utf16())
            return line.bytes.left(line.bytes.indexOf('=')).trimmed();
        // UTF-16 decodes unit for unit, so the key's text gives its bytes back.
        return encode(QStringView(line.text).left(line.text.indexOf(QLatin1Char('='))).trimmed())
            .value_or(QByteArray());
    }

    // Inserts a line before line `at`. Added at the end of a file whose last
    // line has no line break, the old last line takes one and the new one
    // ends the file without one.
    void insert(std::size_t at, QByteArray bytes, QString text) {
        ini_line line{std::move(bytes), line_break, std::move(text)};
        if (at == lines.size() && !lines.empty() && lines.back().line_break.isEmpty()) {
            lines.back().line_break = line_break;
            line.line_break.clear();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    }

    QByteArray bytes() const {
        QByteArray result = bom;
        for (const auto& line : lines)
            result += line.bytes + line.line_break;
        return result + odd_byte;
    }
};

// The encoding that the start of `bytes` names or that they keep to, and the
// byte order mark that names it (empty for none).
std::pair<ini_encoding, QByteArrayView> encoding_of(QByteArrayView bytes) {
    if (bytes.startsWith(utf8_bom))
        return {ini_encoding::utf8, utf8_bom};
    if (bytes.startsWith(utf16le_bom))
        return {ini_encoding::utf16le, utf16le_bom};
    if (bytes.startsWith(utf16be_bom))
        return {ini_encoding::utf16be, utf16be_bom};
    return {is_utf8(bytes) ? ini_encoding::utf8 : ini_encoding::windows_1252, {}};
}

// The file's lines, or nothing, with the reason in `reason` when one is asked
// for, when it cannot be read whole.
std::optional<ini_document> read_document(const QString& path, QString* reason = nullptr) {
    const auto fail = [reason](QString why) -> std::optional<ini_document> {
        if (reason)
            *reason = std::move(why);
        return std::nullopt;
    };
    // A pipe or a device in the file's place is never opened: reading it could
    // wait for ever, and it holds no settings.
    QFile file(path);
    if (const file_kind kind = kind_of_file(path);
        kind != file_kind::regular && kind != file_kind::missing)
        return fail(not_a_file_text(path, kind));
    if (!open_regular_file(file))
        return fail(qt_error_string(errno));
    if (file.size() > max_ini_size)
        return fail(QStringLiteral("It is larger than %1 bytes.").arg(max_ini_size));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    ini_document document;
    const auto [form, bom] = encoding_of(bytes);
    document.form = form;
    document.bom = bom.toByteArray();
    bytes.remove(0, bom.size());
    const qsizetype unit = document.unit_size();
    if (bytes.size() % unit != 0) {
        document.odd_byte = bytes.right(1);
        bytes.chop(1);
    }
    if (document.utf16())
        document.line_break = document.encode(u"\n").value_or(QByteArray());
    bool break_seen = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // The next line feed, on a whole unit.
        qsizetype newline = at;
        while (newline < bytes.size() && document.unit_at(bytes, newline) != u'\n')
            newline += unit;
        ini_line line;
        if (newline >= bytes.size()) {
            line.bytes = bytes.mid(at);
            at = bytes.size();
        } else {
            const qsizetype end = newline > at && document.unit_at(bytes, newline - unit) == u'\r'
                                      ? newline - unit
                                      : newline;
            line.bytes = bytes.mid(at, end - at);
            line.line_break = bytes.mid(end, newline + unit - end);
            at = newline + unit;
            if (!break_seen)
                document.line_break = line.line_break;
            break_seen = true;
        }
        line.text = document.decode(line.bytes);
        document.lines.push_back(std::move(line));
    }
    return document;
}

// The section named by a "[name]" line, or nothing for any other line.
std::optional<QString> section_of(const QString& line) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const auto close = trimmed.indexOf(QLatin1Char(']'));
    if (close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

bool is_comment(const QString& line) {
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// The key of a "key=value" line, or nothing.
std::optional<QString> key_of(const QString& line) {
    if (is_comment(line))
        return std::nullopt;
    const auto equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    return line.left(equals).trimmed();
}

bool same_name(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index of the first line of `section`'s body and one past its last line, or
// nothing when the section is missing. The first section of a name counts.
std::optional<std::pair<std::size_t, std::size_t>> find_section(const std::vector<ini_line>& lines,
                                                                const QString& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = section_of(lines[i].text);
        if (!name || !same_name(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !section_of(lines[end].text))
            ++end;
        return std::pair{i + 1, end};
    }
    return std::nullopt;
}

std::optional<std::size_t> find_key(const std::vector<ini_line>& lines, std::size_t begin,
                                    std::size_t end, const QString& key) {
    for (std::size_t i = begin; i < end; ++i) {
        const auto name = key_of(lines[i].text);
        if (name && same_name(*name, key))
            return i;
    }
    return std::nullopt;
}

// Whether a key that reads `held` holds `value` already: as a read gives it
// back once written, blanks around it dropped; the whole of it, in its own
// letter case (a path changed only in case is a change).
bool holds_already(QStringView held, const QString& value) {
    return trim(held) == trim(value);
}

bool has_line_break(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

std::optional<QString> ini_file::profile_value(const QString& section, const QString& key) const {
    const auto document = read_document(path_);
    if (!document)
        return std::nullopt;
    const auto range = find_section(document->lines, section.trimmed());
    if (!range)
        return std::nullopt;
    const auto at = find_key(document->lines, range->first, range->second, key.trimmed());
    if (!at)
        return std::nullopt;
    const QString& line = document->lines[*at].text;
    return trim(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1));
}

bool ini_file::holds(const QString& section, const QString& key, const QString& value) const {
    const std::optional<QString> held = profile_value(section, key);
    return held && holds_already(*held, value);
}

QString ini_file::profile_string(const QString& section, const QString& key,
                                 const QString& default_value) const {
    return profile_value(section, key).value_or(default_value);
}

int16_t ini_file::set_profile_string(const QString& section, const QString& key,
                                     const QString& value) {
    error_.clear();
    const auto fail = [this](QString reason) {
        error_ = std::move(reason);
        return int16_t(-1);
    };
    const QString section_name = section.trimmed();
    const QString key_name = key.trimmed();
    if (section_name.isEmpty() || key_name.isEmpty())
        return fail(QStringLiteral("A setting needs a section and a key."));
    if (has_line_break(section_name) || has_line_break(key_name) || has_line_break(value))
        return fail(QStringLiteral("A setting cannot hold a line break."));

    ini_document document;  // a new file is UTF-8 with "\n" line breaks
    if (kind_of_file(path_) != file_kind::missing) {
        // A new file would take the place of a read-only one all the same.
        if (QFileInfo(path_).isFile() && !QFileInfo(path_).isWritable())
            return fail(qt_error_string(EACCES));
        QString reason;
        auto read = read_document(path_, &reason);
        if (!read)
            return fail(reason);
        document = std::move(*read);
    }
    const QString section_text = QLatin1Char('[') + section_name + QLatin1Char(']');
    const QString new_key_text = key_name + QLatin1Char('=') + value;
    const auto section_bytes = document.encode(section_text);
    const auto new_key_line = document.encode(new_key_text);
    const auto equals_value = document.encode(QLatin1Char('=') + value);
    if (!section_bytes || !new_key_line || !equals_value)
        return fail(QStringLiteral("The file's encoding cannot hold the setting."));

    auto& lines = document.lines;
    if (const auto range = find_section(lines, section_name)) {
        if (const auto at = find_key(lines, range->first, range->second, key_name)) {
            ini_line& line = lines[*at];
            // A value the file holds already is not written again: the
            // write's sync to disk can take a second on a busy disk, and the
            // program writes its settings as it ends.
            const qsizetype equals = line.text.indexOf(QLatin1Char('='));
            if (holds_already(QStringView(line.text).mid(equals + 1), value))
                return 1;
            // The key as it is written, byte for byte, without the blanks
            // around it, then "=" and the value.
            line.bytes = document.key_bytes(line) + *equals_value;
            line.text = line.text.left(equals).trimmed() + QLatin1Char('=') + value;
        } else {
            // After the section's last line that is not blank.
            std::size_t insert_at = range->second;
            while (insert_at > range->first && lines[insert_at - 1].text.trimmed().isEmpty())
                --insert_at;
            document.insert(insert_at, *new_key_line, new_key_text);
        }
    } else {
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            document.insert(lines.size(), {}, {});
        document.insert(lines.size(), *section_bytes, section_text);
        document.insert(lines.size(), *new_key_line, new_key_text);
    }

    const QFileInfo info(path_);
    if (!info.dir().exists())
        return fail(qt_error_string(ENOENT));
    const whole_file written = write_file_whole(path_, document.bytes());
    if (!written)
        return fail(written.reason);
    return 1;
}

}  // namespace tarnvik
