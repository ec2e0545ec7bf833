/*
 * Builds a font whose style hint steers the substitution when the face is missing.
 */
#include "window_font.h"

namespace tarnvik {

QFont window_font(const QString& face, int points, int weight) {
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(points);
    // 699 gives Normal, 700 Bold.
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace tarnvik
