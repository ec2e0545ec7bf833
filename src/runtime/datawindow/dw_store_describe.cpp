// Describe and Modify of the list component: the property paths, several
// requests in one text, create and destroy of objects.
#include "dw_store.h"

#include <QSet>

namespace tarnvik {

namespace {

// Names compare without regard to letter case; texts of different lengths
// never match, which settles most comparisons at once.
bool same(QStringView a, QStringView b) {
    return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
}

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Splits a Describe request at blanks outside quotes and parentheses.
QStringList split_request(const QString& request) {
    // A null quote means the scan stands outside quoted text. Inside quotes, blanks and
    // parentheses are plain characters. A quote or parenthesis that is left open keeps the rest of
    // the request in one part.
    QStringList parts;
    QString current;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < request.size(); ++i) {
        const QChar c = request[i];
        if (!quote.isNull()) {
            current += c;
            // A tilde takes the next character with it, so that an escaped quote, as in 'it~'s',
            // does not end the quoted text.
            if (c == u'~' && i + 1 < request.size())
                current += request[++i];
            else if (c == quote)
                quote = QChar();
            continue;
        }
        // A closing parenthesis without an opening one leaves depth at 0; a negative depth would
        // stop later blanks from splitting.
        if (c == u'"' || c == u'\'')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        // "a.x  evaluate('b + 1', 2)" gives two parts: the blanks after a.x split at depth 0,
        // those around the plus sign lie in quotes, and the one before 2 lies at depth 1.
        if (depth == 0 && is_blank(c)) {
            // A run of blanks, or blanks at the start, must not produce empty parts, since
            // Describe would answer each of them with "!".
            if (!current.isEmpty())
                parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.isEmpty())
        parts << current;
    return parts;
}

// Defaults of the datawindow properties a caller may read before anything set
// them.
QString datawindow_default(const QString& key) {
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("zoom"), QStringLiteral("100")},
        {QStringLiteral("processing"), QStringLiteral("0")},
        {QStringLiteral("units"), QStringLiteral("0")},
        {QStringLiteral("print.preview"), QStringLiteral("no")},
        {QStringLiteral("print.preview.zoom"), QStringLiteral("100")},
        {QStringLiteral("print.preview.rulers"), QStringLiteral("no")},
        {QStringLiteral("print.orientation"), QStringLiteral("0")},
        {QStringLiteral("print.copies"), QStringLiteral("0")},
        {QStringLiteral("print.collate"), QStringLiteral("yes")},
        {QStringLiteral("print.page.range"), QString()},
        {QStringLiteral("print.page.rangeinclude"), QStringLiteral("0")},
        {QStringLiteral("print.filename"), QString()},
        {QStringLiteral("print.documentname"), QString()},
        {QStringLiteral("printer"), QString()},
        {QStringLiteral("horizontalscrollposition"), QStringLiteral("0")},
        {QStringLiteral("firstrowonpage"), QStringLiteral("0")},
    };
    // The keys are lower case and the look-up is exact, so callers pass the property path already
    // lowered.
    return defaults.value(key, QStringLiteral("?"));
}

QString edit_style(const dw_object& obj) {
    // The first property, in stored order, that carries a style prefix decides; a column with none
    // counts as "edit". The dot belongs to the comparison: "editmask.mask" starts with "edit" but
    // not with "edit.", so the order of the style list does not matter.
    for (const auto& a : obj.properties.attrs()) {
        const QString n = a.name.toLower();
        for (const char* style : {"dddw", "ddlb", "checkbox", "radiobuttons", "editmask", "edit"})
            if (n.startsWith(QLatin1String(style) + u'.'))
                return QLatin1String(style);
    }
    return QStringLiteral("edit");
}

const QSet<QString>& object_kinds() {
    // Kept in lower case; callers lower a word before they look it up here.
    static const QSet<QString> kinds = {"column",   "text",          "compute", "rectangle",
                                        "button",   "line",          "ellipse", "bitmap",
                                        "groupbox", "roundrectangle"};
    return kinds;
}

}  // namespace

QString dw_store::Describe(const QString& request) {
    // Answers keep the order of the paths, and a failing path still gives its "!", so a caller can
    // match answers to paths by position.
    const QStringList parts = split_request(request);
    if (parts.isEmpty())
        return QStringLiteral("!");
    if (parts.size() == 1)
        return describe_one(parts.front());
    QStringList answers;
    answers.reserve(parts.size());
    for (const QString& p : parts)
        answers << describe_one(p);
    return answers.join(u'\n');
}

