#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "app/dw_kastel_settings.h"
#include "app/n_runandwait.h"

namespace tarnvik {

class nvo_app;

// Gets the source of a DataWindow stored in a library from the external
// export tool DW_Kastel: runs the tool ("Location" in section "DW_Kastel" of
// the INI file) with the arguments
//     -i <library> -dw <datawindow> -o <output folder>/ -f Export
// and reads the result file <output folder>/<datawindow>.srd back whole. The
// output folder is "TempDir" of the same section; without it, a folder of the
// program's own made for the one run below the temporary folder (mode 0700,
// unique name) and removed afterwards, since other users share the
// temporary folder itself.
class unv_dw_kastel_ifc {
public:
    // Runs the tool for `as_datawindow` of `as_library` and puts the result
    // file's text into `as_dwsyntax`. 1 when a source came back; -1 after a
    // message when a setting is wrong (nothing is run then), when the name
    // cannot name a file, when no work folder can be made or an old result
    // file cannot be removed (nothing is run then either), when a signal
    // ended the tool (what it wrote is not taken), or when no source came
    // back; -1 without a message when the user cancelled the tool. A
    // result file or work folder that cannot be removed afterwards is
    // reported.
    int16_t of_get_dw_source(const QString& as_library, const QString& as_datawindow,
                             QString& as_dwsyntax);
    // Reads "Location" and "TempDir" again.
    void ue_load_cfg();
    void of_set_app_mgr(nvo_app* anv_app) { inv_app = anv_app; }
    // Has no effect: the tool's location comes from the INI file alone.
    void of_set_exe_config(const QString& /*as_directory*/, const QString& /*as_filename*/) {}

    // The text of a result file: in the encoding its byte-order mark names,
    // else Windows-1252.
    static QString decode_result(const QByteArray& bytes);

    const QString ics_dw_kastel_section = dw_kastel_settings::section;
    const QString ics_dw_kastel_location = dw_kastel_settings::location;
    const QString ics_dw_kastel_tempdir = dw_kastel_settings::tempdir;

    n_runandwait inv_runandwait;
    QString is_filename;
    QString is_temp;
    nvo_app* inv_app = nullptr;

private:
    // Whether is_temp is the user's "TempDir" rather than the temporary folder.
    bool temp_dir_set_ = false;
};

}  // namespace tarnvik
