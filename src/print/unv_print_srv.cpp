#include "unv_print_srv.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/gf_tst_trace.h"
#include "menus/frame_printer.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

std::optional<QString>& printer_override() {
    static std::optional<QString> name;
    return name;
}

// A print property of the report's store; "" for none.
QString print_value(dw_report& report, const QString& property) {
    const QString value = report.store().Describe(QStringLiteral("datawindow.") + property);
    return value == u"?" || value == u"!" ? QString() : value;
}

}  // namespace

unv_print_srv::unv_print_srv(QObject* parent) : QObject(parent) {}

void unv_print_srv::set_default_printer_for_test(std::optional<QString> name) {
    printer_override() = std::move(name);
}

int16_t unv_print_srv::uf_get_defaultprinter(QString& as_defaultprinter,
                                             bool /*ab_warningdialog*/) {
    QString name;
    if (printer_override().has_value())
        name = *printer_override();
    else
        name = QPrinterInfo::defaultPrinter().printerName();
    if (name.isEmpty()) {
        gf_tst_trace(this, QStringLiteral("PRN"), QStringLiteral("Drucker nicht vorhanden"));
        return -1;
    }
    gf_tst_trace(this, QStringLiteral("PRN"),
                 QStringLiteral("Standarddrucker aus PrintDlg ist ") + name);
    as_defaultprinter = name;
    return 1;
}

bool unv_print_srv::uf_exists_defaultprinter() {
    QString ls_defaultprinter;
    return uf_get_defaultprinter(ls_defaultprinter, true) == 1;
}

unv_print_srv::print_result unv_print_srv::uf_print(dw_report& report,
                                                    const dw_report::page_progress& progress,
                                                    const QString& replace_agreed) {
    if (report.pages_to_print().empty())
        return {-1, QString(), report.no_pages_reason()};
    // A print file comes with the report, perhaps from a document loaded
    // from elsewhere: it replaces no file the user has not agreed to.
    const QString print_file = print_value(report, QStringLiteral("print.filename"));
    if (!print_file.isEmpty() && print_file != replace_agreed &&
        !confirm_replace(QStringLiteral("Print"), print_file))
        return {0, QString(), QString()};
    // Each job has a printer of its own, so that its copies, range and file
    // stay its own and nothing of it reaches another report.
    QPrinter printer(QPrinter::HighResolution);
    if (!uf_exists_defaultprinter()) {
        const QString file = pdf_target(report);
        if (file.isEmpty())
            return {0, QString(), QString()};
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    const int32_t rc = report.print(printer, progress);
    return {rc, print_target(printer), rc == -1 ? report.failure() : QString()};
}

QString unv_print_srv::pdf_target(dw_report& report) {
    const QString print_file = print_value(report, QStringLiteral("print.filename"));
    if (!print_file.isEmpty())
        return print_file;
    const QString title = QStringLiteral("Print to PDF");
    QString name = print_value(report, QStringLiteral("print.documentname")).trimmed();
    // A document name is a title, not a path: only its last part is proposed.
    name = QFileInfo(name).fileName();
    if (!name.isEmpty() && !name.endsWith(u".pdf", Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    QString path = name;
    QString file;
    if (get_file_save_name(title, path, file, QStringLiteral("pdf"),
                           QStringLiteral("PDF (*.pdf),*.pdf")) != 1 ||
        path.isEmpty())
        return {};
    if (!confirm_replace(title, path))
        return {};
    return path;
}

}  // namespace tarnvik
