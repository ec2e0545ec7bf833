#include "lists/unv_dw_grid_srv.h"

#include <QSet>
#include <QStringList>

#include "core/unv_stringf.h"
#include "lists/w_columnvalues.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

unv_dw_grid_srv::unv_dw_grid_srv() = default;

unv_dw_grid_srv::~unv_dw_grid_srv() = default;

void unv_dw_grid_srv::of_load_gridlayout() {
    QString section, entry;
    if (of_get_profilenames(section, entry) != 1)
        return;
    const QString layout = of_profilestring(section, entry + i_c_s_profile_grid_layout, QString());
    if (!layout.isEmpty())
        of_set_gridlayout(layout);
}

void unv_dw_grid_srv::of_save_gridlayout() {
    QString section, entry;
    if (of_get_profilenames(section, entry) != 1)
        return;
    QString layout;
    if (of_get_gridlayout(layout) != 1)
        layout = QStringLiteral("NULL");
    of_setprofilestring(section, entry + i_c_s_profile_grid_layout, layout);
}

int16_t unv_dw_grid_srv::of_get_gridlayout(QString& as_gridlayout) {
    if (idw_requestor.isNull())
        return -1;
    QStringList names;
    const int16_t count =
        of_get_dw_objects_properties(names, QStringLiteral("column"), QStringLiteral("*"), {});
    if (count < 1)
        return -1;
    // Every width in one request; the answers come back separated by LF.
    QString request;
    for (int i = 0; i < count; ++i)
        request += names[i] + QStringLiteral(".Width ");
    nullable_string widths = idw_requestor->Describe(request);
    const nullable_string lf = QStringLiteral("\n");
    as_gridlayout.clear();
    for (int i = 0; i < count; ++i)
        as_gridlayout +=
            names[i] + u' ' + inv_stringf->of_gettoken(widths, lf).value_or(QString()) + u' ';
    return 1;
}

int16_t unv_dw_grid_srv::of_set_gridlayout(QString as_gridlayout) {
    if (idw_requestor.isNull())
        return -1;
    // The columns the list has now: a name of the string that is none of
    // them (a column since removed, a value edited by hand) is passed over.
    QStringList names;
    const int16_t count =
        of_get_dw_objects_properties(names, QStringLiteral("column"), QStringLiteral("*"), {});
    QSet<QString> columns;
    for (int i = 0; i < count; ++i)
        columns.insert(names[i].toLower());

    // Any run of blanks separates two tokens: a doubled blank no longer puts
    // the pairs after it out of step.
    const QStringList tokens = as_gridlayout.split(u' ', Qt::SkipEmptyParts);
    QString reset, widths;
    for (qsizetype at = 0; at < tokens.size();) {
        const QString& name = tokens[at++];
        const QString width = at < tokens.size() ? tokens[at++] : QString();
        if (name.contains(QStringLiteral("dummy_no")))
            continue;  // the pair is skipped with its width
        // Widths are written as the list reports them, whole units; anything
        // else (a word, a fraction, a number past any width) drops the pair,
        // and the token after it is the next name.
        bool number = false;
        const int units = width.toInt(&number);
        if (!number || units < 0)
            continue;
        if (!columns.contains(name.toLower()))
            continue;
        widths += name + QStringLiteral(".Width=") + QString::number(units) + u' ';
        reset += name + QStringLiteral(".Width=1 ");
    }
    // Every named column first goes down to 1 unit, then to its width.
    const QString reset_error = idw_requestor->Modify(reset);
    const QString width_error = idw_requestor->Modify(widths);
    return reset_error.isEmpty() && width_error.isEmpty() ? int16_t(1) : int16_t(-1);
}

int32_t unv_dw_grid_srv::clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    unv_dw_base_srv::clicked(xpos, ypos, row, dwo);
    if (!dwo.is_valid() || idw_requestor.isNull())
        return 0;
    const QString name = dwo.name();
    if (!name.startsWith(QStringLiteral("b_")))
        return 0;
    const QString column = name.mid(2);
    if (idw_requestor->Describe(column + QStringLiteral(".coltype")).size() < 3)
        return 0;
    if (w_columnvalues* window = w_columnvalues::open(idw_requestor))
        window->of_populate(*idw_requestor, column);
    return 0;
}

}  // namespace tarnvik
