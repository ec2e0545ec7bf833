#pragma once

#include <QDialog>

#include "app/dw_kastel_settings.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnvik {

// "General Options": the export tool's location and the folder for its result
// files and for "Extract and Run...", both kept in section "DW_Kastel" of the
// INI file. OK checks both values first and writes only what passed: a
// location that names no file is not stored (the dialog still closes), and a
// temporary folder that does not exist keeps the dialog open with nothing
// written. A write that fails is shown with the INI file's path, and the
// dialog stays open, so the user never takes the settings for saved.
class w_lib_app_preferences : public QDialog {
    Q_OBJECT
public:
    explicit w_lib_app_preferences(QWidget* parent = nullptr);

    const QString ics_dw_kastel_section = dw_kastel_settings::section;
    const QString ics_dw_kastel_location = dw_kastel_settings::location;
    const QString ics_dw_kastel_tempdir = dw_kastel_settings::tempdir;

    QLabel* st_4;
    QLabel* st_3;
    QPushButton* cb_4;
    QLineEdit* sle_temp;
    QLabel* st_2;
    QPushButton* cb_3;
    QPushButton* cb_2;
    QLineEdit* sle_dw_kastel;
    QLabel* st_1;
    QPushButton* cb_1;

private:
    void browse_tool();  // cb_1
    void ok();           // cb_2
    void browse_temp();  // cb_4
};

}  // namespace tarnvik
