#include "lists/unv_dw_sort_srv.h"

#include <QGuiApplication>

#include "base/text_functions.h"
#include "core/unv_stringf.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

// The indicator number as three digits at least: 1 gives "001".
QString indicator_number(int32_t n) {
    return QStringLiteral("%1").arg(n, 3, 10, QChar(u'0'));
}

// The x of an indicator: the header text's right edge less `offset`, as an
// expression the list evaluates whenever it lays out the header.
QString position_expression(const QString& header, int offset) {
    return QStringLiteral("0") + u'\t' + QStringLiteral("Long(describe(\"") + header +
           QStringLiteral(".x\")) + Long(describe(\"") + header + QStringLiteral(".width\"))- ") +
           QString::number(offset);
}

}  // namespace

unv_dw_sort_srv::unv_dw_sort_srv() = default;
unv_dw_sort_srv::~unv_dw_sort_srv() = default;

int32_t unv_dw_sort_srv::clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    unv_dw_base_srv::clicked(xpos, ypos, row, dwo);
    of_clicked();
    return 0;
}

void unv_dw_sort_srv::sort_changed() {
    of_showsortindicators();
}

int32_t unv_dw_sort_srv::of_clicked() {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return 0;
    // Only a header band counts (group headers too: their names begin with
    // "h" as well).
    if (!list->GetBandAtPointer().startsWith(u'h'))
        return 0;
    int64_t pointer = list->PointerX();
    // The header text is the object under the pointer up to "_t" and its TAB.
    QString object = list->GetObjectAtPointer();
    // An indicator lies over the right end of its header and covers most of
    // a narrow one: a click on it is a click on the header its tag names.
    if (object.startsWith(arrow_gfx_prefix) || object.startsWith(arrow_num_prefix)) {
        const QString tag = list->Describe(object.section(u'\t', 0, 0) + QStringLiteral(".tag"));
        const qsizetype blank = tag.lastIndexOf(u' ');
        if (blank > 0)
            object = tag.left(blank) + QStringLiteral("_t\t");
    }
    const qsizetype suffix = object.indexOf(QStringLiteral("_t\t"));
    if (suffix < 0)
        return 0;
    const QString header = object.left(suffix + 2);
    const int32_t left = long_of(list->Describe(header + QStringLiteral(".x")));
    const int32_t width = long_of(list->Describe(header + QStringLiteral(".width")));
    // Pointer and header measured from the same origin, the list's left end.
    pointer += long_of(list->Describe(QStringLiteral("Datawindow.HorizontalScrollPosition")));
    // The whole header sorts: a press on the few pixels at a column's edge
    // resizes the column and never raises a click, so no margin is kept here.
    if (!(pointer >= int64_t(left) && pointer < int64_t(left) + width))
        return 0;

    const QString column = header.left(header.size() - 2);
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    QStringList names, directions;
    const int32_t n = of_get_sort(names, directions);

    // The toggled direction of an entry: descending only from exactly "A".
    const auto toggled = [](const QString& direction) {
        return direction == u"A" ? QStringLiteral(" D") : QStringLiteral(" A");
    };
    QString criteria;
    bool found = false;
    for (int32_t i = 0; i < n; ++i) {
        if (names[i] == column) {
            found = true;
            if (!criteria.isEmpty())
                criteria += QStringLiteral(", ");
            criteria += column + toggled(directions[i]);
        } else if (ctrl) {
            if (!criteria.isEmpty())
                criteria += QStringLiteral(", ");
            criteria += names[i] + u' ' + directions[i];
        }
    }
    if (!found) {
        if (ctrl && !criteria.isEmpty())
            criteria += QStringLiteral(", ") + column + QStringLiteral(" A");
        else
            criteria = column + QStringLiteral(" A");
    }

    if (list->SetSort(criteria) != 1)
        return -1;
    of_showsortindicators();
    list->Sort();
    return 1;
}

int32_t unv_dw_sort_srv::of_get_sort(QStringList& as_colname, QStringList& as_sortdirection) {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return -1;
    const QString criteria = list->Describe(QStringLiteral("Datawindow.Table.Sort"));
    if (criteria.size() <= 2)
        return -1;
    string_array entries;
    const int32_t count =
        inv_stringf->of_parsetoarray(criteria, QStringLiteral(","), entries).value_or(0);
    while (as_colname.size() < count)
        as_colname.append(QString());
    while (as_sortdirection.size() < count)
        as_sortdirection.append(QString());
    for (int32_t i = 0; i < count; ++i) {
        const QString entry = entries[i].value_or(QString());
        as_colname[i] = entry.left(entry.size() - 1).trimmed();
        as_sortdirection[i] = entry.right(1);
    }
    return count;
}

