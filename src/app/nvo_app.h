#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace tarnvik {

class unv_dw_kastel_ifc;

// The settings service (global gnv_app): where the program lives, the INI file
// "tarnvik.ini" and the only way into it, the temporary folder, and the owner
// of the export tool interface.
//
// The INI file lies beside the executable when that folder and the file (if
// there is one) can be written, else in the user's config folder; the
// environment variable TARNVIK_INI names another file (tests use it). The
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
    // write failed.
    int16_t uf_setprofilestring(const QString& as_section, const QString& as_key,
                                const QString& as_value);
    // The stored value as a number: `ai_default` when nothing is stored, 0 when
    // the stored text is no number.
    int16_t uf_profileint(const QString& as_section, const QString& as_key,
                          int16_t ai_default) const;
    int16_t uf_setprofileint(const QString& as_section, const QString& as_key, int16_t ai_value);
    // The temporary folder, ending in "/"; the system's, remembered while it
    // exists. Other users share it: a caller writes into a folder of its own
    // made below it (QTemporaryDir: mode 0700, unique name), never into it.
    QString uf_get_tarnvik_tempdir();

    // Where the INI file lives for an executable in `app_dir`.
    static QString locate_inifile(const QString& app_dir);

    std::unique_ptr<unv_dw_kastel_ifc> inv_dw_kastel_ifc;
    uint32_t iul_handle = 0;
    QString is_path;
    QString is_filename = QStringLiteral("tarnvik.exe");
    QString is_inifile = QStringLiteral("tarnvik.ini");
    QString is_tempdir;
    bool ib_isexe = false;
};

}  // namespace tarnvik
