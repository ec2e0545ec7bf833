#include "dw_report.h"

#include "base/whole_write.h"
#include "dw_color.h"
#include "dw_number.h"
#include "dw_page_record.h"
#include "dw_painter.h"
#include "dw_pdf_memory_part.h"
#include "dw_pdf_merge.h"
#include "dw_pdf_writer.h"
#include "dw_store.h"
#include "runtime/painter_scope.h"
#include "runtime/screen_text_direction.h"
#include "runtime/units.h"

#include <sys/stat.h>

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace tarnvik {

namespace {

double x_px(double units) {
    return dw_drawable(convert_units(units, unit_conversion::x_units_to_pixels, 1.0));
}

double y_px(double units) {
    return dw_drawable(convert_units(units, unit_conversion::y_units_to_pixels, 1.0));
}

// The leading number of a value that may be driven by an expression
// ("80<TAB>expression" reads 80).
double number_of(const QString& value, double fallback = 0) {
    const QString text = value.section(u'\t', 0, 0).trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : fallback;
}

// The same held within the int range (the fallback when it is no number).
int int_of(const QString& value, int fallback = 0) {
    return dw_clamped<int>(number_of(value, fallback), fallback);
}

bool is_yes(const QString& value) {
    return value.compare(u"yes", Qt::CaseInsensitive) == 0;
}

// The paper sizes of the run time's print.paper.size codes; none for 0 and
// codes not listed, which mean the printer's paper.
std::optional<QPageSize::PageSizeId> paper_of(int code) {
    switch (code) {
        case 1:
            return QPageSize::Letter;
        case 3:
            return QPageSize::Tabloid;
        case 4:
            return QPageSize::Ledger;
        case 5:
            return QPageSize::Legal;
        case 7:
            return QPageSize::Executive;
        case 8:
            return QPageSize::A3;
        case 9:
            return QPageSize::A4;
        case 11:
            return QPageSize::A5;
        case 13:
            return QPageSize::JisB5;
        default:
            return std::nullopt;
    }
}

// A colour number of the definition as ink on paper: the window text is
// black, and the window background is the paper itself (nothing painted).
QColor paper_color(const QString& value, const QColor& fallback) {
    bool ok = false;
    const qint64 v = value.section(u'\t', 0, 0).trimmed().toLongLong(&ok);
    if (!ok || v < 0)
        return fallback;
    if (v == 1073741824)
        return {};
    QPalette paper = QGuiApplication::palette();
    paper.setColor(QPalette::Text, Qt::black);
    return dw_color(v, paper).value_or(QColor());
}

}  // namespace

// Everything in pixels at 96 dpi, band heights at the list's zoom.
struct dw_report::layout {
    QSizeF page;
    double left = 0, right = 0, top = 0, bottom = 0;
    double zoom = 1;
    double header = 0, detail = 0, footer = 0, summary = 0;
    double body = 0;  // room for rows and summary between header and footer
    int32_t rows = 0;
    int32_t per_page = 1;  // 1 to rows (at least 1)
    int data_pages = 1;
    bool summary_page = false;  // the summary does not fit below the last row
    int pages() const { return data_pages + (summary_page ? 1 : 0); }
    int page_of_row(int32_t row) const {
        return row < 1 || row > rows ? 0 : int((row - 1) / per_page) + 1;
    }
    int32_t first_row(int page) const {
        return rows == 0 || page < 1 || page > data_pages ? 0 : (page - 1) * per_page + 1;
    }
    int32_t last_row(int page) const {
        if (rows == 0 || page < 1 || page > data_pages)
            return 0;
        return int32_t(std::min<int64_t>(rows, int64_t(page) * per_page));
    }
};

dw_report::dw_report(dw_store& store) : store_(store) {}

QString dw_report::print_property(const QString& name) const {
    const QString v = store_.Describe(QStringLiteral("datawindow.print.") + name);
    return v == u"?" || v == u"!" ? QString() : v;
}

namespace {

std::function<QPageLayout()>& printer_layout() {
    static std::function<QPageLayout()> source;
    return source;
}

bool printer_landscape() {
    return printer_layout() && printer_layout()().orientation() == QPageLayout::Landscape;
}

// The paper chosen for the printer; without a printer, or one that names no
// paper, the paper of the locale.
QPageSize printer_paper() {
    if (printer_layout())
        if (QPageSize paper = printer_layout()().pageSize(); paper.isValid())
            return paper;
    return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                : QPageSize::A4);
}

// Holds what the printer was set up with for the report's job while it
// runs: `now` is taken unless an outer job holds it already.
template <typename T>
class job_setting {
public:
    job_setting(std::optional<T>& slot, T (*now)()) : slot_(slot), old_(slot) {
        if (!slot_)
            slot_ = now();
    }
    ~job_setting() { slot_ = old_; }
    job_setting(const job_setting&) = delete;
    job_setting& operator=(const job_setting&) = delete;

private:
    std::optional<T>& slot_;
    std::optional<T> old_;
};

// Holds the printer's orientation and paper for the report's job while it
// runs, so that a new setup of the printer meanwhile leaves the job's pages
// as they began.
class job_paper {
public:
    job_paper(std::optional<bool>& landscape, std::optional<QPageSize>& paper)
        : landscape_(landscape, printer_landscape), paper_(paper, printer_paper) {}

private:
    job_setting<bool> landscape_;
    job_setting<QPageSize> paper_;
};

}  // namespace

