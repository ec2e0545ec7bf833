// Import, the data text, the save formats and this program's report file.
#include "base/regular_file.h"
#include "base/text_codec.h"
#include "base/whole_write.h"
#include "dw_import.h"
#include "dw_rows.h"
#include "dw_store.h"
#include "dw_store_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace tarnvik {

namespace {

// Shared by export_bytes and load_report: once it changes, load_report refuses the reports written
// before.
const QByteArray report_magic = QByteArrayLiteral("TARNVIK-REPORT 1");

// Quotes are added only where a comma, quote or line break would be misread: a"b,c becomes
// "a""b,c", and plain text stays as it is.
QString csv_field(const QString& s) {
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString out = s;
    out.replace(u'"', QStringLiteral("\"\""));
    return u'"' + out + u'"';
}

QString html_escape(const QString& s) {
    return s.toHtmlEscaped();
}

// A field of the report file: null is "\N", the rest escaped so that tabs
// and line breaks stay inside it.
QString report_field(const dw_value& v) {
    // The null mark cannot be confused with text: a string that holds \N itself is written as \\N,
    // since its backslash is doubled below.
    if (dw_is_null(v))
        return QStringLiteral("\\N");
    // Seventeen significant digits are enough for a double to be read back as the same number.
    QString s = std::holds_alternative<double>(v) ? QString::number(std::get<double>(v), 'g', 17)
                                                  : dw_value_text(v);
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
            case u'\\':
                out += QStringLiteral("\\\\");
                break;
            case u'\t':
                out += QStringLiteral("\\t");
                break;
            case u'\r':
                out += QStringLiteral("\\r");
                break;
            case u'\n':
                out += QStringLiteral("\\n");
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Undoes report_field's escapes. A backslash at the end or before an unknown letter gives nullopt,
// which load_report takes as damage. The null mark is such an unknown letter here, so the caller
// must test for it first.
std::optional<QString> report_unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size())
            return std::nullopt;
        switch (s[i].unicode()) {
            case u'\\':
                out += u'\\';
                break;
            case u't':
                out += u'\t';
                break;
            case u'r':
                out += u'\r';
                break;
            case u'n':
                out += u'\n';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

// The encoding is found by trial: a UTF-16 little-endian mark decides at once, otherwise the bytes
// are read as UTF-8, and only bytes that are not valid UTF-8 are read as ANSI.
QString dw_decode_file_text(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return decode_utf16le(QByteArrayView(bytes).sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return decode_ansi(bytes);
    // A byte order mark left in place would become part of the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

int32_t dw_store::ImportString(const QString& text, int32_t first_row, int32_t last_row,
                               int first_column, int last_column, int dw_column,
                               int32_t* bad_lines) {
    return ImportString(dw_import_format::text, text, first_row, last_row, first_column,
                        last_column, dw_column, bad_lines);
}

// Rows, fields and columns count from 1, and -1 as a last one means no limit. `dw_column` is the
// table column that takes the first field. Returns the number of rows added, -3 for arguments that
// do not fit, -4 for a record that cannot be taken and -1 when no record was reached. Passing
// `bad_lines` makes the import tolerant of fields that do not convert, but not of lines with a
// wrong number of fields.
int32_t dw_store::ImportString(dw_import_format format, const QString& text, int32_t first_row,
                               int32_t last_row, int first_column, int last_column, int dw_column,
                               int32_t* bad_lines) {
    if (bad_lines)
        *bad_lines = 0;
    const int ncols = int(def_.columns.size());
    if (ncols == 0 || dw_column < 1 || dw_column > ncols || first_row < 1 || first_column < 1 ||
        (last_row != -1 && last_row < first_row) ||
        (last_column != -1 && last_column < first_column))
        return -3;
    // With 5 table columns and dw_column 3, three columns are available: fields 2 to 4 fit, fields
    // 2 to 5 are refused before any row is made.
    const int available = ncols - dw_column + 1;
    if (last_column != -1 && last_column - first_column + 1 > available)
        return -3;
    const int take = last_column == -1 ? available : last_column - first_column + 1;
    const size_t old_count = rows_->primary.size();
    int64_t record = 0;  // records met, those before the first row included
    int32_t bad = 0, error = 0;
    // Each record is converted as the walk meets it, into rows appended at
    // the end; a failure drops them again.
    const auto convert = [&](const dw_import_fields& fields) {
        // Returning true asks for the next record, false for an end of the walk. Records before
        // `first_row` are counted but not checked, so a heading line of another shape does no
        // harm.
        if (++record < first_row)
            return true;
        const int count = int(fields.size());
        // Without a last column a line may stop early (the columns after its
        // last field stay null, as a log line without its last field) but
        // must not run past the table; with one, a line must reach it and
        // the fields after it are not asked for.
        if (last_column == -1 ? count > first_column - 1 + take : count < last_column) {
            // With first_column 2 and three columns to fill, a line may hold at most 4 fields when
            // no last column is given; with last_column 4 it must hold at least 4.
            error = -4;
            return false;
        }
        // The row is appended before its fields are converted, so a failure further down leaves a
        // partly filled row, which import_drop removes with the others.
        const size_t row = import_row();
        bool line_bad = false;
        for (int k = 0; k < take && first_column - 1 + k < count; ++k) {
            // With first_column 2 and dw_column 3, the first step reads fields[1] into columns[2],
            // the next fields[2] into columns[3].
            const int c = dw_column - 1 + k;
            const QStringView field = fields[first_column - 1 + k];
            const dw_type type = def_.columns[c].type.type;
            if (type == dw_type::string) {
                import_text(row, c, field);
                continue;
            }
            auto v = dw_value_from_text(field, type);
            if (v) {
                import_value(row, c, std::move(*v));
            } else if (bad_lines) {
                line_bad = true;  // tolerant: the column stays null
            } else {
                error = -4;
                return false;
            }
        }
        // A line counts once, however many of its fields did not convert.
        bad += line_bad;
        // `last_row` is included: with 5, the fifth record has been imported when this ends the
        // walk.
        return last_row == -1 || record < last_row;
    };
    if (format == dw_import_format::csv)
        dw_split_csv(text, convert);
    else
        dw_split_tab_text(text, convert);
    // Four records with first_row 10 end here, and so does an empty text, where 0 records stand
    // against a first row of at least 1.
    if (error == 0 && record < first_row)
        error = -1;  // no rows, or the first row past the end
    if (error != 0) {
        // Every row added by this call goes, so a failed import is never announced and leaves the
        // primary rows as they were. `bad_lines` stays 0 in that case.
        import_drop(old_count);
        return error;
    }
    const int32_t count = int32_t(rows_->primary.size() - old_count);
    // One notice covers the whole block. Its first row counts from 1: with 10 rows before, the new
    // ones start at 11.
    if (count > 0)
        notify_inserted(int32_t(old_count) + 1, count);
    if (bad_lines)
        *bad_lines = bad;
    return count;
}

// The name's ending picks the format, and any other ending gives -3. A file that cannot be opened
// gives -5, one that fails while being read -7; the remaining codes are those of ImportString.
int32_t dw_store::ImportFile(const QString& path, int32_t first_row, int32_t last_row,
                             int first_column, int last_column, int dw_column, int32_t* bad_lines) {
    // Set here as well, because the early returns never reach ImportString.
    if (bad_lines)
        *bad_lines = 0;
    dw_import_format format;
    if (path.endsWith(u".txt", Qt::CaseInsensitive))
        format = dw_import_format::text;
    else if (path.endsWith(u".csv", Qt::CaseInsensitive))
        format = dw_import_format::csv;
    else
        return -3;
    QFile file(path);
    if (!open_regular_file(file))
        return -5;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading broke off, so without this test the first part
    // of a file would be imported as if it were all of it.
    if (file.error() != QFileDevice::NoError)
        return -7;
    return ImportString(format, dw_decode_file_text(bytes), first_row, last_row, first_column,
                        last_column, dw_column, bad_lines);
}

// ---- import's writes into the row storage ----

size_t dw_store::import_row() {
    // Adds the row to the storage, gives it a key and puts it last among the primary rows. The
    // result is its position counted from 0, as import_value and import_text expect it. Nothing is
    // announced here; ImportString does that once at the end.
    const uint32_t id = rows_->new_row();
    rows_->keys[id] = rows_->append_key();
    rows_->primary.push_back(id);
    return rows_->primary.size() - 1;
}

void dw_store::import_value(size_t row, int column, dw_value value) {
    rows_->cells.set(rows_->primary[row], column, value);
}

void dw_store::import_text(size_t row, int column, QStringView text) {
    // An empty field leaves the cell as the new row has it.
    if (!text.isEmpty())
        rows_->cells.set_text(rows_->primary[row], column, text);
}

void dw_store::import_drop(size_t count) {
    auto& primary = rows_->primary;
    // The storage rows must be freed before the list is shortened, since the list holds their ids.
    for (size_t i = count; i < primary.size(); ++i)
        rows_->cells.free_row(primary[i]);
    primary.resize(count);
}

// ---- the end of import's writes ----

QString dw_store::data_text() const {
    // Tabs part the columns and line breaks the rows, with none after the last row: two rows of
    // two columns give a, tab, b, CR LF, c, tab, d. Texts are put in unescaped, so a tab inside
    // one looks like a column break.
    QString out;
    bool first_row = true;
    const dw_table& cells = rows_->cells;
    for (uint32_t id : rows_->primary) {
        if (!first_row)
            out += QStringLiteral("\r\n");
        first_row = false;
        for (int c = 0; c < cells.column_count(); ++c) {
            if (c > 0)
                out += u'\t';
            out += dw_value_text(cells.value_view(id, c));
        }
    }
    return out;
}

// Builds the whole file in memory as UTF-8 from the primary rows. `headers` counts only for text
// and csv. Pdf gives no bytes, as SaveAs leaves that format to the view.
QByteArray dw_store::export_bytes(dw_save_type type, bool headers) {
    QString out;
    const dw_table& cells = rows_->cells;
    switch (type) {
        case dw_save_type::text:
        case dw_save_type::csv: {
            const bool csv = type == dw_save_type::csv;
            const QChar sep = csv ? u',' : u'\t';
            // Only csv quotes its fields. Unlike data_text, both formats end every row with a line
            // break, the last included.
            const auto field = [csv](const QString& s) { return csv ? csv_field(s) : s; };
            if (headers) {
                QStringList names;
                for (const auto& c : def_.columns)
                    names << field(c.name);
                out += names.join(sep) + QStringLiteral("\r\n");
            }
            for (uint32_t id : rows_->primary) {
                QStringList fields;
                for (int c = 0; c < cells.column_count(); ++c)
                    fields << field(dw_value_text(cells.value(id, c)));
                out += fields.join(sep) + QStringLiteral("\r\n");
            }
            break;
        }
        case dw_save_type::html: {
            // A whole document, so that a browser reads the UTF-8 text right.
            out += QStringLiteral("<html>\r\n<head><meta charset=\"utf-8\"></head>\r\n<body>\r\n");
            out += QStringLiteral("<table>\r\n<tr>");
            for (const auto& c : def_.columns) {
                // The header text of a column ("name_t") when the definition has one.
                const dw_object* header = def_.object(c.name + QStringLiteral("_t"));
                // A heading object whose text is blank falls back to the column's name below, so
                // no heading cell is blank for that reason.
                const QString title = header ? header->properties.value(u"text").trimmed() : c.name;
                out += QStringLiteral("<th>") + html_escape(title.isEmpty() ? c.name : title) +
                       QStringLiteral("</th>");
            }
            out += QStringLiteral("</tr>\r\n");
            for (uint32_t id : rows_->primary) {
                out += QStringLiteral("<tr>");
                for (int c = 0; c < cells.column_count(); ++c)
                    out += QStringLiteral("<td>") +
                           html_escape(dw_value_text(cells.value_view(id, c))) +
                           QStringLiteral("</td>");
                out += QStringLiteral("</tr>\r\n");
            }
            out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
            break;
        }
        case dw_save_type::report: {
            const QString syntax = def_.syntax();
            out += QString::fromLatin1(report_magic) + u'\n';
            // The length counts QString's UTF-16 units, not bytes of the file: an é counts as 1
            // though it takes 2 bytes in UTF-8. load_report therefore applies it to the decoded
            // text.
            out += QStringLiteral("syntax %1\n").arg(syntax.size()) + syntax + u'\n';
            // The stated count lets load_report notice rows that are missing or were added.
            out += QStringLiteral("rows %1\n").arg(rows_->primary.size());
            for (uint32_t id : rows_->primary) {
                QStringList fields;
                for (int c = 0; c < cells.column_count(); ++c)
                    fields << report_field(cells.value_view(id, c));
                // report_field has escaped tabs and line breaks, so each row is exactly one line
                // and each tab a column break.
                out += fields.join(u'\t') + u'\n';
            }
            break;
        }
        case dw_save_type::pdf:
            return {};
    }
    return out.toUtf8();
}

// Returns 1 when written, else -1. Without a file the user is asked, and the answer replaces
// `type` and `headers` too. A refused dialog or an empty name returns -1 with no failure text, so
// a caller can tell it from a failed write.
int32_t dw_store::SaveAs(const std::optional<QString>& file, dw_save_type type, bool headers) {
    // Cleared first, so that the text of an earlier failure is not taken for this one's.
    save_failure_.clear();
    dw_save_request request{file.value_or(QString()), type, headers};
    if (!file) {
        dw_dialog_provider* d = dialogs();
        if (!d)
            return -1;
        const auto chosen = d->ask_save_as(*this);
        if (!chosen)
            return -1;
        request = *chosen;
    }
    if (request.file.isEmpty())
        return -1;
    // Whatever the format, a file that cannot be written is named with the
    // system's reason for the caller to tell; a cancelled job says nothing.
    QString reason;
    int32_t result = -1;
    if (request.type == dw_save_type::pdf) {
        // Without a view there is nothing to draw the pages, and the save ends as a failure with a
        // message but no reason.
        result = view_ ? view_->save_pdf(*this, request.file, reason) : -1;
    } else {
        const whole_file written =
            write_file_whole(request.file, export_bytes(request.type, request.headers));
        result = written ? 1 : -1;
        reason = written.reason;
    }
    // A 0 from the view is the cancelled job: the caller gets -1, but save_failure_ stays empty.
    if (result == 0)
        return -1;
    if (result == -1) {
        save_failure_ = QCoreApplication::translate("dw_store", "%1 could not be written.")
                            .arg(QDir::toNativeSeparators(request.file));
        if (!reason.isEmpty())
            save_failure_ += u'\n' + reason;
    }
    return result;
}

// Everything is read and checked in local variables, and the store is changed only after the last
// check. A failure returns -1 with a text in `reason` and leaves the present definition and rows
// untouched.
int32_t dw_store::load_report(const QString& path, QString* reason) {
    const QString name = QDir::toNativeSeparators(path);
    const auto fail = [&](const QString& why) {
        if (reason)
            *reason = why;
        return -1;
    };
    const QString unreadable =
        QCoreApplication::translate("dw_store", "%1 cannot be read.").arg(name);
    QFile file(path);
    if (!open_regular_file(file))
        return fail(unreadable);
    const QString foreign =
        QCoreApplication::translate("dw_store", "%1 is not a report file saved by Tarnvik.")
            .arg(name);
    // The first line tells a report file before the rest is read: a large
    // file of another kind is not read whole.
    const QByteArray first = file.readLine(report_magic.size() + 2);
    // The line break is part of the comparison, so a first line that goes on after the mark, or
    // ends in CR LF, is refused. A read error is told apart from a file of another kind.
    if (first != report_magic + '\n')
        return fail(file.error() != QFileDevice::NoError ? unreadable : foreign);
    const QByteArray bytes = first + file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(unreadable);
    const QString text = QString::fromUtf8(bytes);
    // Lines are counted from 1, as a text editor counts them.
    const auto line_at = [&](qsizetype pos) {
        return 1 + QStringView(text).left(std::min(pos, text.size())).count(u'\n');
    };
    const auto damaged = [&](qsizetype line) {
        return fail(QCoreApplication::translate("dw_store", "%1 is damaged at line %2.")
                        .arg(name)
                        .arg(line));
    };

    // Header, syntax of a stated length, then the rows.
    const qsizetype magic_end = text.indexOf(u'\n');
    if (magic_end < 0 || QStringView(text).left(magic_end) != QLatin1String(report_magic))
        return fail(foreign);
    qsizetype pos = magic_end + 1;
    const qsizetype syntax_line_end = text.indexOf(u'\n', pos);
    const QStringView syntax_line =
        QStringView(text).mid(pos, (syntax_line_end < 0 ? text.size() : syntax_line_end) - pos);
    bool ok = false;
    // Without the word "syntax " the length is -1 and `ok` stays false, so either way the test
    // below refuses the line.
    const qsizetype syntax_len =
        syntax_line.startsWith(u"syntax ") ? syntax_line.mid(7).toLongLong(&ok) : -1;
    // The length is compared with what follows its line, never added to a
    // place: a stated length near the largest count would overflow.
    if (syntax_line_end < 0 || !ok || syntax_len < 0 ||
        syntax_len >= text.size() - (syntax_line_end + 1))
        return damaged(2);
    pos = syntax_line_end + 1;
    auto def = dw_definition::parse(QStringView(text).mid(pos, syntax_len));
    if (!def)
        return damaged(3);
    // The length test above left at least one character after the syntax, so text[pos] exists even
    // when nothing else follows.
    pos += syntax_len;
    if (text[pos] != u'\n')  // the syntax is longer than stated
        return damaged(line_at(pos));
    ++pos;
    const qsizetype rows_line_end = text.indexOf(u'\n', pos);
    const QStringView rows_line =
        QStringView(text).mid(pos, (rows_line_end < 0 ? text.size() : rows_line_end) - pos);
    // `ok` may still be true from the syntax line when "rows " is missing; the -1 is what refuses
    // the line then.
    const qsizetype count = rows_line.startsWith(u"rows ") ? rows_line.mid(5).toLongLong(&ok) : -1;
    if (rows_line_end < 0 || !ok || count < 0)
        return damaged(line_at(pos));
    const qsizetype first_row_line = line_at(pos) + 1;
    pos = rows_line_end + 1;
    QStringList lines = text.mid(pos).split(u'\n');
    // The line break that ends the last row leaves one empty piece, and just that one is dropped.
    // A last row made of a single empty field therefore still counts, and with 0 rows the list
    // becomes empty.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    // Too many rows: the first one past the count; too few: where the next
    // one should have been.
    if (lines.size() != count)
        return damaged(first_row_line + std::min(lines.size(), count));
    std::vector<std::vector<dw_value>> rows;
    rows.reserve(size_t(lines.size()));
    const size_t ncols = def->columns.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        if (size_t(fields.size()) != ncols)
            return damaged(first_row_line + i);
        std::vector<dw_value> values(ncols);
        for (size_t c = 0; c < ncols; ++c) {
            // Must come before report_unescape, which would refuse this mark. The value is left as
            // created, which is null.
            if (fields[c] == u"\\N")
                continue;
            const auto raw = report_unescape(fields[c]);
            if (!raw)
                return damaged(first_row_line + i);
            const dw_type type = def->columns[c].type.type;
            // Strings are taken as they are, so an empty field is an empty string here and not
            // null.
            if (type == dw_type::string) {
                values[c] = *raw;
                continue;
            }
            auto v = dw_value_from_text(*raw, type);
            if (!v)
                return damaged(first_row_line + i);
            values[c] = std::move(*v);
        }
        rows.push_back(std::move(values));
    }
    // The definition goes in first because a new one resets the rows; in the other order the
    // loaded rows would be lost. It is moved from only now, as the loop above still needed its
    // column types.
    install_definition(std::move(*def));
    assign_rows(std::move(rows));
    data_object_ = path;
    if (reason)
        reason->clear();
    return 1;
}

}  // namespace tarnvik
