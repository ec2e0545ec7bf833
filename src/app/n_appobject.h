#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <optional>

#include "runtime/window_state.h"

class QWidget;

namespace tarnvik {

class u_scilexer;

// The encodings a text file can be read in.
enum class text_encoding { ansi, utf8, utf16le, utf16be };

// The editor's support object (global gn_app): the find state that all editor
// sheets and the Find and Replace dialogs share, the encoding of a text file
// from its byte-order mark, and the editor's values in the registry under
// "HKEY_CURRENT_USER\Software\Fendro\Quellpad".
class n_appobject {
public:
    // The path of a special folder by name ("DESKTOP", "PERSONAL", ...; any
    // letter case); "" for a name it does not know or a folder Linux lacks.
    QString of_getfolderpath(const QString& as_folder) const;
    // The temporary folder, ending in "/".
    QString of_gettemppath() const;
    // Shows the window in the state and gives it the focus; a null state hides it.
    void of_showwindow(QWidget* aw_window, std::optional<window_state> ae_state) const;
    // The encoding that the file's byte-order mark names; ANSI without one and
    // for a file that cannot be read.
    text_encoding of_getencoding(const QString& as_filename) const;
    // The same for the first bytes of a file.
    static text_encoding encoding_of(const QByteArray& first_bytes);

    // The registry value, or `as_default` when it is missing or empty.
    QString of_getreg(const QString& as_subkey, const QString& as_valuename,
                      const QString& as_default) const;
    QString of_getreg(const QString& as_valuename, const QString& as_default) const;
    void of_setreg(const QString& as_subkey, const QString& as_valuename,
                   const QString& as_value) const;
    void of_setreg(const QString& as_valuename, const QString& as_value) const;

    static constexpr const char* editor_key = "HKEY_CURRENT_USER\\Software\\Fendro\\Quellpad";

    QString is_findstr;
    bool ib_case = false;
    bool ib_whole = false;
    bool ib_wordstart = false;
    bool ib_backwards = false;
    // The editor control that the Find and Replace dialogs act on.
    QPointer<u_scilexer> iuo_editor;
};

}  // namespace tarnvik