void dw_report::set_printer_layout(std::function<QPageLayout()> source) {
    printer_layout() = std::move(source);
}

bool dw_report::landscape() const {
    const double orientation = number_of(print_property(QStringLiteral("orientation")));
    if (orientation == 0)
        return job_printer_landscape_.value_or(printer_landscape());
    return orientation == 1;
}

QPageSize dw_report::paper() const {
    if (const auto own = paper_of(int_of(print_property(QStringLiteral("paper.size")))))
        return QPageSize(*own);
    return job_printer_paper_.value_or(printer_paper());
}

QPageLayout dw_report::page_layout() const {
    const layout l = compute();
    const auto pt = [](double px) { return px * 72.0 / 96.0; };
    return QPageLayout(paper(), landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(pt(l.left), pt(l.top), pt(l.right), pt(l.bottom)),
                       QPageLayout::Point);
}

QSizeF dw_report::page_size_px() const {
    return compute().page;
}

dw_report::layout dw_report::compute() const {
    layout l;
    const QSizeF points = paper().sizePoints();
    l.page = QSizeF(points.width() * 96.0 / 72.0, points.height() * 96.0 / 72.0);
    if (landscape())
        l.page.transpose();

    // Margins never take more than the page; the body keeps what is left.
    const auto margin = [&](const char* name, double fallback, bool horizontal) {
        const double units = number_of(print_property(QLatin1String(name)), fallback);
        const double px = horizontal ? x_px(units) : y_px(units);
        return std::clamp(px, 0.0, (horizontal ? l.page.width() : l.page.height()) / 2);
    };
    l.left = margin("margin.left", 110, true);
    l.right = margin("margin.right", 110, true);
    l.top = margin("margin.top", 96, false);
    l.bottom = margin("margin.bottom", 96, false);

    const double zoom = number_of(store_.Describe(QStringLiteral("datawindow.zoom")), 100);
    l.zoom = zoom > 0 ? zoom / 100.0 : 1.0;
    const dw_definition& def = store_.definition();
    const auto band_height = [&](const char* name) {
        const dw_band* b = def.band(QString::fromLatin1(name));
        return b ? std::max(0.0, y_px(number_of(b->properties.value(u"height"))) * l.zoom) : 0.0;
    };
    l.header = band_height("header");
    l.detail = band_height("detail");
    l.footer = band_height("footer");
    l.summary = band_height("summary");

    l.body = l.page.height() - l.top - l.bottom - l.header - l.footer;
    l.rows = store_.RowCount();
    // At least one row a page, however tall, so that every row is printed;
    // never more than all rows, however thin (the count must stay an int).
    const int32_t all = std::max<int32_t>(l.rows, 1);
    const double fit = l.detail > 0 ? std::floor(l.body / l.detail + 1e-9) : double(all);
    l.per_page = fit >= all ? all : fit > 1 ? int32_t(fit) : 1;
    l.data_pages = l.rows == 0 ? 1 : int((l.rows - 1) / l.per_page) + 1;
    if (l.summary > 0 && l.rows > 0) {
        const int32_t on_last = l.rows - (l.data_pages - 1) * l.per_page;
        l.summary_page = on_last * l.detail + l.summary > l.body + 1e-9;
    }
    return l;
}

int dw_report::page_count() const {
    return compute().pages();
}

int dw_report::page_of_row(int32_t row) const {
    return compute().page_of_row(row);
}

