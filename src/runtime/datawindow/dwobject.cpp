/*
 * Turns property reads and writes on a named object into text requests to the store, looking the
 * object up by name on every call instead of keeping a pointer into the definition.
 */
#include "dwobject.h"

#include "dw_store.h"
#include "dw_syntax.h"

namespace tarnvik {

dwobject::dwobject(dw_store* store, QString name) : store_(store), name_(std::move(name)) {}

bool dwobject::is_datawindow() const {
    return name_.compare(u"datawindow", Qt::CaseInsensitive) == 0;
}

bool dwobject::is_valid() const {
    // The QPointer becomes null when the store is destroyed, so a handle may outlive it.
    if (!store_ || name_.isEmpty())
        return false;
    return is_datawindow() || store_->definition().object(name_) != nullptr;
}

QString dwobject::type() const {
    if (is_datawindow())
        return QStringLiteral("datawindow");
    return get(QStringLiteral("type"));
}

QString dwobject::band() const {
    return get(QStringLiteral("band"));
}

QString dwobject::get(const QString& property) const {
    if (!is_valid())
        return QStringLiteral("!");
    // Answered from the handle, in the spelling it was built with.
    if (is_datawindow() && property.compare(u"name", Qt::CaseInsensitive) == 0)
        return name_;
    return store_->Describe(name_ + u'.' + property);
}

QString dwobject::set(const QString& property, const QString& value) const {
    if (!is_valid())
        return QStringLiteral("The object \"%1\" does not exist").arg(name_);
    // Only the value is quoted; the property enters the request as given.
    return store_->Modify(name_ + u'.' + property + u'=' + dw_syntax::quote(value));
}

}  // namespace tarnvik
