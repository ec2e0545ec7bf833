#include "ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace tarnvik {

namespace {

constexpr qint64 max_ini_size = 64 * 1024 * 1024;

// The file's lines without their line breaks, and the line break it uses.
struct ini_text {
    QStringList lines;
    QString line_break = QStringLiteral("\n");
    bool ends_with_break = true;
};

std::optional<ini_text> read_text(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > max_ini_size)
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    ini_text result;
    if (text.isEmpty())
        return result;
    if (text.contains(QStringLiteral("\r\n")))
        result.line_break = QStringLiteral("\r\n");
    result.ends_with_break = text.endsWith(QLatin1Char('\n'));
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.lines = normalized.split(QLatin1Char('\n'));
    if (result.ends_with_break)
        result.lines.removeLast();
    return result;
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
std::optional<std::pair<qsizetype, qsizetype>> find_section(const QStringList& lines,
                                                            const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = section_of(lines[i]);
        if (!name || !same_name(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !section_of(lines[end]))
            ++end;
        return std::pair{i + 1, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> find_key(const QStringList& lines, qsizetype begin, qsizetype end,
                                  const QString& key) {
    for (qsizetype i = begin; i < end; ++i) {
        const auto name = key_of(lines[i]);
        if (name && same_name(*name, key))
            return i;
    }
    return std::nullopt;
}

bool has_line_break(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

}  // namespace

QString ini_file::profile_string(const QString& section, const QString& key,
                                 const QString& default_value) const {
    const auto text = read_text(path_);
    if (!text)
        return default_value;
    const auto range = find_section(text->lines, section.trimmed());
    if (!range)
        return default_value;
    const auto at = find_key(text->lines, range->first, range->second, key.trimmed());
    if (!at)
        return default_value;
    const QString& line = text->lines[*at];
    return trim_blanks(QStringView(line).mid(line.indexOf(QLatin1Char('=')) + 1));
}

int16_t ini_file::set_profile_string(const QString& section, const QString& key,
                                     const QString& value) {
    const QString section_name = section.trimmed();
    const QString key_name = key.trimmed();
    if (section_name.isEmpty() || key_name.isEmpty() || has_line_break(section_name) ||
        has_line_break(key_name) || has_line_break(value))
        return -1;

    ini_text text;
    if (QFileInfo::exists(path_)) {
        auto read = read_text(path_);
        if (!read)
            return -1;
        text = std::move(*read);
    }

    auto& lines = text.lines;
    if (const auto range = find_section(lines, section_name)) {
        if (const auto at = find_key(lines, range->first, range->second, key_name)) {
            // Keep the key as it is written and replace what follows "=".
            QString& line = lines[*at];
            line = line.left(line.indexOf(QLatin1Char('=')) + 1) + value;
        } else {
            // After the section's last line that is not blank.
            qsizetype insert_at = range->second;
            while (insert_at > range->first && lines[insert_at - 1].trimmed().isEmpty())
                --insert_at;
            lines.insert(insert_at, key_name + QLatin1Char('=') + value);
        }
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section_name + QLatin1Char(']'));
        lines.append(key_name + QLatin1Char('=') + value);
    }

    const QFileInfo info(path_);
    if (!info.dir().exists())
        return -1;
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QString joined = lines.join(text.line_break);
    if (text.ends_with_break || !QFileInfo::exists(path_))
        joined += text.line_break;
    if (file.write(joined.toUtf8()) < 0)
        return -1;
    return file.commit() ? 1 : -1;
}

}  // namespace tarnvik
