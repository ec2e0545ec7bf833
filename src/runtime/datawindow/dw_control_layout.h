#pragma once

// What the files of the list control share: the definition's objects sorted
// into the bands the control shows, and how a property is read for a row.

#include "dw_control.h"
#include "dw_painter.h"
#include "dw_store.h"

#include <QString>
#include <QStringView>
#include <vector>

namespace tarnvik {

namespace dw_control_detail {

enum class band_kind { header, detail, foreground, background, other };

inline band_kind band_of(const QString& band) {
    if (band.compare(u"detail", Qt::CaseInsensitive) == 0)
        return band_kind::detail;
    if (band.startsWith(u"header", Qt::CaseInsensitive))
        return band_kind::header;
    if (band.compare(u"foreground", Qt::CaseInsensitive) == 0)
        return band_kind::foreground;
    if (band.compare(u"background", Qt::CaseInsensitive) == 0)
        return band_kind::background;
    return band_kind::other;
}

inline bool is_yes(const QString& v) {
    return v.compare(u"yes", Qt::CaseInsensitive) == 0;
}

inline bool has_expression(const QString* raw) {
    return raw && raw->contains(u'\t');
}

// A property of an object for a row, read as the painter reads it.
inline QString prop(dw_store& store, const dw_object& obj, const QString& name,
                    QStringView property, int32_t row) {
    return dw_property(store, obj, name, property, row);
}

inline double number(dw_store& store, const dw_object& obj, const QString& name,
                     QStringView property, int32_t row) {
    return prop(store, obj, name, property, row).toDouble();
}

}  // namespace dw_control_detail

// One object of the definition as the control paints it. The pointer into
// the definition is valid for one paint or one hit test.
struct dw_control::item {
    const dw_object* obj = nullptr;
    QString name;
    QString kind;
    int column = -1;  // 0-based table column of a column object
};

struct dw_control::layout {
    std::vector<item> header, detail, foreground, background;
    bool grid = false;
};

}  // namespace tarnvik
