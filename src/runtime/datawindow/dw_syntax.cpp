/*
 * Turns a text of named blocks, such as table(column=(type=long name=a)), into a document of nodes
 * and attributes, and writes such a document back as text. The block loop hands the body of a data
 * block to the reader of plain values and other bodies to the reader of name=value pairs, which
 * calls the value reader, which calls it again for nested groups. The readers share one cursor,
 * passed by reference and left just past what was read. A failure returns nullopt and ends the
 * parse, except that a failed group is read again as raw text. The writer quotes and separates
 * values so that these readers can take them back.
 */
#include "dw_syntax.h"

namespace tarnvik {

namespace {

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

void skip_blanks(QStringView text, qsizetype& pos) {
    while (pos < text.size() && is_blank(text[pos]))
        ++pos;
}

// Serves block names and property names alike. A comma or a digit is a name character, so
// "release9" is one name, while "release 9" is a name and a number.
bool is_name_char(QChar c) {
    return !is_blank(c) && c != u'=' && c != u'(' && c != u')' && c != u'"' && c != u'\'' &&
           c != u';';
}

QString where(QStringView text, qsizetype pos) {
    // Shows up to 40 characters, starting 20 before the error, with the position counted from one.
    // For pos 50 in a long text this gives position 51 and the characters from index 30 to 69; at
    // the end of the text only the last 20 remain.
    const qsizetype start = std::max<qsizetype>(0, pos - 20);
    return QStringLiteral(" at position %1 near \"%2\"")
        .arg(pos + 1)
        .arg(text.mid(start, std::min<qsizetype>(40, text.size() - start)).toString());
}

void fail(QString* error, const QString& what, QStringView text, qsizetype pos) {
    if (error)
        *error = what + where(text, pos);
}

// The text of a quoted value, its escapes resolved; pos on the opening quote,
// afterwards past the closing one.
std::optional<QString> read_quoted(QStringView text, qsizetype& pos, QString* error) {
    // The caller must have checked that pos is on a quote. Only the same kind of quote closes the
    // value, so an apostrophe inside double quotes is plain text.
    const QChar quote = text[pos];
    const qsizetype start = pos;
    ++pos;
    QString value;
    while (pos < text.size()) {
        const QChar c = text[pos];
        // A tilde that is the very last character has nothing to escape; it is taken as text and
        // the value then fails as unterminated.
        if (c == u'~' && pos + 1 < text.size()) {
            const QChar e = text[pos + 1];
            // Stepping over both characters at once keeps an escaped quote from being seen as the
            // closing one.
            pos += 2;
            switch (e.unicode()) {
                case u'"':
                    value += u'"';
                    break;
                case u'\'':
                    value += u'\'';
                    break;
                case u't':
                case u'T':
                    value += u'\t';
                    break;
                case u'r':
                case u'R':
                    value += u'\r';
                    break;
                case u'n':
                case u'N':
                    value += u'\n';
                    break;
                case u'~':
                    value += u'~';
                    break;
                default:
                    // An unknown escape keeps its tilde, so ~x stays ~x.
                    value += u'~';
                    value += e;
            }
            continue;
        }
        if (c == quote) {
            ++pos;
            return value;
        }
        value += c;
        ++pos;
    }
    // Reports the opening quote, since the end of the text would say little about which value was
    // left open.
    fail(error, QStringLiteral("Unterminated quoted value"), text, start);
    return std::nullopt;
}

// A bare value: up to a blank or the terminator; parentheses inside it
// ("char(25)") are kept whole.
QString read_bare(QStringView text, qsizetype& pos, QChar terminator) {
    const qsizetype start = pos;
    int depth = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == u'(')
            ++depth;
        else if (c == u')') {
            // An unmatched ')' ends the value whatever the terminator is, and is left for the
            // caller: "char(25))" gives "char(25)" with pos on the last parenthesis. Inside
            // parentheses neither blanks nor the terminator end the value.
            if (depth == 0)
                break;
            --depth;
        } else if (depth == 0 && (is_blank(c) || (!terminator.isNull() && c == terminator)))
            break;
        ++pos;
    }
    return text.mid(start, pos - start).toString();
}