int32_t dw_report::first_row_on_page(int page) const {
    return compute().first_row(page);
}

int32_t dw_report::last_row_on_page(int page) const {
    return compute().last_row(page);
}

int dw_report::preview_zoom() const {
    const int z = int_of(print_property(QStringLiteral("preview.zoom")), 100);
    return z > 0 ? z : 100;
}

bool dw_report::rulers() const {
    return is_yes(print_property(QStringLiteral("preview.rulers")));
}

bool dw_report::prints_own_page_number() const {
    for (const dw_object& obj : store_.definition().objects)
        if (obj.kind == u"compute" &&
            obj.properties.value(u"expression").contains(u"page", Qt::CaseInsensitive))
            return true;
    return false;
}

void dw_report::paint_page(QPainter& painter, int page) {
    const layout l = compute();
    if (page < 1 || page > l.pages())
        return;
    struct restore_page {
        int& slot;
        int old;
        ~restore_page() { slot = old; }
    } guard{painting_page_, painting_page_};
    painting_page_ = page;

    // The objects are drawn as on screen, in black ink on white paper.
    QPalette paper = QGuiApplication::palette();
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::Base, Qt::white);
    dw_paint_target target;
    target.palette = paper;
    target.base_font = QFont(QStringLiteral("Arial"));
    target.base_font.setStyleHint(QFont::SansSerif);
    target.base_font.setPointSizeF(10);
    target.px_per_x_unit = x_px(1) * l.zoom;
    target.px_per_y_unit = y_px(1) * l.zoom;
    target.px_per_point = 96.0 / 72.0 * l.zoom;
    dw_painter objects(store_, target);

    const painter_scope page_scope(painter);
    lay_out_text_as_on_screen(painter);
    const int32_t first = l.first_row(page);
    const int32_t last = l.last_row(page);
    double y = l.top;
    paint_band(painter, objects, l, QStringLiteral("header"), y, first);
    y += l.header;
    for (int32_t row = first; row >= 1 && row <= last; ++row) {
        paint_band(painter, objects, l, QStringLiteral("detail"), y, row);
        y += l.detail;
    }
    if (l.summary > 0 && page == l.pages())
        paint_band(painter, objects, l, QStringLiteral("summary"), y, l.rows);
    if (l.footer > 0)
        paint_band(painter, objects, l, QStringLiteral("footer"),
                   l.page.height() - l.bottom - l.footer, last > 0 ? last : l.rows);

    if (!prints_own_page_number()) {
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(13);
        font.setStyleStrategy(dw_text_strategy);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const double h = std::max(l.bottom, 16.0);
        dw_draw_text(painter,
                     QRectF(l.left, l.page.height() - h, l.page.width() - l.left - l.right, h),
                     Qt::AlignCenter, QStringLiteral("Page %1 of %2").arg(page).arg(l.pages()));
    }
}

void dw_report::paint_band(QPainter& painter, dw_painter& objects, const layout& l,
                           const QString& band, double top, int32_t row) {
    const dw_definition& def = store_.definition();
    const dw_band* b = def.band(band);
    const double height = band == u"header"   ? l.header
                          : band == u"detail" ? l.detail
                          : band == u"footer" ? l.footer
                                              : l.summary;
    if (!b || height <= 0)
        return;
    // A colour driven by an expression (the grid look's shade of every other
    // row) is evaluated for the band's row, as the screen evaluates it: its
    // default alone would paint every row in one colour, black for "0".
    const QColor background = paper_color(
        store_.property_value(QStringLiteral("datawindow"), band + QStringLiteral(".color"), row),
        QColor());
    if (background.isValid() && background != Qt::white)
        painter.fillRect(QRectF(l.left, top, l.page.width() - l.left - l.right, height),
                         background);
    const painter_scope band_scope(painter);
    painter.setClipRect(QRectF(l.left, top, l.page.width() - l.left - l.right, height));
    const QPointF origin(l.left, top);
    for (const dw_object& obj : def.objects)
        if (obj.band().compare(band, Qt::CaseInsensitive) == 0) {
            const QString name = obj.name();
            if (objects.shown(obj, name, row))
                objects.paint(painter, obj, name, row, origin);
        }
}

