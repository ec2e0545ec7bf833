#pragma once

#include "dw_value.h"

#include <QString>

namespace tarnvik {

// A value shown through a display format of the definition: "[general]" (any
// letter case, blanks around it ignored), "[shortdate]", "[longdate]",
// "[time]", "[shortdate] [time]", date pictures ("dd.mm.yyyy hh:mm:ss"),
// number pictures ("###", "#,##0.00", "0.0%"); the empty format is
// "[general]". Null shows as the empty text.
QString dw_format_value(const dw_value& value, const QString& format);

}  // namespace tarnvik
