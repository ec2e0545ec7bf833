#include "m_frame.h"

#include <QDir>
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
// the job goes to a PDF file the user names, which it replaces only once
// written whole. A job that cannot be opened or finished is reported with
// the file or printer it was meant for, and the system's reason where there
// is one, so that a failure does not pass for a printout.
void print_active_sheet(w_lib_frame* frame) {
    if (frame == nullptr)
        return;
    // Held weakly: the sheet may go while the file dialog is open.
    const QPointer<QWidget> sheet = frame->get_active_sheet();
    if (sheet == nullptr)
        return;
    QStatusBar* status = frame->statusBar();
    status->showMessage(QStringLiteral("Printing active sheet..."));

    // The printer stays as set up: a PDF file is for this job only.
    QPrinter& printer = frame_printer();
    QString file;
    if (!printer_available()) {
        QString name;
        if (get_file_save_name(QStringLiteral("Print to PDF"), file, name, QStringLiteral("pdf"),
                               QStringLiteral("PDF Files (*.pdf),*.pdf")) != 1 ||
            file.isEmpty() || !confirm_replace(QStringLiteral("Print to PDF"), file) ||
            sheet == nullptr) {
            status->clearMessage();
            return;
        }
    } else if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A printer set up to print into a PDF file: the file is written as
        // one without a printer is, whole or not at all, and with the letters
        // of every script.
        file = printer.outputFileName();
    }
    QString reason;
    const bool printed = file.isEmpty()
                             ? print_window(*sheet, printer, print_x, print_y)
                             : print_window_to_pdf(*sheet, printer, file, print_x, print_y, reason);
    status->clearMessage();
    if (printed)
        return;
    QString text =
        QStringLiteral("The active sheet could not be printed to %1.")
            .arg(file.isEmpty() ? print_target(printer) : QDir::toNativeSeparators(file));
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    message_box(QStringLiteral("Print"), text, msg_icon::stop_sign);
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