QString dw_store::describe_one(const QString& path) {
    // The view is asked first, and an answer from it is final; without one the store answers by
    // itself. The lowered path serves for matching alone: expressions and quoted texts below are
    // cut from the path as it was written.
    const QString lower = path.toLower();
    if (view_)
        if (auto answer = view_->describe(lower))
            return *answer;

    // "evaluate(" has 9 characters and the closing parenthesis is one more, hence mid(9, size -
    // 10). For "evaluate('1 + 2', 0)", 20 characters long, that leaves the 10 characters "'1 + 2',
    // 0".
    if (lower.startsWith(u"evaluate(") && lower.endsWith(u')')) {
        // evaluate('expression', row)
        const QString inner = path.mid(9, path.size() - 10).trimmed();
        if (inner.isEmpty() || (inner[0] != u'\'' && inner[0] != u'"'))
            return QStringLiteral("!");
        // parse_value moves pos past the quoted expression, so what remains has to be the comma
        // and the row number. Going by the parser rather than searching for a comma lets the
        // expression contain commas itself.
        qsizetype pos = 0;
        auto expr = dw_syntax::parse_value(inner, pos, QChar());
        if (!expr)
            return QStringLiteral("!");
        const QString rest = inner.mid(pos).trimmed();
        if (!rest.startsWith(u','))
            return QStringLiteral("!");
        bool ok = false;
        const int32_t row = rest.mid(1).trimmed().toInt(&ok);
        if (!ok)
            return QStringLiteral("!");
        // Success is judged by the error text and not by the value, because a null value can also
        // be a proper result.
        QString error;
        const dw_value v = Evaluate(expr->value, row, &error);
        return error.isEmpty() ? dw_value_text(v) : QStringLiteral("!");
    }

    const qsizetype dot = path.indexOf(u'.');
    // The path splits at its first dot, so "a.edit.style" asks object "a" for "edit.style". A path
    // with no dot, or with nothing before it, names no object.
    if (dot <= 0)
        return QStringLiteral("!");
    const QString head = path.left(dot);
    const QString prop = path.mid(dot + 1);
    const QString lprop = prop.toLower();

    if (same(head, u"datawindow")) {
        // These answers come from the store's present state and are tested before the stored
        // properties, so that a sort or filter set after loading is the one reported.
        if (lprop == u"syntax")
            return def_.syntax();
        if (lprop == u"data")
            return data_text();
        if (lprop == u"objects")
            return def_.object_names().join(u'\t');
        if (lprop == u"table.sort")
            return sort_criteria();
        if (lprop == u"table.filter")
            return filter_text_.isEmpty() ? QStringLiteral("?") : filter_text_;
        if (lprop == u"column.count")
            return QString::number(def_.columns.size());
        if (lprop == u"dataobject")
            return data_object_;
        // Without a view every row is on the first page.
        if (lprop == u"firstrowonpage")
            return RowCount() > 0 ? QStringLiteral("1") : QStringLiteral("0");
        // For "datawindow.detail.height" the rest is "detail.height": the part before the dot is
        // tried as a band, and "height" is looked up in it. A prefix that names no band goes on to
        // the datawindow's own properties.
        if (const qsizetype d2 = prop.indexOf(u'.'); d2 > 0)
            if (const dw_band* b = def_.band(QStringView(prop).left(d2))) {
                const QString* v = b->properties.find(QStringView(prop).mid(d2 + 1));
                return v ? *v : QStringLiteral("?");
            }
        if (const QString* v = def_.datawindow.find(prop))
            return *v;
        // Dropping the 6 characters of "table." gives the name under which the table part holds
        // the property.
        if (lprop.startsWith(u"table."))
            if (const QString* v = def_.table.find(QStringView(prop).mid(6)))
                return *v;
        const QString fallback = datawindow_default(lprop);
        return fallback;
    }

    // Objects are tried before table columns and bands, so an object hides a column or band of the
    // same name.
    if (const dw_object* obj = def_.object(head)) {
        // A 0-based index into def_.columns, negative for an object without a table column. The
        // "id" answer adds 1, so index 2 is reported as "3".
        const int column = def_.column_of_object(*obj);
        if (lprop == u"type")
            return obj->kind;
        if (lprop == u"coltype")
            return column >= 0 ? def_.columns[column].type_text.toLower() : QStringLiteral("!");
        if (lprop == u"id")
            return column >= 0 ? QString::number(column + 1) : QStringLiteral("!");
        if (lprop == u"attributes") {
            QStringList names;
            for (const auto& a : obj->properties.attrs())
                names << a.name;
            return names.join(u'\t');
        }
        if (lprop == u"edit.style" && obj->kind == u"column")
            return edit_style(*obj);
        // A code table set on the object wins: when the object has "values", this test fails and
        // the general look-up below finds it. Otherwise the table column's own is answered.
        if (lprop == u"values" && column >= 0 && !obj->properties.contains(u"values"))
            return def_.columns[column].properties.value(u"values", QStringLiteral("?"));
        if (lprop == u"dbname" && column >= 0)
            return def_.columns[column].properties.value(u"dbname", QStringLiteral("?"));
        if (const QString* v = obj->properties.find(prop))
            return *v;
        // Just the flag that belongs to the column's present style defaults to "no". A column of
        // style "ddlb" answers "no" for ddlb.allowedit and "?" for dddw.allowedit.
        if (obj->kind == u"column") {
            // The edit flags of a column's own edit style default to "no".
            static const QStringList flags = {"edit.displayonly", "editmask.readonly",
                                              "ddlb.allowedit", "dddw.allowedit"};
            if (flags.contains(lprop))
                return lprop.startsWith(edit_style(*obj) + u'.') ? QStringLiteral("no")
                                                                 : QStringLiteral("?");
        }
        // Defaults come after the stored properties, so they stand in for values that were never
        // set.
        if (lprop == u"visible")
            return QStringLiteral("1");
        if (lprop == u"x" || lprop == u"y" || lprop == u"width" || lprop == u"height")
            return QStringLiteral("0");
        return QStringLiteral("?");
    }

    // A table column without an object of its own, or "#n".
    if (const int column = def_.column_index(head); column >= 0) {
        const auto& c = def_.columns[column];
        if (lprop == u"coltype")
            return c.type_text.toLower();
        if (lprop == u"id")
            return QString::number(column + 1);
        if (lprop == u"name")
            return c.name;
        if (lprop == u"type")
            return QStringLiteral("column");
        if (lprop == u"attributes") {
            // Type and name are answered by the branches above rather than from the column's
            // attributes, so they are put into the list by hand.
            QStringList names{QStringLiteral("type"), QStringLiteral("name")};
            for (const auto& a : c.properties.attrs())
                names << a.name;
            return names.join(u'\t');
        }
        if (const QString* v = c.properties.find(prop))
            return *v;
        return QStringLiteral("?");
    }

    // Bands come last here; the "datawindow.band.property" form reaches a band even when an object
    // or column shares its name.
    if (const dw_band* b = def_.band(head)) {
        const QString* v = b->properties.find(prop);
        return v ? *v : QStringLiteral("?");
    }
    return QStringLiteral("!");
}

