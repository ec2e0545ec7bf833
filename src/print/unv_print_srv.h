#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "runtime/datawindow/dw_report.h"

namespace tarnvik {

// The print service: finds the system's default printer and prints a report
// on it. It keeps no state between calls; each user makes its own.
//
// Linux may have no printer at all. Then a report is printed into a PDF file:
// its print file when it names one, else a file the user chooses in a save
// dialog (proposed from the report's document name), with a question before
// an existing file is replaced.
class unv_print_srv : public QObject {
    Q_OBJECT
public:
    // The outcome of a job: 1 printed, 0 cancelled (by the user, in the file
    // dialog or while pages were painted), -1 failed.
    struct print_result {
        int32_t rc = -1;
        QString target;  // the printer or file the job was meant for
        QString reason;  // why it failed, when known
    };

    explicit unv_print_srv(QObject* parent = nullptr);

    // 1 with the default printer's name in `as_defaultprinter`; -1 when there
    // is none, the name unchanged. Asks the system anew every time; shows
    // nothing whatever `ab_warningdialog` says.
    int16_t uf_get_defaultprinter(QString& as_defaultprinter, bool ab_warningdialog = true);
    // Whether there is a default printer.
    bool uf_exists_defaultprinter();

    // Prints the chosen pages of `report` as its print properties say, on a
    // printer of its own for this job (the one "datawindow.printer" names,
    // else the default printer), or into a PDF file when there is no
    // printer. `progress` is told after each page and may cancel. Pages
    // chosen that name no page of the report are refused before any file is
    // asked for. An existing print file is replaced only after the user
    // agreed, here or, for `replace_agreed`, before the job.
    print_result uf_print(dw_report& report, const dw_report::page_progress& progress = {},
                          const QString& replace_agreed = {});

    // Tests: the default printer is `name` (empty: there is none) instead of
    // the system's, until called with nullopt. No test prints on a printer.
    static void set_default_printer_for_test(std::optional<QString> name);

private:
    // The PDF file to print into when there is no printer: the print file,
    // else the user's choice. Empty when the user cancelled.
    QString pdf_target(dw_report& report);
};

}  // namespace tarnvik
