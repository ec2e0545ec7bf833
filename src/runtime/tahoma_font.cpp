#include "tahoma_font.h"

#include <QString>

namespace tarnvik {

QFont tahoma_font(int weight) {
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace tarnvik
