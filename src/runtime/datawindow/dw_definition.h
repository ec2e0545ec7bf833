#pragma once

#include "dw_syntax.h"
#include "dw_value.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace tarnvik {

// The properties of one block or object, in the order they were written.
// Names compare without regard to letter case ("Background.Color" is
// "background.color"). A value that is driven by an expression reads
// "default<TAB>expression".
class dw_property_list {
public:
    const QString* find(QStringView name) const;
    QString value(QStringView name, const QString& fallback = {}) const;
    bool contains(QStringView name) const { return find(name) != nullptr; }
    // Replaces the value of a property or appends it.
    void set(const QString& name, const QString& value, bool quoted = true);
    bool remove(QStringView name);

    const std::vector<dw_syntax_attr>& attrs() const { return attrs_; }
    std::vector<dw_syntax_attr>& attrs() { return attrs_; }

private:
    std::vector<dw_syntax_attr> attrs_;
};

// One entry of a code table: the text shown and the value stored.
struct dw_code_entry {
    QString display;
    QString data;
};

// Reads a code table ("Application<TAB>1/DataWindow<TAB>2/").
std::vector<dw_code_entry> dw_parse_code_table(const QString& values);
QString dw_write_code_table(const std::vector<dw_code_entry>& entries);

// A column of the table block: name, type and the other attributes
// (dbname, updatewhereclause, values=code table ...).
struct dw_table_column {
    QString name;
    QString type_text;  // as written: "char(25)", "long"
    dw_column_type type;
    dw_property_list properties;  // everything but type and name
    std::vector<dw_code_entry> code_table() const;
};

// A band: "header", "detail", "summary", "footer", "header.1" ...
struct dw_band {
    QString name;
    dw_property_list properties;
};

// A named object of the definition: column, text, compute, rectangle, button,
// line, ... `kind` lower-case.
struct dw_object {
    QString kind;
    dw_property_list properties;
    QString name() const { return properties.value(u"name"); }
    QString band() const { return properties.value(u"band"); }
};

// A parsed list definition: the datawindow block, the bands, the table
// columns, the named objects in their order, and every other block kept as it
// was read so that writing it back loses nothing.
class dw_definition {
public:
    int release = 9;
    dw_property_list datawindow;
    std::vector<dw_band> bands;
    dw_property_list table;  // table attributes other than its columns
    std::vector<dw_table_column> columns;
    std::vector<dw_object> objects;
    std::vector<dw_syntax_node> other;  // blocks of no meaning to this component

    // A definition from its syntax. No value and an error text on a syntax
    // error or an inconsistent definition (a column object whose id names no
    // table column, a column without a name or with an unknown type).
    static std::optional<dw_definition> parse(QStringView syntax, QString* error = nullptr);
    // The syntax that parse reads back into the same definition.
    QString syntax() const;

    bool empty() const { return columns.empty() && objects.empty() && bands.empty(); }

    // 0-based index of the table column of that name or "#n", else -1.
    int column_index(QStringView name) const;
    // The object of that name (any letter case), else nullptr.
    dw_object* object(QStringView name);
    const dw_object* object(QStringView name) const;
    dw_band* band(QStringView name);
    const dw_band* band(QStringView name) const;
    // The table column that a column object shows (by its id), else -1.
    int column_of_object(const dw_object& obj) const;
    // Every object name, in definition order.
    QStringList object_names() const;
    // The values of the stored data rows ("data(...)" block), in table order
    // row after row; a null value is not there. Empty without such a block.
    std::vector<std::optional<QString>> stored_values() const;
};

}  // namespace tarnvik
