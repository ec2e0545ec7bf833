#include "frame_printer.h"

#include <QCoreApplication>
#include <QFileDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>
#include <memory>
#include <vector>

#include "base/whole_write.h"
#include "runtime/datawindow/dw_page_record.h"
#include "runtime/datawindow/dw_pdf_memory_part.h"
#include "runtime/datawindow/dw_pdf_merge.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/screen_text_direction.h"

namespace tarnvik {

namespace {

std::unique_ptr<QPrinter>& printer_slot() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

// The printer goes with the application object: a print device must not
// outlive the platform plugins it was made with.
void drop_printer() {
    dw_report::set_printer_layout({});
    printer_slot().reset();
}

std::optional<bool>& available_override() {
    static std::optional<bool> available;
    return available;
}

}  // namespace

QPrinter& frame_printer() {
    std::unique_ptr<QPrinter>& printer = printer_slot();
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Reports that leave their orientation or paper to the printer take
        // this one's.
        dw_report::set_printer_layout([] { return printer_slot()->pageLayout(); });
        qAddPostRoutine(drop_printer);
    }
    return *printer;
}

bool printer_available() {
    if (available_override().has_value())
        return *available_override();
    return !QPrinterInfo::defaultPrinter().isNull() || !QPrinterInfo::availablePrinters().isEmpty();
}

void set_printer_available_for_test(std::optional<bool> available) {
    available_override() = available;
}

namespace {

// Prints `window` as print_window does, its shaped runs of text on a PDF
// played as `shaped` says; `marked_texts`, when given, takes their letters.
bool play_window(QWidget& window, QPaintDevice& device, int32_t x, int32_t y,
                 dw_page_record::shaped_on_pdf shaped, std::vector<QString>* marked_texts) {
    // The window paints into a record of the page, which is played onto the
    // device as a report's pages are: on a PDF, so, the shaped runs of text
    // keep their picture and their letters (see dw_page_record::play).
    dw_page_record page(QSize(device.width(), device.height()), device.logicalDpiX(),
                        device.logicalDpiY());
    {
        QPainter painter(&page);
        // Each widget's paint borrows this painter, and lays its texts out in
        // this painter's direction.
        lay_out_text_as_on_screen(painter);
        // The printer's resolution differs from the screen's: scale so that
        // the window keeps the size it has on the screen.
        const double sx = static_cast<double>(device.logicalDpiX()) / window.logicalDpiX();
        const double sy = static_cast<double>(device.logicalDpiY()) / window.logicalDpiY();
        painter.translate(device.logicalDpiX() * x / 1000.0, device.logicalDpiY() * y / 1000.0);
        painter.scale(sx, sy);
        // The page cuts the picture at its edge; what lies past it is not
        // drawn at all, since a PDF would keep the words of a column or a row
        // the paper does not show as its text.
        const QRect on_page = painter.transform()
                                  .inverted()
                                  .mapRect(QRectF(0, 0, device.width(), device.height()))
                                  .toAlignedRect() &
                              window.rect();
        if (!on_page.isEmpty())
            window.render(&painter, on_page.topLeft(), QRegion(on_page),
                          QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    lay_out_text_as_on_screen(painter);
    page.play(painter, shaped);
    if (marked_texts != nullptr)
        *marked_texts = page.marked_texts();
    return painter.end();
}

}  // namespace

bool print_window(QWidget& window, QPaintDevice& device, int32_t x, int32_t y) {
    return play_window(window, device, x, y, dw_page_record::shaped_on_pdf::outlines, nullptr);
}

bool print_window_to_pdf(QWidget& window, const QPrinter& printer, const QString& file, int32_t x,
                         int32_t y, QString& reason) {
    // A printer writing onto the file would cut it to nothing first and
    // report no write the disk cuts short: the page goes to a new file
    // beside it instead, which replaces it once all is written.
    // The page is written in memory first, its shaped runs of text between
    // marks, and goes to the file through the join, which gives those runs
    // their letters (see dw_pdf_marked_run).
    QString reason_of_page;  // why the page could not be held
    const whole_file written = write_file_whole(file, [&](QFileDevice& out) {
        dw_pdf_memory_part page;
        std::vector<QString> texts;
        {
            QPdfWriter writer(&page);
            writer.setResolution(printer.resolution());
            writer.setPageLayout(printer.pageLayout());
            if (!printer.docName().isEmpty())
                writer.setTitle(printer.docName());
            if (!play_window(window, writer, x, y, dw_page_record::shaped_on_pdf::marked, &texts))
                return false;
        }
        if (was_cut(page)) {
            reason_of_page = page.cut_reason();
            return false;
        }
        return dw_pdf_merge({page.bytes()}, {0}, out, {texts});
    });
    reason = written.reason.isEmpty() ? reason_of_page : written.reason;
    return written.written;
}

QString print_target(const QPrinter& printer) {
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QStringLiteral("the printer");
}

}  // namespace tarnvik