void dw_report::paint_ruler(QPainter& painter, Qt::Orientation orientation, const QRectF& strip,
                            double page_origin_px, double px_per_inch) const {
    if (px_per_inch <= 0 || strip.isEmpty())
        return;
    const layout l = compute();
    const bool across = orientation == Qt::Horizontal;
    const double scale = px_per_inch / 96.0;
    const double length = (across ? l.page.width() : l.page.height()) * scale;
    const double lead = (across ? l.left : l.top) * scale;
    const double trail = (across ? l.right : l.bottom) * scale;
    const double start = (across ? strip.left() : strip.top()) + page_origin_px;
    const auto span = [&](double from, double to) {
        return across ? QRectF(from, strip.top(), to - from, strip.height())
                      : QRectF(strip.left(), from, strip.width(), to - from);
    };

    const QPalette palette = QGuiApplication::palette();
    const painter_scope ruler_scope(painter);
    painter.setClipRect(strip);
    painter.fillRect(strip, palette.color(QPalette::Button));
    // The paper white, its margins shaded.
    painter.fillRect(span(start, start + length), Qt::white);
    painter.fillRect(span(start, start + lead), QColor(224, 224, 224));
    painter.fillRect(span(start + length - trail, start + length), QColor(224, 224, 224));

    const bool metric = QLocale().measurementSystem() == QLocale::MetricSystem;
    const double unit = metric ? px_per_inch / 2.54 : px_per_inch;  // a labelled step
    // Small ticks no closer than 4 pixels: millimetres or eighths, else halves.
    const int parts = metric ? (unit / 10 >= 4 ? 10 : 2) : (unit / 8 >= 4 ? 8 : 2);
    // Labels no closer than 24 pixels.
    const int label_every = std::max(1, int(std::ceil(24.0 / unit)));
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(7, int((across ? strip.height() : strip.width()) * 0.45)));
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    const double depth = across ? strip.height() : strip.width();
    const double edge = across ? strip.bottom() : strip.right();
    const int ticks = int(std::floor(length / unit * parts + 1e-9));
    for (int i = 0; i <= ticks; ++i) {
        const double at = start + i * unit / parts;
        const bool whole = i % parts == 0;
        const bool half = parts % 2 == 0 && i % (parts / 2) == 0;
        const double size = depth * (whole ? 0.5 : half ? 0.35 : 0.2);
        if (across)
            painter.drawLine(QPointF(at, edge), QPointF(at, edge - size));
        else
            painter.drawLine(QPointF(edge, at), QPointF(edge - size, at));
        const int number = i / parts;
        if (whole && number > 0 && number % label_every == 0) {
            const QString text = QString::number(number);
            if (across)
                dw_draw_text(painter, QRectF(at + 2, strip.top(), unit, depth * 0.6),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            else
                dw_draw_text(painter, QRectF(strip.left(), at + 1, depth * 0.6, unit),
                             Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
}

std::vector<int> dw_report::pages_to_print() const {
    const int count = page_count();
    std::vector<int> pages;
    const QString range = print_property(QStringLiteral("page.range")).trimmed();
    if (range.isEmpty()) {
        for (int p = 1; p <= count; ++p)
            pages.push_back(p);
    } else {
        for (const QString& item : range.split(u',', Qt::SkipEmptyParts)) {
            const QStringList ends = item.split(u'-');
            bool ok1 = false, ok2 = true;
            const int from = ends.value(0).trimmed().toInt(&ok1);
            const int to = ends.size() == 2 ? ends[1].trimmed().toInt(&ok2) : from;
            if (!ok1 || !ok2 || ends.size() > 2)
                continue;  // not a page number: nothing to print for it
            for (int p = std::max(from, 1); p <= std::min(to, count); ++p)
                pages.push_back(p);
        }
    }
    const int include = int_of(print_property(QStringLiteral("page.rangeinclude")));
    if (include == 1 || include == 2)
        std::erase_if(pages, [include](int p) { return (p % 2 == 0) != (include == 1); });
    return pages;
}

QString dw_report::no_pages_reason() const {
    const int count = page_count();
    return count == 1 ? QStringLiteral(
                            "The pages chosen name no page of the report, which has "
                            "1 page.")
                      : QStringLiteral(
                            "The pages chosen name no page of the report, which has "
                            "%1 pages.")
                            .arg(count);
}

namespace {

// Calls `paint` for each page of a job in print order, `copies` times: the
// whole set after the set when collated, else each page repeated in place.
// Stops at the first answer other than 1 (0 cancelled, -1 failed) and
// returns it.
template <typename paint_fn>
int32_t each_job_page(const std::vector<int>& pages, int copies, bool collate, paint_fn paint) {
    for (int c = 0; c < (collate ? copies : 1); ++c)
        for (const int page : pages)
            for (int r = 0; r < (collate ? 1 : copies); ++r)
                if (const int32_t result = paint(page); result != 1)
                    return result;
    return 1;
}

// Tells `progress` that `done` of `count` pages are done, in a job written
// `again` or not: 1 to go on, 0 when it cancels. After the last page there is
// nothing left to cancel.
int32_t page_told(const dw_report::page_progress& progress, int done, int count,
                  bool again = false) {
    return !progress || progress(done, count, again) || done == count ? 1 : 0;
}

int job_page_count(const std::vector<int>& pages, int copies) {
    return int(std::min<int64_t>(int64_t(pages.size()) * copies, INT_MAX));
}

}  // namespace

int32_t dw_report::paint_pages(QPainter& painter, QPagedPaintDevice& device,
                               const std::vector<int>& pages, int copies, bool collate,
                               const page_progress& progress) {
    const double sx = device.logicalDpiX() / 96.0;
    const double sy = device.logicalDpiY() / 96.0;
    const int count = job_page_count(pages, copies);
    int done = 0;
    return each_job_page(pages, copies, collate, [&](int page) {
        if (done > 0 && !device.newPage())
            return -1;
        {
            const painter_scope scaled(painter);
            painter.scale(sx, sy);
            paint_page(painter, page);
        }
        ++done;
        return page_told(progress, done, count);
    });
}

namespace {

std::function<std::unique_ptr<QFileDevice>()>& part_opener() {
    static std::function<std::unique_ptr<QFileDevice>()> opener;
    return opener;
}

std::optional<qint64>& memory_part_room() {
    static std::optional<qint64> room;
    return room;
}

// A temporary file for one writer's part of a job, open for reading and
// writing; null when none can be made. A write the disk cuts short fails,
// as in the file itself, so that a cut part is not joined.
std::unique_ptr<QFileDevice> open_part() {
    if (part_opener())
        return part_opener()();
    auto part = std::make_unique<whole_writes<QTemporaryFile>>();
    if (!part->open())
        return nullptr;
    return part;
}

// The disk a file lies on; none when the system does not tell.
std::optional<dev_t> disk_of(const QFileDevice& file) {
    struct stat about {};
    if (file.handle() < 0 || ::fstat(file.handle(), &about) != 0)
        return std::nullopt;
    return about.st_dev;
}

// Whether a part lies on the disk of `file`, or may: one whose disk cannot
// be told counts as lying there.
bool on_disk_of(const QFileDevice& file, const std::vector<std::unique_ptr<QFileDevice>>& parts) {
    const std::optional<dev_t> target = disk_of(file);
    return std::any_of(parts.begin(), parts.end(), [&target](const auto& part) {
        const std::optional<dev_t> disk = disk_of(*part);
        return !target || !disk || *disk == *target;
    });
}

}  // namespace

void dw_report::set_part_opener_for_test(std::function<std::unique_ptr<QFileDevice>()> opener) {
    part_opener() = std::move(opener);
}

void dw_report::set_memory_part_room_for_test(std::optional<qint64> bytes) {
    memory_part_room() = bytes;
}

int32_t dw_report::write_pdf(const QString& file, const std::vector<int>& pages, int copies,
                             bool collate, const page_progress& progress, pdf_route route) {
    failure_.clear();
    if (file.isEmpty() || pages.empty())
        return -1;
    const job_paper held(job_printer_landscape_, job_printer_paper_);
    const QPageLayout page = page_layout();
    const QPageLayout paper(page.pageSize(), page.orientation(), QMarginsF(), QPageLayout::Point);
    const QString title = print_property(QStringLiteral("documentname"));
    const int count = job_page_count(pages, copies);

    // The pages go to a new file that replaces `file` only once all are on
    // disk: a cancelled or failed job leaves the old file as it was.
    int32_t result = 1;
    // Any pass but the first is told as a pass of its own.
    const bool again = route != pdf_route::parts;
    std::optional<pdf_route> next;  // the route that writes the job again
    QString why;                    // why the job failed where the file does not say
    const whole_file outcome = write_file_whole(file, [&](QFileDevice& out) {
        // This thread paints each page into a record, which a writer on a
        // thread of its own plays into PDF while the next page is painted.
        // Writing PDF (compressing above all) takes longer than painting, so
        // a job of more than a few pages has two writers, taking turns a few
        // pages at a time, each writing a document of its own into a
        // temporary file; the two are joined at the end. A job of a few
        // pages has one writer, writing into one temporary file too, which is
        // "joined" alone: the join is where the shaped runs of text, played
        // between marks, are given their letters (see dw_pdf_marked_run).
        // A page repeated in place is painted once.
        //
        // Without room for temporary files, or when they cannot be joined,
        // one writer writes the document into memory, which is joined the
        // same way: a full temporary folder costs time, not the file nor its
        // letters. The parts and the joined file take about twice the
        // document's room: a file that parts on its own disk leave no room
        // for is written again so too. Only where memory cannot hold the
        // document, or the join cannot read it, does one writer write the
        // file itself; it plays the shaped runs as outlines, their letters
        // set over them, which a reader finds for every script but those
        // past the writer's reach (N'Ko, Adlam).
        constexpr int pages_per_turn = 4;
        std::vector<std::unique_ptr<QFileDevice>> parts;
        const int part_count = count > pages_per_turn ? 2 : 1;
        for (int w = 0; w < part_count && route == pdf_route::parts; ++w) {
            parts.push_back(open_part());
            if (!parts.back()) {
                parts.clear();
                route = pdf_route::memory;
                break;
            }
        }
        std::unique_ptr<dw_pdf_memory_part> memory;
        if (route == pdf_route::memory)
            memory = std::make_unique<dw_pdf_memory_part>(
                memory_part_room().value_or(std::numeric_limits<qint64>::max()));
        const int writers = parts.empty() ? 1 : int(parts.size());
        const dw_page_record::shaped_on_pdf shaped = route == pdf_route::direct
                                                         ? dw_page_record::shaped_on_pdf::outlines
                                                         : dw_page_record::shaped_on_pdf::marked;
        std::vector<std::unique_ptr<dw_pdf_writer>> writer;
        for (int w = 0; w < writers; ++w) {
            QIODevice& device = !parts.empty() ? static_cast<QIODevice&>(*parts[size_t(w)])
                                : memory       ? static_cast<QIODevice&>(*memory)
                                               : static_cast<QIODevice&>(out);
            writer.push_back(std::make_unique<dw_pdf_writer>(device, paper, title, shaped));
        }
        // The letters of each page's marked runs, page by page of the job.
        std::vector<std::vector<QString>> actual_texts;
        const double scale = dw_pdf_writer::resolution / 96.0;
        std::vector<int> order;  // the writer of each page
        order.reserve(size_t(count));
        std::shared_ptr<dw_page_record> record;
        int recorded = 0;
        bool written = true;
        result = each_job_page(pages, copies, collate, [&](int page) {
            if (!record || recorded != page) {
                record = std::make_shared<dw_page_record>(
                    writer[0]->page_size(), dw_pdf_writer::resolution, dw_pdf_writer::resolution);
                QPainter painter(record.get());
                painter.scale(scale, scale);
                paint_page(painter, page);
                recorded = page;
            }
            const int w = int(order.size() / pages_per_turn % size_t(writers));
            if (!writer[size_t(w)]->add(record))
                return -1;
            order.push_back(w);
            if (shaped == dw_page_record::shaped_on_pdf::marked)
                actual_texts.push_back(record->marked_texts());
            const int done = int(order.size());
            // The last page is told once the writers are done, so that the
            // wait for them comes before the interface turns for the last
            // page.
            if (done == count) {
                for (const auto& each : writer)
                    written = each->finish() && written;
                if (!written)
                    return -1;
            }
            return page_told(progress, done, count, again);
        });
        // A failure of writers into temporary files or memory is one of
        // theirs: `out` is not written until they are joined.
        if (result != 1) {
            for (const auto& each : writer) {
                each->cancel();
                if (why.isEmpty())
                    why = each->failure();
            }
            // A part past the system's limit on the size of a file: the
            // document, larger still, would meet the limit as well.
            const bool too_large = std::any_of(parts.begin(), parts.end(), [](const auto& part) {
                return cut_error(*part) == EFBIG;
            });
            if (too_large && why.isEmpty())
                why = qt_error_string(EFBIG);
            if (result == -1 && !too_large && route != pdf_route::direct)
                next = route == pdf_route::parts ? pdf_route::memory : pdf_route::direct;
            return false;
        }
        if (route != pdf_route::direct) {
            std::vector<QByteArrayView> documents;
            for (const auto& part : parts) {
                const uchar* bytes = flush_whole(*part) ? part->map(0, part->size()) : nullptr;
                written = written && bytes;
                documents.emplace_back(reinterpret_cast<const char*>(bytes),
                                       bytes ? part->size() : 0);
            }
            if (memory)
                documents.push_back(memory->bytes());
            // Joining takes a while on a long job (about a second for 2,000
            // pages): it runs on a thread of its own while this one keeps
            // telling the last page, which turns the event loop, so the
            // interface stays drawn. Nothing is left to cancel by then.
            if (written) {
                const auto join = [&] { return dw_pdf_merge(documents, order, out, actual_texts); };
                std::future<bool> joined;
                try {
                    joined = std::async(std::launch::async, join);
                } catch (const std::system_error&) {
                    // No thread to be had: the documents are joined here.
                }
                if (joined.valid()) {
                    while (joined.wait_for(std::chrono::milliseconds(20)) !=
                           std::future_status::ready)
                        page_told(progress, count, count, again);
                    written = joined.get();
                } else {
                    written = join();
                }
            }
            // A failed join is written again by the next route, unless the
            // file itself could not take the document where writing it
            // again fails the same way: on a disk the parts left alone
            // (their going gives no room), past the system's limit on the
            // size of a file, or from memory (outlines take more room than
            // the joined glyphs). The job then fails at once.
            const bool again_fits =
                !was_cut(out) ||
                (route == pdf_route::parts && cut_error(out) != EFBIG && on_disk_of(out, parts));
            if (!written && again_fits)
                next = route == pdf_route::parts ? pdf_route::memory : pdf_route::direct;
        }
        return written;
    });
    // The next route paints the pages again from the first, told as a pass
    // of its own.
    if (next)
        return write_pdf(file, pages, copies, collate, progress, *next);
    if (outcome)
        return 1;
    if (result == 1 || result == -1)
        failure_ = outcome.reason.isEmpty() ? why : outcome.reason;
    return result == 1 ? -1 : result;
}

int32_t dw_report::print(QPrinter& printer, const page_progress& progress) {
    failure_.clear();
    const std::vector<int> pages = pages_to_print();
    if (pages.empty()) {
        failure_ = no_pages_reason();
        return -1;
    }
    const job_paper held(job_printer_landscape_, job_printer_paper_);
    const QPageLayout page = page_layout();
    printer.setFullPage(true);
    printer.setPageSize(page.pageSize());
    printer.setPageOrientation(page.orientation());
    const QString title = print_property(QStringLiteral("documentname"));
    if (!title.isEmpty())
        printer.setDocName(title);
    const int copies = std::max(1, int_of(print_property(QStringLiteral("copies")), 1));
    const bool collate = print_property(QStringLiteral("collate")).isEmpty() ||
                         is_yes(print_property(QStringLiteral("collate")));

    // A print file is PDF whatever its name: a name of another ending would
    // keep the printer's own format, which needs a printer. It is written as
    // save_pdf writes, and so is the file of a printer aimed at a PDF file,
    // so that a cancelled or failed job leaves no part of a file. A file
    // makes one copy: the pages repeat as the printer would repeat them.
    QString file = print_property(QStringLiteral("filename"));
    if (!file.isEmpty()) {
        printer.setOutputFileName(file);
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else if (printer.outputFormat() == QPrinter::PdfFormat) {
        file = printer.outputFileName();
    }
    if (!file.isEmpty())
        return write_pdf(file, pages, copies, collate, progress);
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QString name = store_.Describe(QStringLiteral("datawindow.printer"));
        if (!name.isEmpty() && name != u"?" && name != u"!")
            printer.setPrinterName(name);
    }
    // A device that makes one copy gets the pages repeated as the printer
    // would repeat them.
    int repeat = copies;
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        repeat = 1;
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return -1;
    const int32_t result = paint_pages(painter, printer, pages, repeat, collate, progress);
    if (result != 1)
        printer.abort();
    const bool ended = painter.end();
    return result != 1 ? result : ended ? 1 : -1;
}

int32_t dw_report::save_pdf(const QString& file, const page_progress& progress) {
    std::vector<int> pages(static_cast<size_t>(page_count()));
    for (size_t i = 0; i < pages.size(); ++i)
        pages[i] = int(i) + 1;
    return write_pdf(file, pages, 1, true, progress);
}

}  // namespace tarnvik
