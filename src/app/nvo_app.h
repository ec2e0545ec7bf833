#pragma once

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace tarnvik {

class unv_dw_kastel_ifc;

// The settings service (global gnv_app): where the program lives, the INI file
// "tarnvik.ini" and the only way into it, the temporary folder, and the owner
// of the export tool interface.
//
// The INI file lies beside the executable; the environment variable
// TARNVIK_INI names another file in its place (tests use it). That file is
// read whatever its mode. When it cannot be written (a read-only file, or a
// folder in which it cannot be replaced), changes go to the file of the same
// name in the user's config folder, which is read first, the file beside the
// executable giving what was never changed: nothing set there is lost, and
// nothing is copied that would hide a later change to it. When it cannot be
// read, the config folder's file is read and written alone; when there is
// none beside the executable and that folder cannot be written (an installed
// program), the config folder's file is used without a word. The other cases
// are said once a run (uf_take_ini_notice), naming both files; so is a config
// folder's file that cannot be read or written either (a folder in its
// place among them), where no change can be kept.
// A save that fails later is told once a run, with the system's reason. The
// program always runs from its own executable, which is never a PowerBuilder
// executable: `is_path` is its folder and `ib_isexe` stays false.
class nvo_app {
public:
    nvo_app();
    ~nvo_app();
    nvo_app(const nvo_app&) = delete;
    nvo_app& operator=(const nvo_app&) = delete;

    // The export tool's settings changed: it reads them again.
    void ue_ini_changed();
    // Finds the executable and fixes the INI file's path. Run by the constructor.
    void uf_load_app_path();

    // The value stored in the INI file, or `as_default` when the file, the
    // section or the key is missing.
    QString uf_profilestring(const QString& as_section, const QString& as_key,
                             const QString& as_default) const;
    // Writes a value, creating the file when it is missing: 1, or -1 when the
    // write failed. A value the settings hold already is not written (beside
    // a file that cannot be written, one it holds is not copied to the file
    // that keeps the changes). The first failure of a run is told to the user, naming
    // the file and the system's reason; later ones are not, nor any after a
    // start that said changes cannot be kept.
    int16_t uf_setprofilestring(const QString& as_section, const QString& as_key,
                                const QString& as_value);
    // The same for a caller that tells the user itself: nothing is shown,
    // and `as_reason` receives why the write failed (empty after a success).
    int16_t uf_setprofilestring(const QString& as_section, const QString& as_key,
                                const QString& as_value, QString& as_reason);
    // Tells the user that a settings file `as_file` could not be saved, and
    // why: the first time in a run for that file, and never for a file that
    // the start said cannot keep changes.
    void uf_tell_save_failure(const QString& as_file, const QString& as_reason);
    // A caller told the user itself that `as_file` could not be saved: later
    // failures of that file in this run are not told again.
    void uf_save_failure_told(const QString& as_file) { told_files_.insert(as_file); }
    // The stored value as a number: `ai_default` when nothing is stored, 0 when
    // the stored text is no number.
    int16_t uf_profileint(const QString& as_section, const QString& as_key,
                          int16_t ai_default) const;
    int16_t uf_setprofileint(const QString& as_section, const QString& as_key, int16_t ai_value);
    // The temporary folder, ending in "/"; the system's, remembered while it
    // exists. Other users share it: a caller writes into a folder of its own
    // made below it (QTemporaryDir: mode 0700, unique name), never into it.
    QString uf_get_tarnvik_tempdir();

    // Where the settings are read and kept for an executable in `app_dir`.
    struct ini_place {
        QString file;      // read first, and written with every change
        QString fallback;  // read for what `file` does not hold; empty for none
        QString notice;    // what the user is told of it; empty for nothing
        bool kept = true;  // false: `file` cannot be written either, changes are lost
    };
    static ini_place place_inifile(const QString& app_dir);
    // The file changes are written to for an executable in `app_dir`.
    static QString locate_inifile(const QString& app_dir);
    // The file read for what is_inifile does not hold: the one beside the
    // executable when it cannot be written, else empty.
    const QString& inifile_fallback() const { return ini_fallback_; }
    // What the user is to be told of the INI file's place, the first time
    // asked in a run; empty after that, and when there is nothing to tell.
    QString uf_take_ini_notice();

    // Whether the process may read (R_OK) or write (W_OK) a file or folder:
    // 0, or the errno that says why not.
    using access_check = std::function<int(const QString& path, int mode)>;
    // Installs the check the INI file's place is found with; an empty one
    // restores the system's access(2). Root passes every permission check,
    // so tests play a read-only or unreadable file through it.
    static void set_access_check(access_check check);

    std::unique_ptr<unv_dw_kastel_ifc> inv_dw_kastel_ifc;
    uint32_t iul_handle = 0;
    QString is_path;
    QString is_filename = QStringLiteral("tarnvik.exe");
    QString is_inifile = QStringLiteral("tarnvik.ini");
    QString is_tempdir;
    bool ib_isexe = false;

private:
    QString ini_fallback_;
    QString ini_notice_;
    QSet<QString> told_files_;  // settings files whose failed save was told
};

}  // namespace tarnvik
