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
// that leave their orientation to the printer (the lists') take its
// orientation in preview, print and PDF. It lives from its first use until
// the application object goes.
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

// What the job's failure names: the output file, else the printer.
QString print_target(const QPrinter& printer);

}  // namespace tarnvik
