#pragma once

#include <QWidget>
#include <cstdint>

#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

// The value list of the column values window: a plain list control (no
// services, no header sorting, no remembered widths) that starts with the
// definition "dw_columnvalues".
class udw_columnvalues : public dw_control {
    Q_OBJECT
public:
    explicit udw_columnvalues(QWidget* parent = nullptr);

    // Removes every row. 1. (The window fills the list through its own
    // of_populate; this one is not used.)
    int16_t of_populate(dw_control& adw_source, const QString& as_column);
};

}  // namespace tarnvik