// Clauses are read from left to right and take effect at once, with pos as the one reading
// position that all branches move on. The loop ends at the first non-empty result. The signals
// wait until after the loop and are sent after a failure too, since the clauses that succeeded
// remain in force.
QString dw_store::Modify(const QString& command) {
    // A drop-down's properties may change.
    dropdown_links_.clear();
    const QString text = command;
    qsizetype pos = 0;
    QStringList changed;
    bool objects = false;
    QString result;
    // Takes a 0-based offset into the whole command and reports it from 1. The line stays 1 even
    // when the command contains line breaks, which count as characters.
    const auto error_at = [&](qsizetype at, const QString& what) {
        return QStringLiteral("Line 1 Column %1: %2").arg(at + 1).arg(what);
    };
    while (result.isEmpty()) {
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        if (pos >= text.size())
            break;
        const qsizetype start = pos;
        // Stopping at a blank, "=" or "(" lets one scan serve the three forms: it yields "create",
        // "destroy" or the whole path before the equals sign.
        while (pos < text.size() && !is_blank(text[pos]) && text[pos] != u'=' && text[pos] != u'(')
            ++pos;
        const QString word = text.mid(start, pos - start);
        if (same(word, u"create")) {
            while (pos < text.size() && is_blank(text[pos]))
                ++pos;
            const qsizetype kind_start = pos;
            while (pos < text.size() && text[pos].isLetter())
                ++pos;
            const QString kind = text.mid(kind_start, pos - kind_start).toLower();
            while (pos < text.size() && is_blank(text[pos]))
                ++pos;
            if (kind.isEmpty() || pos >= text.size() || text[pos] != u'(') {
                result = error_at(pos, QStringLiteral("expected \"create kind(...)\""));
                break;
            }
            // parse_attrs starts behind the opening parenthesis and moves pos on; the next clause
            // is read from where it leaves off.
            ++pos;
            QString why;
            auto attrs = dw_syntax::parse_attrs(text, pos, u')', &why);
            if (!attrs) {
                result = error_at(pos, why);
                break;
            }
            result = modify_create(kind, *attrs);
            objects = true;
            continue;
        }
        if (same(word, u"destroy")) {
            QStringList words;
            // Reads one word, or two when the first is a kind. "destroy text t_1" removes t_1, but
            // if an object is itself named "text", "destroy text" removes that object and the loop
            // stops after one word. The kind is not compared with the object's real kind.
            for (int i = 0; i < 2; ++i) {
                while (pos < text.size() && is_blank(text[pos]))
                    ++pos;
                const qsizetype s = pos;
                while (pos < text.size() && !is_blank(text[pos]))
                    ++pos;
                if (pos > s)
                    words << text.mid(s, pos - s);
                // "destroy column name": the kind word comes first.
                if (i == 0 && !(words.size() == 1 && object_kinds().contains(words[0].toLower()) &&
                                !def_.object(words[0])))
                    break;
            }
            if (words.isEmpty()) {
                result = error_at(pos, QStringLiteral("expected a name after \"destroy\""));
                break;
            }
            result = modify_destroy(words.back());
            objects = true;
            continue;
        }
        // name.property = value
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        if (word.isEmpty() || pos >= text.size() || text[pos] != u'=') {
            result = error_at(
                start, QStringLiteral("expected \"name.property=value\" at \"%1\"").arg(word));
            break;
        }
        ++pos;
        while (pos < text.size() && is_blank(text[pos]))
            ++pos;
        QString why;
        std::optional<dw_syntax_attr> value;
        if (pos >= text.size() || is_blank(text[pos]))
            value = dw_syntax_attr{};  // "name.property=" sets the empty text
        else
            value = dw_syntax::parse_value(text, pos, QChar(), &why);
        if (!value) {
            result = error_at(pos, why);
            break;
        }
        result = modify_assign(word, value->value);
        if (result.isEmpty()) {
            // Names are lowered so that "A.x=1 a.y=2" reports "a" once. A rename reports the old
            // name, and "datawindow.detail.height" reports "datawindow".
            const qsizetype dot = word.indexOf(u'.');
            changed << word.left(dot).toLower();
        } else {
            // The position is that of the clause's first word: in "a.x=1 zz.x=2" with no object
            // zz, start is 6 and the message says column 7.
            result = error_at(start, result);
        }
    }
    // The cached expressions were parsed while the former objects stood. They go before the
    // signal, so that a receiver that evaluates something gets them parsed anew.
    if (objects) {
        expressions_.clear();
        emit objects_changed();
    }
    if (!changed.isEmpty()) {
        changed.removeDuplicates();
        emit properties_changed(changed);
    }
    return result;
}

