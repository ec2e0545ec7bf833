#pragma once

#include <QString>

namespace tarnvik::dw_kastel_settings {

// Where the INI file keeps the settings of the DataWindow export tool: its
// section, the key of the tool's location, and the key of the folder for its
// result files, which Export and Run writes into as well. The tool's
// interface, the preferences dialog and Export and Run all read them here.
inline const QString section = QStringLiteral("DW_Kastel");
inline const QString location = QStringLiteral("Location");
inline const QString tempdir = QStringLiteral("TempDir");

}  // namespace tarnvik::dw_kastel_settings