// The text between a '(' at pos and its matching ')', quotes respected; pos
// past the ')'.
std::optional<QString> read_balanced(QStringView text, qsizetype& pos, QString* error) {
    // Starts on the '(' itself, which brings depth to 1. The result includes both outer
    // parentheses, and write_attr relies on them to recognise a raw text.
    const qsizetype start = pos;
    int depth = 0;
    while (pos < text.size()) {
        const QChar c = text[pos];
        if (c == u'"' || c == u'\'') {
            // Called only to move pos past the quoted part, so that a parenthesis in quotes is not
            // counted. The resolved text is dropped and the result keeps its escapes as written.
            if (!read_quoted(text, pos, error))
                return std::nullopt;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0) {
            ++pos;
            return text.mid(start, pos - start).toString();
        }
        ++pos;
    }
    fail(error, QStringLiteral("Missing closing parenthesis"), text, start);
    return std::nullopt;
}

// The stored data rows of a definition: "data("a",1,null,"b",2,null,)",
// values in table order, row after row, separated by commas or blanks. A
// bare null is a value that is not there. Each value is kept as an attribute
// without a name.
std::optional<std::vector<dw_syntax_attr>> parse_data_values(QStringView text, qsizetype& pos,
                                                             QString* error) {
    std::vector<dw_syntax_attr> values;
    for (;;) {
        // Any run of commas and blanks is one separator, so the comma after the last value adds
        // nothing. An empty text has to be written as "" to count as a value.
        while (pos < text.size() && (is_blank(text[pos]) || text[pos] == u','))
            ++pos;
        if (pos >= text.size()) {
            fail(error, QStringLiteral("Missing \")\""), text, pos);
            return std::nullopt;
        }
        const QChar c = text[pos];
        if (c == u')') {
            ++pos;
            return values;
        }
        dw_syntax_attr value;
        if (c == u'"' || c == u'\'') {
            auto quoted = dw_syntax::parse_value(text, pos, u')', error);
            if (!quoted)
                return std::nullopt;
            value = std::move(*quoted);
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && !is_blank(text[pos]) && text[pos] != u',' &&
                   text[pos] != u')')
                ++pos;
            // The quoted flag is not set here, which is what tells a bare null from the quoted
            // text "null".
            value.value = text.mid(start, pos - start).toString();
        }
        values.push_back(std::move(value));
    }
}

// Stricter than read_bare needs: a blank inside parentheses also asks for quotes. "char(25)" stays
// bare, while "a)b" drops depth to -1 and "a(b" ends at 1, so both are quoted.
bool needs_quotes(const QString& value) {
    if (value.isEmpty())
        return true;
    int depth = 0;
    for (const QChar c : value) {
        if (is_blank(c) || c == u'"' || c == u'\'' || c == u'~' || c == u'=')
            return true;
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return true;
    }
    return depth != 0;
}

}  // namespace

// Both parse and write ask this, so a block is written in the same form in which it is read.
bool is_data_block(QStringView kind) {
    return kind.compare(u"data", Qt::CaseInsensitive) == 0;
}

