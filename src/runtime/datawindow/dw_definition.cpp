/*
 * Turns the syntax text of a datawindow into bands, table columns, objects and property lists, and
 * writes them back as text. The parser sorts the syntax nodes by kind, then checks the objects
 * against the table columns and each other; a failure yields no definition and puts the reason in
 * `error`. Table columns count from 1 in the text and from 0 in the code, and the lookups convert
 * between the two. Names match in any letter case, and the first match wins. Nodes of unknown
 * kinds are kept aside, so that they can be written back and stored data read from them.
 */
#include "dw_definition.h"

#include <QSet>

namespace tarnvik {

namespace {

// Names compare without regard to letter case; texts of different lengths
// never match, which settles most comparisons at once.
bool same(QStringView a, QStringView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool is_band_kind(const QString& kind) {
    static const QStringList bands = {QStringLiteral("header"), QStringLiteral("summary"),
                                      QStringLiteral("footer"), QStringLiteral("detail")};
    return bands.contains(kind, Qt::CaseInsensitive);
}

// A kind missing from this list ends up in `other`: it is still written back, but it is no object
// for lookup, layout or the checks on names.
bool is_object_kind(const QString& kind) {
    static const QStringList kinds = {
        QStringLiteral("column"),         QStringLiteral("text"),   QStringLiteral("compute"),
        QStringLiteral("rectangle"),      QStringLiteral("button"), QStringLiteral("line"),
        QStringLiteral("ellipse"),        QStringLiteral("bitmap"), QStringLiteral("groupbox"),
        QStringLiteral("roundrectangle"), QStringLiteral("report"), QStringLiteral("graph"),
    };
    return kinds.contains(kind, Qt::CaseInsensitive);
}

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

}  // namespace

// Null means the property is absent, which differs from one with an empty value. The pointer leads
// into the list and may not survive a set that appends or a remove.
const QString* dw_property_list::find(QStringView name) const {
    for (const auto& a : attrs_)
        if (same(a.name, name))
            return &a.value;
    return nullptr;
}

// The fallback serves only an absent property; one that is present but empty gives the empty text.
QString dw_property_list::value(QStringView name, const QString& fallback) const {
    const QString* v = find(name);
    return v ? *v : fallback;
}

// An existing property keeps its place, its spelling and its quoting; `quoted` counts only for a
// new one, which goes to the end. A group becomes a plain value and loses its members.
void dw_property_list::set(const QString& name, const QString& value, bool quoted) {
    for (auto& a : attrs_)
        if (same(a.name, name)) {
            a.value = value;
            a.is_group = false;
            a.group.clear();
            return;
        }
    dw_syntax_attr a;
    a.name = name;
    a.value = value;
    a.quoted = quoted;
    attrs_.push_back(std::move(a));
}

bool dw_property_list::remove(QStringView name) {
    for (auto it = attrs_.begin(); it != attrs_.end(); ++it)
        if (same(it->name, name)) {
            attrs_.erase(it);
            return true;
        }
    return false;
}

// Each entry is display text, a tab and data, ended by a slash: "Red\t1/Blue\t2/" gives two
// entries, and the empty piece after the last slash is dropped. Without a tab the piece serves as
// both display and data.
std::vector<dw_code_entry> dw_parse_code_table(const QString& values) {
    std::vector<dw_code_entry> entries;
    const QStringList entries_text = values.split(u'/');
    for (const QString& piece : entries_text) {
        if (piece.isEmpty())
            continue;
        const qsizetype tab = piece.indexOf(u'\t');
        if (tab < 0)
            entries.push_back({piece, piece});
        else
            entries.push_back({piece.left(tab), piece.mid(tab + 1)});
    }
    return entries;
}

// Always writes the tab, so an entry read from "Red" comes back as "Red\tRed/".
QString dw_write_code_table(const std::vector<dw_code_entry>& entries) {
    QString out;
    for (const auto& e : entries)
        out += e.display + u'\t' + e.data + u'/';
    return out;
}

std::vector<dw_code_entry> dw_table_column::code_table() const {
    return dw_parse_code_table(properties.value(u"values"));
}

std::optional<dw_definition> dw_definition::parse(QStringView syntax, QString* error) {
    QString why;
    const auto doc = dw_syntax::parse(syntax, &why);
    if (!doc) {
        fail(error, why);
        return std::nullopt;
    }
    dw_definition def;
    // A release that is missing or not positive is taken as 9.
    def.release = doc->release > 0 ? doc->release : 9;
    QSet<QString> names;
    for (const auto& node : doc->nodes) {
        // Kinds are stored in lower case, which the exact comparisons with "column" and "line"
        // elsewhere rely on.
        const QString kind = node.kind.toLower();
        if (kind == u"datawindow") {
            // Several datawindow nodes run together into one list, where a lookup finds the
            // earliest value.
            for (const auto& a : node.attrs)
                def.datawindow.attrs().push_back(a);
        } else if (is_band_kind(kind)) {
            dw_band band{kind, {}};
            band.properties.attrs() = node.attrs;
            def.bands.push_back(std::move(band));
        } else if (kind == u"table") {
            for (const auto& a : node.attrs) {
                // Only a group named column defines a table column; a plain attribute of that name
                // stays a property of the table.
                if (!(a.is_group && same(a.name, u"column"))) {
                    def.table.attrs().push_back(a);
                    continue;
                }
                dw_table_column col;
                // Type and name move out of the properties into fields of their own, so syntax()
                // has to put them back when writing.
                for (const auto& p : a.group) {
                    if (same(p.name, u"type"))
                        col.type_text = p.value;
                    else if (same(p.name, u"name"))
                        col.name = p.value;
                    else
                        col.properties.attrs().push_back(p);
                }
                const auto type = dw_column_type::parse(col.type_text);
                if (col.name.isEmpty()) {
                    // The number in the message counts from 1: with two columns already read, the
                    // nameless one is column 3.
                    fail(error,
                         QStringLiteral("Table column %1 has no name").arg(def.columns.size() + 1));
                    return std::nullopt;
                }
                if (!type) {
                    fail(error, QStringLiteral("Column \"%1\" has an unknown type \"%2\"")
                                    .arg(col.name, col.type_text));
                    return std::nullopt;
                }
                col.type = *type;
                def.columns.push_back(std::move(col));
            }
        } else if (is_object_kind(kind)) {
            dw_object obj{kind, {}};
            obj.properties.attrs() = node.attrs;
            def.objects.push_back(std::move(obj));
        } else {
            def.other.push_back(node);
        }
    }
    // These checks wait until every node is read, because a column object may stand before the
    // table it refers to.
    for (const auto& obj : def.objects) {
        if (obj.kind == u"column") {
            const QString* id = obj.properties.find(u"id");
            bool ok = false;
            const int n = id ? id->toInt(&ok) : 0;
            // With three table columns the ids 1 to 3 pass; 0, 4, a missing id or one that is no
            // number fails the whole parse.
            if (!ok || n < 1 || n > int(def.columns.size())) {
                fail(error, QStringLiteral("Column object \"%1\" names no table column (id %2)")
                                .arg(obj.name(), id ? *id : QString()));
                return std::nullopt;
            }
        }
        const QString name = obj.name().toLower();
        // Any number of objects may go without a name; only real names must be unique, whatever
        // their letter case.
        if (!name.isEmpty() && names.contains(name)) {
            fail(error, QStringLiteral("The name \"%1\" is used twice").arg(obj.name()));
            return std::nullopt;
        }
        names.insert(name);
    }
    return def;
}

// Nodes come out in a fixed order, with unknown kinds last, so text that had them in another order
// is regrouped. The table's columns go before its other attributes.
QString dw_definition::syntax() const {
    dw_syntax_document doc;
    doc.release = release;
    doc.nodes.push_back({QStringLiteral("datawindow"), datawindow.attrs()});
    for (const auto& b : bands)
        doc.nodes.push_back({b.name, b.properties.attrs()});
    dw_syntax_node table_node{QStringLiteral("table"), {}};
    for (const auto& c : columns) {
        dw_syntax_attr group;
        group.name = QStringLiteral("column");
        group.is_group = true;
        dw_syntax_attr type;
        type.name = QStringLiteral("type");
        type.value = c.type_text;
        group.group.push_back(type);
        bool named = false;
        for (const auto& p : c.properties.attrs()) {
            // The name goes before dbname, as the run time writes it.
            if (!named && same(p.name, u"dbname")) {
                group.group.push_back({QStringLiteral("name"), c.name, false, false, {}});
                named = true;
            }
            group.group.push_back(p);
        }
        // A column without a dbname gets its name at the end of the group instead, so the name is
        // never lost.
        if (!named)
            group.group.push_back({QStringLiteral("name"), c.name, false, false, {}});
        table_node.attrs.push_back(std::move(group));
    }
    for (const auto& a : table.attrs())
        table_node.attrs.push_back(a);
    doc.nodes.push_back(std::move(table_node));
    for (const auto& o : objects)
        doc.nodes.push_back({o.kind, o.properties.attrs()});
    for (const auto& n : other)
        doc.nodes.push_back(n);
    return dw_syntax::write(doc);
}

int dw_definition::column_index(QStringView name) const {
    // "#3" means the third column and gives 2; "#0", a number past the last column or "#x" gives
    // -1. A name that begins with # is not looked up as a name.
    if (name.startsWith(u'#')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        return ok && n >= 1 && n <= int(columns.size()) ? n - 1 : -1;
    }
    for (size_t i = 0; i < columns.size(); ++i)
        if (same(columns[i].name, name))
            return int(i);
    return -1;
}

// The pointer leads into the vector of objects, so adding or removing objects can invalidate it.
// Objects without a name property are passed over.
dw_object* dw_definition::object(QStringView name) {
    for (auto& o : objects)
        if (const QString* n = o.properties.find(u"name"); n && same(*n, name))
            return &o;
    return nullptr;
}

const dw_object* dw_definition::object(QStringView name) const {
    // The search itself changes nothing, so the cast only shares the code, and the result is const
    // again.
    return const_cast<dw_definition*>(this)->object(name);
}

dw_band* dw_definition::band(QStringView name) {
    for (auto& b : bands)
        if (same(b.name, name))
            return &b;
    return nullptr;
}

const dw_band* dw_definition::band(QStringView name) const {
    return const_cast<dw_definition*>(this)->band(name);
}

// The id is checked again although parse did so, because a property can be set to something else
// afterwards; an id that no longer fits gives -1.
int dw_definition::column_of_object(const dw_object& obj) const {
    if (obj.kind != u"column")
        return -1;
    bool ok = false;
    const int n = obj.properties.value(u"id").toInt(&ok);
    return ok && n >= 1 && n <= int(columns.size()) ? n - 1 : -1;
}

QStringList dw_definition::object_names() const {
    QStringList names;
    for (const auto& o : objects)
        if (const QString n = o.name(); !n.isEmpty())
            names << n;
    return names;
}

// Gathers the values of all data blocks into one flat list, in the order they stand, with no
// division into rows.
std::vector<std::optional<QString>> dw_definition::stored_values() const {
    std::vector<std::optional<QString>> values;
    for (const auto& node : other) {
        if (!is_data_block(node.kind))
            continue;
        for (const auto& a : node.attrs) {
            // Only an unquoted null, in any letter case, is a missing value; a quoted "null" is
            // ordinary text.
            if (!a.quoted && a.value.compare(u"null", Qt::CaseInsensitive) == 0)
                values.emplace_back(std::nullopt);
            else
                values.emplace_back(a.value);
        }
    }
    return values;
}

}  // namespace tarnvik
