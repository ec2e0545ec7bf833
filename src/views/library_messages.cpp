#include "library_messages.h"

#include <QFileInfo>

#include "core/library_damage.h"

namespace tarnvik {

QString no_library_text(const QString& as_filename) {
    const QFileInfo info(as_filename);
    if (!info.exists())
        return as_filename + QStringLiteral("\r\ndoes not exist.");
    if (!info.isReadable())
        return as_filename + QStringLiteral("\r\ncannot be read.");
    return as_filename + QStringLiteral("\r\nholds no PowerBuilder library.");
}

QString damaged_library_text(const QString& as_filename, const library_damage& damage) {
    if (damage.sound())
        return {};
    return as_filename + QStringLiteral("\r\n") + damage_message(damage);
}

}  // namespace tarnvik
