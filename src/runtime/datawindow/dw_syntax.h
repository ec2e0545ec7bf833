#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace tarnvik {

// One "name=value" of the definition syntax. A value in double or single
// quotes is stored without them and with its escapes resolved (~" ~' ~t ~r
// ~n ~~); `quoted` remembers the quotes for writing. A group value
// ("column=(type=long name=id ...)") has `is_group` set and its attributes in
// `group`.
struct dw_syntax_attr {
    QString name;
    QString value;
    bool quoted = false;
    bool is_group = false;
    std::vector<dw_syntax_attr> group;
};

// One top-level block: "datawindow(...)", "header(...)", "table(...)",
// "text(...)". `kind` as written.
struct dw_syntax_node {
    QString kind;
    std::vector<dw_syntax_attr> attrs;
};

// A whole definition text: "release N;" and its blocks in their order.
struct dw_syntax_document {
    int release = 0;  // 0 when the text names none
    std::vector<dw_syntax_node> nodes;
};

// True for the block that holds a definition's stored data rows ("data(...)"),
// whose contents are values, not "name=value" pairs.
bool is_data_block(QStringView kind);

// Reads and writes the definition syntax of the list component:
//   release 9;
//   datawindow(units=0 color=1073741824 processing=0 print.margin.left = 110 )
//   header(height=72 color="536870912" )
//   table(column=(type=char(25) updatewhereclause=yes name=a dbname="a" ) )
//   text(band=header text="A" x="9" y="8" name=a_t )
// Blanks around "=" are allowed, a literal TAB may stand inside a quoted
// value, and line breaks count as blanks.
class dw_syntax {
public:
    // The document of `text`; on a syntax error no value, and `error` (when
    // given) says what and where.
    static std::optional<dw_syntax_document> parse(QStringView text, QString* error = nullptr);

    // The text of a document, one block a line (CR LF), values quoted as they
    // were read and escaped so that parse gives the same document back.
    static QString write(const dw_syntax_document& doc);

    // Reads "name=value" pairs from `text` at `pos` until `terminator` (a
    // closing parenthesis) or the end when `terminator` is null; `pos` ends
    // after the terminator. Used for Modify's "create kind(...)" and
    // assignments. No value on an unterminated quote or a missing value.
    static std::optional<std::vector<dw_syntax_attr>> parse_attrs(QStringView text, qsizetype& pos,
                                                                  QChar terminator,
                                                                  QString* error = nullptr);

    // Reads one value at `pos` (quoted or bare, as after "="); bare values end
    // at a blank or `terminator`.
    static std::optional<dw_syntax_attr> parse_value(QStringView text, qsizetype& pos,
                                                     QChar terminator, QString* error = nullptr);

    // A value in double quotes with ~" ~t ~r ~n ~~ escapes.
    static QString quote(const QString& value);
    // A value in single quotes, as a Modify command or an expression takes it:
    // "~" written "~~" and "'" written "~'", so that reading gives `value` back.
    static QString quote_single(const QString& value);
    // One attribute as written: name=value or name="value".
    static QString write_attr(const dw_syntax_attr& attr);
};

}  // namespace tarnvik