QString dw_store::modify_assign(const QString& path, const QString& value) {
    // As in describe_one the view comes first. Its answer is final and follows the same
    // convention: an empty text is success, anything else is the error.
    if (view_)
        if (auto answer = view_->modify(path.toLower(), value))
            return *answer;
    const qsizetype dot = path.indexOf(u'.');
    // Both sides of the dot must be there: "a", ".x" and "a." are refused.
    if (dot <= 0 || dot == path.size() - 1)
        return QStringLiteral("\"%1\" names no property").arg(path);
    const QString head = path.left(dot);
    const QString prop = path.mid(dot + 1);
    const QString lprop = prop.toLower();

    // A value driven by an expression must parse.
    if (const qsizetype tab = value.indexOf(u'\t'); tab >= 0) {
        // Checked before anything is stored, so a refused expression leaves the former value in
        // place.
        QString why;
        if (!cached_expression(value.mid(tab + 1), &why))
            return QStringLiteral("Expression is not valid: %1").arg(why);
    }

    if (same(head, u"datawindow")) {
        // SetSort and SetFilter check and keep the criteria; the rows stay as they are until
        // Sort() or Filter() runs.
        if (lprop == u"table.sort")
            return SetSort(value) == 1 ? QString() : QStringLiteral("Sort criteria are not valid");
        if (lprop == u"table.filter")
            return SetFilter(value) == 1 ? QString()
                                         : QStringLiteral("Filter expression is not valid");
        if (lprop == u"syntax" || lprop == u"data" || lprop == u"objects")
            return QStringLiteral("\"%1\" cannot be set").arg(path);
        // "0", "1001" and "80%" are refused; both ends of the range are allowed.
        if (lprop == u"zoom" || lprop == u"print.preview.zoom") {
            bool ok = false;
            const int z = value.trimmed().toInt(&ok);
            if (!ok || z < 1 || z > 1000)
                return QStringLiteral("Zoom must be a whole number from 1 to 1000");
        }
        // Takes the same route to a band as describe_one, so that a value set here is read back
        // from the same place.
        if (const qsizetype d2 = prop.indexOf(u'.'); d2 > 0)
            if (dw_band* b = def_.band(QStringView(prop).left(d2))) {
                b->properties.set(prop.mid(d2 + 1), value);
                return {};
            }
        // Any other property is accepted, known or not. One such as "table.x" is stored here under
        // its full name, and describe_one looks here before the table part, so the new value wins.
        def_.datawindow.set(lprop, value, value.isEmpty() || value.contains(u' '));
        return {};
    }
    if (dw_object* obj = def_.object(head)) {
        // These describe what the object is and which table column it shows, so they stay as they
        // were when it was created.
        if (lprop == u"type" || lprop == u"id" || lprop == u"coltype")
            return QStringLiteral("\"%1\" cannot be set").arg(path);
        if (lprop == u"name") {
            // Another object's name is refused, but giving an object the name it already has
            // passes.
            if (value.isEmpty() || (def_.object(value) && def_.object(value) != obj))
                return QStringLiteral("The name \"%1\" is not free").arg(value);
            obj->properties.set(QStringLiteral("name"), value, false);
            return {};
        }
        // Here the whole value is the expression, with no default and TAB before it, so the check
        // above did not cover it.
        if (obj->kind == u"compute" && lprop == u"expression") {
            QString why;
            if (!cached_expression(value, &why))
                return QStringLiteral("Expression is not valid: %1").arg(why);
        }
        obj->properties.set(prop, value, !(lprop == u"band"));
        return {};
    }
    // Table columns have no branch here: one without an object can be described but not modified.
    if (dw_band* b = def_.band(head)) {
        b->properties.set(prop, value);
        return {};
    }
    return QStringLiteral("Unknown object \"%1\"").arg(head);
}

