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
#include "base/whole_write.h"

namespace tarnvik {

namespace {

constexpr qint64 max_ini_size = 64 * 1024 * 1024;
constexpr QByteArrayView utf8_bom("\xEF\xBB\xBF");

bool is_utf8(QByteArrayView bytes) {
    // Stateless: a sequence cut off at the end is an error, not a pending state.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError();
}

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
// survives every write. The file's encoding is UTF-8 when it starts with the
// UTF-8 byte order mark or is valid UTF-8 throughout (a file of plain ASCII
// too), else Windows-1252, the code page of the Windows programs that share
// such files. New text is written in that encoding.
struct ini_document {
    QByteArray bom;
    bool utf8 = true;
    QByteArray line_break = "\n";  // of added lines: the file's first line break
    std::vector<ini_line> lines;

    QString decode(QByteArrayView bytes) const {
        return utf8 ? QString::fromUtf8(bytes) : decode_ansi(bytes);
    }

    // The bytes of `text` in the file's encoding, or nothing when the encoding
    // cannot hold it (Windows-1252 would store "?" in place of a character).
    std::optional<QByteArray> encode(QStringView text) const {
        QByteArray bytes = utf8 ? text.toUtf8() : encode_ansi(text);
        if (decode(bytes) != text)
            return std::nullopt;
        return bytes;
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
        return result;
    }
};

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
    if (bytes.startsWith(utf8_bom)) {
        document.bom = bytes.left(utf8_bom.size());
        bytes.remove(0, utf8_bom.size());
    }
    document.utf8 = !document.bom.isEmpty() || is_utf8(bytes);
    bool break_seen = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        ini_line line;
        const qsizetype newline = bytes.indexOf('\n', at);
        if (newline < 0) {
            line.bytes = bytes.mid(at);
            at = bytes.size();
        } else {
            const qsizetype end =
                newline > at && bytes[newline - 1] == '\r' ? newline - 1 : newline;
            line.bytes = bytes.mid(at, end - at);
            line.line_break = bytes.mid(end, newline + 1 - end);
            at = newline + 1;
            if (!break_seen)
                document.line_break = line.line_break;
            break_seen = true;
        }
        line.text = document.decode(line.bytes);
        document.lines.push_back(std::move(line));
    }
    return document;
}

QString trim_blanks(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == QLatin1Char(' '))
        ++begin;
    while (end > begin && text[end - 1] == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin).toString();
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
    return trim_blanks(held) == trim_blanks(value);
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
    return trim_blanks(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1));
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
    const auto section_bytes = document.encode(section_name);
    const auto key_bytes = document.encode(key_name);
    const auto value_bytes = document.encode(value);
    if (!section_bytes || !key_bytes || !value_bytes)
        return fail(QStringLiteral("The file's encoding cannot hold the setting."));
    const QByteArray new_key_line = *key_bytes + '=' + *value_bytes;
    const QString new_key_text = key_name + QLatin1Char('=') + value;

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
            line.bytes = line.bytes.left(line.bytes.indexOf('=')).trimmed() + '=' + *value_bytes;
            line.text = line.text.left(equals).trimmed() + QLatin1Char('=') + value;
        } else {
            // After the section's last line that is not blank.
            std::size_t insert_at = range->second;
            while (insert_at > range->first && lines[insert_at - 1].text.trimmed().isEmpty())
                --insert_at;
            document.insert(insert_at, new_key_line, new_key_text);
        }
    } else {
        if (!lines.empty() && !lines.back().text.trimmed().isEmpty())
            document.insert(lines.size(), {}, {});
        document.insert(lines.size(), '[' + *section_bytes + ']',
                        QLatin1Char('[') + section_name + QLatin1Char(']'));
        document.insert(lines.size(), new_key_line, new_key_text);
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
