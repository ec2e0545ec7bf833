/*
 * Supplies what the list services have in common: creation by class name from a registry, a weak
 * binding to one list, event hooks that answer 0, access to the settings and walks over the list's
 * objects. A new service is unbound until of_set_requestor gives it a list, and the settings names
 * and the walks ask that list. The binding is a QPointer, so it turns null by itself when the list
 * is destroyed and does not own it.
 */
#include "lists/unv_dw_base_srv.h"

#include <QHash>
#include <QWidget>
#include <utility>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "core/unv_stringf.h"
#include "lists/list_services.h"
#include "runtime/class_name.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/window_state.h"

namespace tarnvik {

namespace {

// The factories by lower-case class name: the program's table, then whatever
// register_service adds or replaces.
QHash<QString, unv_dw_base_srv::factory>& registry() {
    // Built on the first call, so a register_service call made by another file's static
    // initialiser finds the table filled and can replace an entry for good.
    static QHash<QString, unv_dw_base_srv::factory> factories = [] {
        QHash<QString, unv_dw_base_srv::factory> table;
        for (auto& [name, make] : list_service_factories())
            table.insert(name.toLower(), std::move(make));
        return table;
    }();
    return factories;
}

}  // namespace

unv_dw_base_srv::unv_dw_base_srv() : inv_stringf(std::make_unique<unv_stringf>()) {}

// Defined here because unique_ptr needs the complete unv_stringf to delete it, and the header only
// declares that class.
unv_dw_base_srv::~unv_dw_base_srv() = default;

// ---- event hooks: nothing here ----

int32_t unv_dw_base_srv::itemfocuschanged(int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::rowfocuschanged(int32_t) {
    return 0;
}
int32_t unv_dw_base_srv::rowfocuschanging(int32_t, int32_t) {
    return 0;
}
int32_t unv_dw_base_srv::timer() {
    return 0;
}
int32_t unv_dw_base_srv::clicked(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::rbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::buttonclicked(int32_t, int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::dwnmousemove(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::lbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t unv_dw_base_srv::lbuttondown(uint32_t, int, int) {
    return 0;
}
int32_t unv_dw_base_srv::mousemove(uint32_t, int, int) {
    return 0;
}
void unv_dw_base_srv::sort_changed() {}

// ---- settings ----

QString unv_dw_base_srv::of_profilestring(const QString& as_section, const QString& as_key,
                                          const QString& as_default) {
    const nvo_app* app = gnv_app();
    return app != nullptr ? app->uf_profilestring(as_section, as_key, as_default) : as_default;
}

int16_t unv_dw_base_srv::of_setprofilestring(const QString& as_section, const QString& as_key,
                                             const QString& as_value) {
    nvo_app* app = gnv_app();
    return app != nullptr ? app->uf_setprofilestring(as_section, as_key, as_value) : int16_t(-1);
}

int16_t unv_dw_base_srv::of_get_profilenames(QString& as_section, QString& as_entry) {
    if (idw_requestor.isNull())
        return -1;
    // A list without a window has no section to keep its settings in.
    const QWidget* window = parent_window(idw_requestor);
    if (window == nullptr)
        return -1;
    // Both outputs are set only after both tests have passed. unv_dw_grid_srv builds its INI entry
    // from these names, so returning others would leave the widths stored so far unfound.
    as_section = tarnvik::class_name(window);
    as_entry = tarnvik::class_name(idw_requestor.data());
    return 1;
}

// ---- enumeration of the list's objects ----

int32_t unv_dw_base_srv::of_get_objects(QStringList& as_objlist, const QString& as_objtype,
                                        const QString& as_band, bool ab_visibleonly) {
    if (idw_requestor.isNull())
        return 0;
    const QString objects = idw_requestor->Describe(QStringLiteral("Datawindow.Objects"));
    int32_t count = 0;
    const auto examine = [&](const QString& name) {
        // Two TABs in a row, or one at the end, name no object.
        if (name.isEmpty())
            return;
        const QString type = idw_requestor->Describe(name + QStringLiteral(".type"));
        const QString band = idw_requestor->Describe(name + QStringLiteral(".band"));
        const QString visible = idw_requestor->Describe(name + QStringLiteral(".visible"));
        if ((type == as_objtype || as_objtype == u"*") && (band == as_band || as_band == u"*") &&
            (visible == u"1" || !ab_visibleonly)) {
            ++count;
            // The array only grows: given five old names and two matches, entries 0 and 1 are
            // replaced and the last three stay, so callers must go by the returned count and not
            // by the size.
            while (as_objlist.size() < count)
                as_objlist.append(QString());
            as_objlist[count - 1] = name;
        }
    };
    for (const QString& name : objects.split(u'\t'))
        examine(name);
    return count;
}

int16_t unv_dw_base_srv::of_get_dw_objects_properties(QStringList& as_object,
                                                      const QString& as_objecttype,
                                                      const QString& as_band,
                                                      const QString& as_properties) {
    // A working copy: of_gettoken has to cut each name it returns off this text, or the walk below
    // would never reach its end.
    nullable_string objects = idw_requestor->Describe(QStringLiteral("datawindow.objects"));
    const nullable_string tab = QStringLiteral("\t");
    int16_t count = 0;
    // The walk ends at the first empty name: the end of the text, or two
    // TABs in a row.
    for (QString name = inv_stringf->of_gettoken(objects, tab).value_or(QString()); !name.isEmpty();
         name = inv_stringf->of_gettoken(objects, tab).value_or(QString())) {
        const QString type = idw_requestor->Describe(name + QStringLiteral(".type"));
        const QString band = idw_requestor->Describe(name + QStringLiteral(".band"));
        if ((type == as_objecttype || as_objecttype == u"*") &&
            (band == as_band || as_band == u"*")) {
            ++count;
            while (as_object.size() < count)
                as_object.append(QString());
            as_object[count - 1] = name;
        }
    }
    // The answers follow the name after a line feed, so with a request the entries are no longer
    // bare names. Both uses of as_object[i] on the right read the name before the assignment
    // replaces it.
    if (!as_properties.isEmpty()) {
        for (int i = 0; i < count; ++i)
            as_object[i] =
                as_object[i] + u'\n' + of_get_dw_object_properties(as_object[i], as_properties);
    }
    return count;
}

QString unv_dw_base_srv::of_get_dw_object_properties(const QString& as_object,
                                                     const QString& as_properties) {
    // "x, width" of name_t becomes the request " name_t.x name_t.width".
    const nullable_string properties =
        inv_stringf->uf_replace_all(as_properties, QStringLiteral(" "), QString());
    // The comma put in front lets the first property match the replacement too: "x, width" has
    // become "x,width", then ",x,width", and each comma turns into a blank and "name_t.". With the
    // blanks left in, the name would stand apart from its property, as in "name_t. width".
    const nullable_string request =
        inv_stringf->uf_replace_all(QStringLiteral(",") + properties.value_or(QString()),
                                    QStringLiteral(","), QStringLiteral(" ") + as_object + u'.');
    return idw_requestor->Describe(request.value_or(QString()));
}

// ---- binding ----

int32_t unv_dw_base_srv::of_set_requestor(dw_control* adw_requestor) {
    if (adw_requestor == nullptr)
        return -1;
    idw_requestor = adw_requestor;
    return 1;
}

int16_t unv_dw_base_srv::of_initialize() {
    return 0;
}

int16_t unv_dw_base_srv::of_finalize() {
    return 0;
}

// The qualified call is needed, since this method hides the free function of the same name; lower
// case is the form of the registry's keys.
QString unv_dw_base_srv::class_name() const {
    return tarnvik::class_name(this).toLower();
}

// ---- creation by class name ----

void unv_dw_base_srv::register_service(const QString& name, factory make) {
    registry().insert(name.toLower(), std::move(make));
}

std::unique_ptr<unv_dw_base_srv> unv_dw_base_srv::create_service(const QString& name) {
    // Class names are matched in any letter case, as CREATE USING does.
    const auto found = registry().constFind(name.toLower());
    // An entry registered with an empty function counts as unknown, because calling it would
    // throw.
    if (found == registry().constEnd() || !*found)
        return nullptr;
    return (*found)();
}

}  // namespace tarnvik
