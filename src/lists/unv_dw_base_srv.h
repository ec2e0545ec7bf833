#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "runtime/datawindow/dwobject.h"

namespace tarnvik {

class dw_control;
class unv_stringf;

// The base of every list service: the binding to the list it serves
// (idw_requestor), the event hooks the list forwards to it, the INI names of
// that list and the enumeration of the list definition's objects.
//
// Services are created by class name (create_service); each derived class
// registers its factory under its class name. The hooks do nothing here; a
// service overrides those it handles. Results: ok/success 1, nop 0,
// failure -1.
class unv_dw_base_srv : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t ok = 1;
    static constexpr int32_t nop = 0;
    static constexpr int32_t success = 1;
    static constexpr int32_t failure = -1;

    unv_dw_base_srv();
    ~unv_dw_base_srv() override;

    // ---- event hooks (forwarded by the list, newest service first) ----
    virtual int32_t itemfocuschanged(int32_t row, const dwobject& dwo);
    virtual int32_t rowfocuschanged(int32_t currentrow);
    virtual int32_t rowfocuschanging(int32_t currentrow, int32_t newrow);
    virtual int32_t timer();
    // A result of 1 claims the click: the services attached before this one
    // do not get it.
    virtual int32_t clicked(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t buttonclicked(int32_t row, int32_t actionreturncode, const dwobject& dwo);
    virtual int32_t dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t lbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t lbuttondown(uint32_t flags, int xpos, int ypos);
    virtual int32_t mousemove(uint32_t flags, int xpos, int ypos);
    // The list's sort criteria were set outside the service (the list's sort
    // dialog): a service that shows the sort order redraws it. Nothing here.
    virtual void sort_changed();

    // ---- functions ----

    // The program's INI value of `as_key` in `as_section`, or `as_default`.
    virtual QString of_profilestring(const QString& as_section, const QString& as_key,
                                     const QString& as_default);
    // 1 written, -1 failed.
    virtual int16_t of_setprofilestring(const QString& as_section, const QString& as_key,
                                        const QString& as_value);
    // Section = class name of the list's window, entry = the list's name.
    // -1 (outputs untouched) when not bound.
    virtual int16_t of_get_profilenames(QString& as_section, QString& as_entry);
    // Names of the objects of type `as_objecttype` in band `as_band` ("*"
    // matches any), written from element 1 (index 0) on; the array is not
    // cleared. The count.
    virtual int16_t of_get_dw_objects_properties(QStringList& as_object,
                                                 const QString& as_objecttype,
                                                 const QString& as_band,
                                                 const QString& as_properties);
    // The list's answer for several comma-separated properties of one object.
    virtual QString of_get_dw_object_properties(const QString& as_object,
                                                const QString& as_properties);
    // As of_get_dw_objects_properties without properties, with a visibility
    // filter; 0 (array untouched) when not bound.
    virtual int32_t of_get_objects(QStringList& as_objlist, const QString& as_objtype,
                                   const QString& as_band, bool ab_visibleonly);
    // Binds the service to `adw_requestor`: 1, or -1 (binding unchanged) for
    // a null list.
    virtual int32_t of_set_requestor(dw_control* adw_requestor);
    virtual int16_t of_initialize();
    virtual int16_t of_finalize();

    // The service's class name, as the run time's ClassName gives it.
    QString class_name() const;

    // ---- creation by class name ----
    using factory = std::function<std::unique_ptr<unv_dw_base_srv>()>;
    // Registers `make` under `name` (lower case), replacing an earlier one.
    static void register_service(const QString& name, factory make);
    // A new service of class `name`, or null when no class of that name is
    // registered.
    static std::unique_ptr<unv_dw_base_srv> create_service(const QString& name);

protected:
    std::unique_ptr<unv_stringf> inv_stringf;
    QPointer<dw_control> idw_requestor;
};

}  // namespace tarnvik