QString dw_store::modify_create(const QString& kind, const std::vector<dw_syntax_attr>& attrs) {
    if (!object_kinds().contains(kind))
        return QStringLiteral("Unknown object kind \"%1\"").arg(kind);
    // The object is built apart and added after the last check, so a refused create leaves the
    // definition unchanged.
    dw_object obj{kind, {}};
    obj.properties.attrs() = attrs;
    const QString name = obj.name();
    // Objects without a name skip this test, so several of them can exist side by side.
    if (!name.isEmpty() && def_.object(name))
        return QStringLiteral("The name \"%1\" is used already").arg(name);
    if (kind == u"column") {
        // The id counts from 1: with 5 table columns, 1 to 5 pass while 0 and 6 are refused.
        bool ok = false;
        const int id = obj.properties.value(u"id").toInt(&ok);
        if (!ok || id < 1 || id > int(def_.columns.size()))
            return QStringLiteral("Column object names no table column");
    }
    if (kind == u"compute") {
        QString why;
        if (!cached_expression(obj.properties.value(u"expression"), &why))
            return QStringLiteral("Expression is not valid: %1").arg(why);
    }
    // The same rule as in modify_assign: whatever follows a TAB in an attribute's value must
    // parse.
    for (const auto& a : attrs)
        if (const qsizetype tab = a.value.indexOf(u'\t'); tab >= 0) {
            QString why;
            if (!cached_expression(a.value.mid(tab + 1), &why))
                return QStringLiteral("Expression of %1 is not valid: %2").arg(a.name, why);
        }
    // Adding or erasing may invalidate pointers to objects, such as those in dropdown_links_,
    // which Modify drops before it starts.
    def_.objects.push_back(std::move(obj));
    return {};
}

QString dw_store::modify_destroy(const QString& name) {
    // Removes the first object of that name and returns at once, because the iterator is no longer
    // valid after the erase.
    for (auto it = def_.objects.begin(); it != def_.objects.end(); ++it)
        if (same(it->name(), name)) {
            def_.objects.erase(it);
            return {};
        }
    return QStringLiteral("Unknown object \"%1\"").arg(name);
}

}  // namespace tarnvik
