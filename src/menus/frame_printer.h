#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QPaintDevice;
class QPrinter;
class QWidget;

namespace tarnvik {

// The program's one printer: File/Print prints on it and File/Print Setup
// configures it, so what the user set up holds for every later job; reports
// that leave their orientation or paper to the printer (the lists') take its
// orientation and paper in preview, print and PDF. It lives from its first
// use until the application object goes.
QPrinter& frame_printer();

// Whether there is a printer to print on: a default printer or any at all.
// Without one, printing goes to a PDF file.
bool printer_available();
// Tests: printer_available() answers `available` instead of asking the
// system, until called with nullopt; no test prints on a real printer.
void set_printer_available_for_test(std::optional<bool> available);

// The run time's PrintOpen, Print(job, x, y) and PrintClose as one job:
// `window`'s picture at its own size on the first page of `device` (the
// printer), its top left corner `x` and `y` thousandths of an inch from the
// page's printable origin. True when the job was opened and finished.
bool print_window(QWidget& window, QPaintDevice& device, int32_t x, int32_t y);

// Prints `window` as print_window does, on a PDF page of `printer`'s paper
// and resolution, into `file`. The page is written beside the file and put
// in its place only once written whole, as the preview's PDF is: a job the
// disk cuts short leaves a file of that name as it was. True when written;
// else false, with the system's reason in `reason` where it gave one.
bool print_window_to_pdf(QWidget& window, const QPrinter& printer, const QString& file, int32_t x,
                         int32_t y, QString& reason);

// What the job's failure names: the output file, else the printer.
QString print_target(const QPrinter& printer);

}  // namespace tarnvik
