#include "library_messages.h"

#include <QFileInfo>

#include "core/library_damage.h"
#include "core/unv_library.h"
#include "runtime/dialogs.h"

namespace tarnvik {

QString unreadable_file_text(const QString& as_filename) {
    const QFileInfo info(as_filename);
    if (!info.exists())
        return as_filename + QStringLiteral("\r\ndoes not exist.");
    if (!info.isReadable())
        return as_filename + QStringLiteral("\r\ncannot be read.");
    return {};
}

QString no_library_text(const QString& as_filename) {
    if (const QString why = unreadable_file_text(as_filename); !why.isEmpty())
        return why;
    return as_filename + QStringLiteral("\r\nholds no PowerBuilder library.");
}

QString damaged_library_text(const QString& as_filename, const library_damage& damage) {
    if (damage.sound())
        return {};
    return as_filename + QStringLiteral("\r\n") + damage_message(damage);
}

QString changed_library_text(const QString& as_filename) {
    return as_filename +
           QStringLiteral("\r\nhas changed since it was listed.\r\nReload (F5) reads it again.");
}

void report_library_load(const unv_library& library, int16_t rc) {
    const QString title = QStringLiteral("Library");
    const QString filename = library.uf_get_filename();
    if (rc != 1) {
        QString text = no_library_text(filename);
        if (!library.damage().sound())
            text += QStringLiteral("\r\n") + damage_message(library.damage());
        message_box(title, text, msg_icon::stop_sign);
        return;
    }
    if (const QString damaged = damaged_library_text(filename, library.damage());
        !damaged.isEmpty())
        message_box(title, damaged, msg_icon::exclamation);
}

}  // namespace tarnvik
