#include "m_frame.h"

#include <QPointer>
#include <QPrinter>
#include <QStatusBar>

#include "app/w_lib_frame.h"
#include "menus/frame_printer.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

// Where the sheet's top left corner goes, in thousandths of an inch.
constexpr int32_t print_x = 1;
constexpr int32_t print_y = 1;

// Prints the active sheet's picture on the shared printer. Without a printer
// the job goes to a PDF file the user names; a job that cannot be opened or
// finished is reported with the file or printer it was meant for, so that a
// failure does not pass for a printout.
void print_active_sheet(w_lib_frame* frame) {
    if (frame == nullptr)
        return;
    // Held weakly: the sheet may go while the file dialog is open.
    const QPointer<QWidget> sheet = frame->get_active_sheet();
    if (sheet == nullptr)
        return;
    QStatusBar* status = frame->statusBar();
    status->showMessage(QStringLiteral("Printing active sheet..."));

    QPrinter& printer = frame_printer();
    const QString setup_file = printer.outputFileName();
    const QPrinter::OutputFormat setup_format = printer.outputFormat();
    const bool to_pdf = !printer_available();
    // A PDF file is for this job only: the printer stays as set up.
    const auto finish = [&] {
        if (to_pdf) {
            printer.setOutputFileName(setup_file);
            printer.setOutputFormat(setup_format);
        }
        status->clearMessage();
    };
    if (to_pdf) {
        QString path;
        QString file;
        if (get_file_save_name(QStringLiteral("Print to PDF"), path, file, QStringLiteral("pdf"),
                               QStringLiteral("PDF Files (*.pdf),*.pdf")) != 1 ||
            !confirm_replace(QStringLiteral("Print to PDF"), path) || sheet == nullptr) {
            finish();
            return;
        }
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
    }
    const bool printed = print_window(*sheet, printer, print_x, print_y);
    const QString target = print_target(printer);
    finish();
    if (!printed)
        message_box(QStringLiteral("Print"),
                    QStringLiteral("The active sheet could not be printed to %1.").arg(target),
                    msg_icon::stop_sign);
}

}  // namespace

// File/Print prints the active sheet; File/Print Setup configures the printer
// it prints on, with or without a sheet open.
void m_frame::connect_print_items() {
    connect(item(QStringLiteral("m_print")), &menu_item::clicked, this,
            [this] { print_active_sheet(parent_window()); });
    connect(item(QStringLiteral("m_printersetup")), &menu_item::clicked, this,
            [] { print_setup(frame_printer()); });
}

}  // namespace tarnvik
