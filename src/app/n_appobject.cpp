/*
 * Gives the editor its special folders, window display, text-file encoding and stored settings.
 * Folder names are mapped to Qt's standard locations, and an encoding is judged from the first
 * bytes of a file alone. Settings go through the registry functions under one fixed key, which
 * key_of extends by a subkey; the shorter of_getreg and of_setreg pass an empty subkey to the
 * longer ones.
 */
#include "n_appobject.h"

#include <QFile>
#include <QStandardPaths>
#include <QWidget>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "base/registry.h"
#include "base/regular_file.h"
#include "base/temp_files.h"

namespace tarnvik {

namespace {

// The subkey "Find" gives the editor key followed by "\Find"; an empty one gives the editor key
// itself, without a trailing backslash.
QString key_of(const QString& subkey) {
    QString key = QString::fromLatin1(n_appobject::editor_key);
    if (!subkey.isEmpty())
        key += QLatin1Char('\\') + subkey;
    return key;
}

}  // namespace

QString n_appobject::of_getfolderpath(const QString& as_folder) const {
    const QString name = as_folder.toUpper();
    const auto location = [](QStandardPaths::StandardLocation where) {
        return QStandardPaths::writableLocation(where);
    };
    if (name == QStringLiteral("DESKTOP"))
        return location(QStandardPaths::DesktopLocation);
    if (name == QStringLiteral("PROGRAMS"))
        return location(QStandardPaths::ApplicationsLocation);
    if (name == QStringLiteral("PERSONAL"))
        return location(QStandardPaths::DocumentsLocation);
    if (name == QStringLiteral("STARTUP"))
        return location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    if (name == QStringLiteral("BITBUCKET"))
        return location(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (name == QStringLiteral("APPDATA"))
        return location(QStandardPaths::GenericDataLocation);
    // "FAVORITES" and "RECENT" name no folder on Linux.
    return {};
}

QString n_appobject::of_gettemppath() const {
    return temp_path();
}

void n_appobject::of_showwindow(QWidget* aw_window, std::optional<window_state> ae_state) const {
    if (aw_window == nullptr)
        return;
    if (!ae_state)
        aw_window->hide();
    else
        set_window_state(aw_window, *ae_state);
    aw_window->setFocus();
}

// No mark is the beginning of another, so the order of the tests does not matter. Input too short
// to hold a mark counts as ANSI.
text_encoding n_appobject::encoding_of(const QByteArray& first_bytes) {
    if (first_bytes.startsWith("\xff\xfe"))
        return text_encoding::utf16le;
    if (first_bytes.startsWith("\xfe\xff"))
        return text_encoding::utf16be;
    if (first_bytes.startsWith("\xef\xbb\xbf"))
        return text_encoding::utf8;
    return text_encoding::ansi;
}

text_encoding n_appobject::of_getencoding(const QString& as_filename) const {
    QFile file(as_filename);
    if (!open_regular_file(file))
        return text_encoding::ansi;
    // Three bytes are enough for the longest mark, that of UTF-8. An empty file yields no bytes
    // and so ANSI.
    return encoding_of(file.read(3));
}

QString n_appobject::of_getreg(const QString& as_subkey, const QString& as_valuename,
                               const QString& as_default) const {
    // The value starts empty and the call's result is not looked at, so a missing value and one
    // stored as empty both give the default.
    QString value;
    registry_get(key_of(as_subkey), as_valuename, value);
    return value.isEmpty() ? as_default : value;
}

QString n_appobject::of_getreg(const QString& as_valuename, const QString& as_default) const {
    return of_getreg(QString(), as_valuename, as_default);
}

void n_appobject::of_setreg(const QString& as_subkey, const QString& as_valuename,
                            const QString& as_value) const {
    QString file;
    QString reason;
    // A failed write is reported to the user only if a file was named and the application object
    // exists; gnv_app() is nullptr before the open event and after the close event.
    if (registry_set(key_of(as_subkey), as_valuename, as_value, &file, &reason) != 1 &&
        !file.isEmpty() && gnv_app() != nullptr)
        gnv_app()->uf_tell_save_failure(file, reason);
}

void n_appobject::of_setreg(const QString& as_valuename, const QString& as_value) const {
    of_setreg(QString(), as_valuename, as_value);
}

}  // namespace tarnvik
