#pragma once

#include <QFont>
#include <QString>

namespace tarnvik {

// A font as the run time's controls name it: a face, a size in points and a
// weight (700 and above bold). Faces the desktop lacks (Arial, MS Sans Serif)
// fall back to its sans-serif face.
QFont window_font(const QString& face, int points, int weight = 400);

}  // namespace tarnvik