std::optional<dw_syntax_attr> dw_syntax::parse_value(QStringView text, qsizetype& pos,
                                                     QChar terminator, QString* error) {
    dw_syntax_attr attr;
    if (pos >= text.size()) {
        fail(error, QStringLiteral("Missing value"), text, pos);
        return std::nullopt;
    }
    const QChar c = text[pos];
    if (c == u'"' || c == u'\'') {
        auto v = read_quoted(text, pos, error);
        if (!v)
            return std::nullopt;
        attr.value = *v;
        attr.quoted = true;
        return attr;
    }
    if (c == u'(') {
        // A group of attributes ("column=(type=long name=a)"), or a raw
        // parenthesised text ("arguments=(("a", string))").
        // Groups nest only a few levels in real definitions; deeper text is
        // kept raw so that crafted input cannot exhaust the stack.
        static thread_local int nesting = 0;
        if (nesting < 16) {
            // The group is tried on its own cursor and with its own error text, so a failed try
            // leaves pos and error untouched for the raw reading below. With (("a", string)) the
            // try stops at the second '(' because no name starts there. An empty "()" succeeds as
            // a group without attributes.
            qsizetype inner = pos + 1;
            QString ignored;
            // Counts the groups open on this thread across the recursion through parse_attrs, so
            // each increment needs its decrement before any return.
            ++nesting;
            auto group = parse_attrs(text, inner, u')', &ignored);
            --nesting;
            if (group) {
                attr.is_group = true;
                attr.group = std::move(*group);
                pos = inner;
                return attr;
            }
        }
        auto raw = read_balanced(text, pos, error);
        if (!raw)
            return std::nullopt;
        attr.value = *raw;
        return attr;
    }
    // Without this check read_bare would return an empty text for "a=)" and the missing value
    // would pass as an empty one.
    if (!terminator.isNull() && c == terminator) {
        fail(error, QStringLiteral("Missing value"), text, pos);
        return std::nullopt;
    }
    attr.value = read_bare(text, pos, terminator);
    return attr;
}

// Expects pos past any opening parenthesis and consumes the terminator. A null terminator means
// that the end of the text closes the list. Attributes keep their order, and repeated names are
// all kept.
std::optional<std::vector<dw_syntax_attr>> dw_syntax::parse_attrs(QStringView text, qsizetype& pos,
                                                                  QChar terminator,
                                                                  QString* error) {
    std::vector<dw_syntax_attr> attrs;
    for (;;) {
        skip_blanks(text, pos);
        if (pos >= text.size()) {
            if (terminator.isNull())
                return attrs;
            fail(error, QStringLiteral("Missing \"%1\"").arg(terminator), text, pos);
            return std::nullopt;
        }
        if (!terminator.isNull() && text[pos] == terminator) {
            ++pos;
            return attrs;
        }
        const qsizetype name_start = pos;
        while (pos < text.size() && is_name_char(text[pos]))
            ++pos;
        // Catches a stray character such as '=' or a quote, which would otherwise give an
        // attribute with an empty name.
        if (pos == name_start) {
            fail(error, QStringLiteral("Expected a property name"), text, pos);
            return std::nullopt;
        }
        const QString name = text.mid(name_start, pos - name_start).toString();
        skip_blanks(text, pos);
        if (pos >= text.size() || text[pos] != u'=') {
            fail(error, QStringLiteral("Expected \"=\" after \"%1\"").arg(name), text, pos);
            return std::nullopt;
        }
        ++pos;
        skip_blanks(text, pos);
        auto value = parse_value(text, pos, terminator, error);
        if (!value)
            return std::nullopt;
        value->name = name;
        attrs.push_back(std::move(*value));
    }
}

