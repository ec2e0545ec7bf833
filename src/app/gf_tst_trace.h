#pragma once

#include <QString>

class QObject;

namespace tarnvik {

// The trace hook the print service calls while it looks for a printer. It
// records nothing.
inline void gf_tst_trace(const QObject* /*apo_object*/, const QString& /*as_action*/,
                         const QString& /*as_bemerkung*/) {}

}  // namespace tarnvik