int16_t unv_dw_sort_srv::of_set_sortexpr(const std::optional<QString>& as_sortexpr) {
    if (!as_sortexpr || as_sortexpr->isEmpty())
        return 0;
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return -1;
    const int16_t result = int16_t(list->SetSort(*as_sortexpr));
    // The indicators show the criteria the list took.
    if (result == 1)
        of_showsortindicators();
    return result;
}

int16_t unv_dw_sort_srv::of_get_sortexpr(QString& as_sortexpr) {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return -1;
    as_sortexpr = list->Describe(QStringLiteral("datawindow.table.sort"));
    return as_sortexpr.size() >= 3 ? 1 : -1;
}

void unv_dw_sort_srv::of_load_sortexpr() {
    QString section, entry;
    if (of_get_profilenames(section, entry) != 1)
        return;
    const QString value = of_profilestring(section, entry + i_c_s_profile_sort_expr, QString());
    if (value.size() < 3)
        return;
    of_set_sortexpr(value);
    of_showsortindicators();
}

void unv_dw_sort_srv::of_save_sortexpr() {
    QString section, entry;
    if (of_get_profilenames(section, entry) != 1)
        return;
    QString criteria;
    if (of_get_sortexpr(criteria) != 1)
        criteria = QStringLiteral("NULL");
    of_setprofilestring(section, entry + i_c_s_profile_sort_expr, criteria);
}

void unv_dw_sort_srv::of_sort() {
    QString criteria;
    if (of_get_sortexpr(criteria) == 1)
        idw_requestor->Sort();
}

int16_t unv_dw_sort_srv::of_showsortindicators() {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return -1;
    QStringList names, directions;
    const int32_t c = of_get_sort(names, directions);
    const auto exists = [&](const QString& name) {
        return list->Describe(name + QStringLiteral(".tag")).size() > 2;
    };
    const auto change = [&](const QString& name, const QString& tag, const QString& text,
                            const QString& x) {
        list->Modify(name + QStringLiteral(".tag='") + tag + QStringLiteral("' ") + name +
                     QStringLiteral(".text='") + text + QStringLiteral("' ") + name +
                     QStringLiteral(".X='") + x + QStringLiteral("'"));
    };
    const auto create = [&](QStringView request, const QString& name, const QString& tag,
                            const QString& x, const QString& text, int32_t colour) {
        const string_array params = {name, tag, x, text, QString::number(colour)};
        list->Modify(inv_stringf->of_format(request.toString(), params).value_or(QString()));
    };
    const auto destroy = [&](const QString& name) {
        list->Modify(QStringLiteral("DESTROY ") + name);
    };

    // The entries first, then on as long as direction indicators with the
    // next numbers exist: those of entries the criteria no longer have go.
    for (int32_t n = 1;; ++n) {
        const QString arrow = arrow_gfx_prefix.toString() + indicator_number(n);
        const QString number = arrow_num_prefix.toString() + indicator_number(n);
        const bool arrow_exists = exists(arrow);
        const bool number_exists = exists(number);
        if (n > c) {
            if (number_exists)
                destroy(number);
            if (!arrow_exists)
                break;
            destroy(arrow);
            continue;
        }
        const QString& column = names[n - 1];
        const QString& direction = directions[n - 1];
        const QString text = (direction == u"A" ? arrow_ascending : arrow_descending).toString();
        const QString header = column + QStringLiteral("_t");
        const QString tag = column + u' ' + direction;
        const QString arrow_x = position_expression(header, 68);
        const QString number_x = position_expression(header, 84);
        if (arrow_exists)
            change(arrow, tag, text, arrow_x);
        else
            create(dw_create_arrow_gfx, arrow, tag, arrow_x, text, il_sortarrowcolor);
        if (number_exists) {
            if (c > 1)
                change(number, tag, QString::number(n), number_x);
            else
                destroy(number);
        } else if (c > 1) {
            create(dw_create_arrow_num, number, tag, number_x, QString::number(n),
                   il_sortnumbercolor);
        }
    }
    return 1;
}

}  // namespace tarnvik
