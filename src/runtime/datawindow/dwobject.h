#pragma once

#include "dw_store.h"

#include <QPointer>
#include <QString>

namespace tarnvik {

// A live handle to one object of a list definition, as the list's events
// pass it: every property is read through Describe and written through
// Modify of the store, so a change has the effect of Modify and a read sees
// the definition as it is now. The background of the list (no object under
// the pointer) is the handle named "datawindow" of type "datawindow". A
// default-constructed handle refers to nothing.
class dwobject {
public:
    dwobject() = default;
    dwobject(dw_store* store, QString name);

    // Whether the handle refers to an object the list still has (or to the
    // list's background).
    bool is_valid() const;
    bool is_datawindow() const;
    QString name() const { return name_; }
    // "column", "text", "compute", "rectangle", "button", "datawindow" ...
    QString type() const;
    QString band() const;
    // Describe of name.property: the value, "default<TAB>expression" for an
    // expression, "!" for an unknown property or a handle to nothing.
    QString get(const QString& property) const;
    // Modify of name.property to `value` (quoted for the request): "" when
    // done, else the error text.
    QString set(const QString& property, const QString& value) const;
    dw_store* store() const { return store_; }

    friend bool operator==(const dwobject& a, const dwobject& b) {
        return a.store_ == b.store_ && a.name_.compare(b.name_, Qt::CaseInsensitive) == 0;
    }

private:
    QPointer<dw_store> store_;
    QString name_;
};

}  // namespace tarnvik
