#pragma once

#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <Qt>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDevice;
class QPainter;
class QRectF;
class QPagedPaintDevice;
class QPrinter;

namespace tarnvik {

class dw_painter;
class dw_store;

// A list as printed: the store's definition and primary rows laid out on the
// pages its print properties describe (datawindow.print.paper.size,
// .orientation, .margin.*), at its zoom. Orientation 1 is landscape, 0 (the
// lists' default) the printer's orientation, any other value portrait; paper
// size 0 (the lists' default) is the printer's paper. The header band heads
// every page, detail rows fill the body, the footer closes every page and the
// summary follows the last row. Every page carries "Page n of m" in its
// bottom margin unless the definition prints a page number of its own.
//
// Nothing here needs a widget: printing, the print preview and PDF draw the
// same pages. Geometry stays in definition units until a page is painted;
// paint_page draws in pixels at 96 dpi and the caller scales to its device.
// The layout is read from the store at every call, so it follows Modify,
// new rows and a new definition without being told. The objects are drawn by
// dw_painter, the list control's own painter, so that paper shows what the
// screen shows.
class dw_report {
public:
    // Told after each page a job has painted: `done` of `count` pages, never
    // fewer than told before in the same pass. A PDF the file could not take
    // may be written again, from its first page (see write_pdf): that pass
    // is told with `again`, so that a window says why its count starts over.
    // false cancels: the job stops before the next page.
    using page_progress = std::function<bool(int done, int count, bool again)>;

    explicit dw_report(dw_store& store);

    dw_store& store() const { return store_; }

    // Paper, orientation and margins of the print properties. Paper 0 (the
    // printer's default) is the locale's: Letter in the US, else A4.
    QPageLayout page_layout() const;
    // The whole page (paper, margins included) in pixels at 96 dpi.
    QSizeF page_size_px() const;

    // At least 1: a list without rows prints its header on one page.
    int page_count() const;
    // The page a primary row is printed on; 0 for no such row.
    int page_of_row(int32_t row) const;
    // The first and last row printed on `page`; 0 for a page out of range or
    // one that holds only the summary.
    int32_t first_row_on_page(int page) const;
    int32_t last_row_on_page(int page) const;

    // Draws `page`, the paper's top left corner at (0, 0), in pixels at 96
    // dpi, its texts laid out in the screen's direction whatever painter it
    // is given. While it draws, page() in the definition's expressions
    // answers `page` (see painting_page).
    void paint_page(QPainter& painter, int page);
    // The page paint_page is drawing, else 0.
    int painting_page() const { return painting_page_; }

    // The pages the print properties choose, in order: print.page.range
    // ("1,4,6-11"; empty: all) filtered by print.page.rangeinclude (0 all, 1
    // even, 2 odd). Numbers beyond the last page are dropped.
    std::vector<int> pages_to_print() const;
    // Prints the chosen pages with the copies, collation, print file and
    // printer of the print properties. A print file is always written as
    // PDF, as save_pdf writes it. 1 printed, 0 cancelled by `progress`, -1
    // when nothing could be printed.
    int32_t print(QPrinter& printer, const page_progress& progress = {});
    // Writes every page to a PDF file: 1 written, 0 cancelled by `progress`,
    // -1 failed. A cancelled or failed job leaves no part of a file behind
    // and a file of that name as it was.
    int32_t save_pdf(const QString& file, const page_progress& progress = {});
    // Why the last print or save_pdf failed, in the system's words where the
    // file said why ("Permission denied", "No space left on device"); empty
    // after a job that did not fail or gave no reason.
    const QString& failure() const { return failure_; }
    // Why nothing is printed when pages_to_print() is empty.
    QString no_pages_reason() const;

    // The page layout of the printer that jobs print on: a report of
    // orientation 0 takes its orientation, one of paper size 0 (or a code not
    // listed) its paper. `source` is asked at every layout, so that a new
    // setup of the printer reaches the next page drawn; a job keeps the
    // orientation and paper it started with. Without a source (as at first)
    // the printer is portrait; without one, or when it names no paper, the
    // paper is the locale's: Letter where it measures in inches, else A4.
    static void set_printer_layout(std::function<QPageLayout()> source);

    // Tests: the temporary files of a job's parts come from `opener` (a file
    // open for reading and writing, or null when none can be made) instead
    // of the temporary folder, until called with an empty function.
    static void set_part_opener_for_test(std::function<std::unique_ptr<QFileDevice>()> opener);
    // Tests: a job's part held in memory takes at most `bytes`, a write past
    // them failing as memory that runs out fails, until called with none.
    static void set_memory_part_room_for_test(std::optional<qint64> bytes);

    // The print preview's zoom in percent (print.preview.zoom) and whether it
    // shows rulers (print.preview.rulers).
    int preview_zoom() const;
    bool rulers() const;

    // Draws a ruler of the page along `strip` (horizontal: the page's width
    // along the top, vertical: its height along the left side), counted from
    // the page's edge at `page_origin_px` along the strip, at `px_per_inch`
    // pixels to the inch: centimetres where the locale measures metrically,
    // else inches; the margins are shaded.
    void paint_ruler(QPainter& painter, Qt::Orientation orientation, const QRectF& strip,
                     double page_origin_px, double px_per_inch) const;

private:
    struct layout;
    layout compute() const;
    QString print_property(const QString& name) const;
    // Whether the pages are landscape, by the report's orientation and, for
    // orientation 0, the printer's.
    bool landscape() const;
    // The paper, by the report's paper size and, for one that leaves it to
    // the printer, the printer's.
    QPageSize paper() const;
    void paint_band(QPainter& painter, dw_painter& objects, const layout& l, const QString& band,
                    double top, int32_t row);
    bool prints_own_page_number() const;
    // Paints `pages` on an open painter of `device`, one device page each,
    // `copies` times: the whole set after the set when collated, else each
    // page repeated in place. 1 done, 0 cancelled by `progress`, -1 failed.
    int32_t paint_pages(QPainter& painter, QPagedPaintDevice& device, const std::vector<int>& pages,
                        int copies, bool collate, const page_progress& progress);
    // Where a PDF job's writers write (see write_pdf): into temporary files,
    // joined at the end; into memory, joined likewise; or, where neither
    // can, straight into the file.
    enum class pdf_route { parts, memory, direct };
    // Writes `pages` as a PDF file, as paint_pages paints them; same codes.
    // A job of more than a few pages is split between two writers writing
    // temporary files. A route that fails hands the job to the next, which
    // writes it again from its first page with one writer.
    int32_t write_pdf(const QString& file, const std::vector<int>& pages, int copies, bool collate,
                      const page_progress& progress, pdf_route route = pdf_route::parts);

    dw_store& store_;
    int painting_page_ = 0;
    // While a job runs: whether the printer was landscape when it started.
    std::optional<bool> job_printer_landscape_;
    // While a job runs: the printer's paper when it started.
    std::optional<QPageSize> job_printer_paper_;
    QString failure_;
};

}  // namespace tarnvik