std::optional<dw_syntax_document> dw_syntax::parse(QStringView text, QString* error) {
    dw_syntax_document doc;
    qsizetype pos = 0;
    for (;;) {
        skip_blanks(text, pos);
        if (pos >= text.size())
            break;
        // Export header lines ("$PBExportHeader$...") are no part of the syntax.
        if (text[pos] == u'$') {
            // Stops on the line end, which skip_blanks then takes. A '$' is tested only where a
            // block may start, so one inside a value is not affected.
            while (pos < text.size() && text[pos] != u'\n')
                ++pos;
            continue;
        }
        const qsizetype name_start = pos;
        while (pos < text.size() && is_name_char(text[pos]))
            ++pos;
        const QString kind = text.mid(name_start, pos - name_start).toString();
        if (kind.isEmpty()) {
            fail(error, QStringLiteral("Expected a block name"), text, pos);
            return std::nullopt;
        }
        skip_blanks(text, pos);
        // Only a digit after the name makes this a release line; "release(" is read as an ordinary
        // block. A later release line replaces the earlier number.
        if (kind.compare(u"release", Qt::CaseInsensitive) == 0 && pos < text.size() &&
            text[pos].isDigit()) {
            const qsizetype n = pos;
            while (pos < text.size() && text[pos].isDigit())
                ++pos;
            doc.release = text.mid(n, pos - n).toInt();
            skip_blanks(text, pos);
            if (pos >= text.size() || text[pos] != u';') {
                fail(error, QStringLiteral("Expected \";\" after the release"), text, pos);
                return std::nullopt;
            }
            ++pos;
            continue;
        }
        if (pos >= text.size() || text[pos] != u'(') {
            fail(error, QStringLiteral("Expected \"(\" after \"%1\"").arg(kind), text, pos);
            return std::nullopt;
        }
        ++pos;
        auto attrs = is_data_block(kind) ? parse_data_values(text, pos, error)
                                         : parse_attrs(text, pos, u')', error);
        if (!attrs)
            return std::nullopt;
        doc.nodes.push_back({kind, std::move(*attrs)});
    }
    return doc;
}

// The inverse of read_quoted: a"b becomes "a~"b". The tilde must be doubled, or a value holding ~n
// as two characters would come back as a line feed.
QString dw_syntax::quote(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += u'"';
    for (const QChar c : value) {
        switch (c.unicode()) {
            case u'"':
                out += QStringLiteral("~\"");
                break;
            case u'~':
                out += QStringLiteral("~~");
                break;
            case u'\t':
                out += QStringLiteral("~t");
                break;
            case u'\r':
                out += QStringLiteral("~r");
                break;
            case u'\n':
                out += QStringLiteral("~n");
                break;
            default:
                out += c;
        }
    }
    out += u'"';
    return out;
}

QString dw_syntax::quote_single(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    // Tabs and line ends go out as they are, since read_quoted accepts them unescaped.
    for (const QChar c : value) {
        if (c == u'~' || c == u'\'')
            out += u'~';
        out += c;
    }
    out += u'\'';
    return out;
}

QString dw_syntax::write_attr(const dw_syntax_attr& attr) {
    QString out = attr.name + u'=';
    if (attr.is_group) {
        out += u'(';
        for (const auto& a : attr.group)
            out += write_attr(a) + u' ';
        out += u')';
        return out;
    }
    // A raw parenthesised text goes out as it was read. Judged by needs_quotes, (("a", string))
    // would be quoted for its blank and quote marks and come back as a quoted string.
    const bool raw_group = !attr.quoted && attr.value.startsWith(u'(') && attr.value.endsWith(u')');
    if (attr.quoted || (!raw_group && needs_quotes(attr.value)))
        out += quote(attr.value);
    else
        out += attr.value;
    return out;
}

QString dw_syntax::write(const dw_syntax_document& doc) {
    QString out;
    if (doc.release > 0)
        out += QStringLiteral("release %1;\r\n").arg(doc.release);
    for (const auto& node : doc.nodes) {
        out += node.kind + u'(';
        if (is_data_block(node.kind)) {
            // Each value is followed by a comma, the last one too, which parse_data_values skips.
            // Names are not written, as values in a data block have none.
            for (const auto& a : node.attrs)
                out += (a.quoted ? quote(a.value) : a.value) + u',';
            out += QStringLiteral(")\r\n");
            continue;
        }
        bool first = true;
        for (const auto& a : node.attrs) {
            // Table columns one a line, as the program's definitions write them.
            if (a.is_group && !first)
                out += QStringLiteral("\r\n ");
            // The blank ends a bare value; without it the next name would be read as part of that
            // value.
            out += write_attr(a) + u' ';
            first = false;
        }
        out += QStringLiteral(")\r\n");
    }
    return out;
}

}  // namespace tarnvik
