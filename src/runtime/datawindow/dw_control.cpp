// The list control itself: construction, units, scrolling and zoom, the
// current row and column, mouse, keys, focus, timers and events. Its layout
// and hit test (dw_control_layout.cpp), its painting (dw_control_paint.cpp)
// and its edit field (dw_control_editor.cpp) live beside it.

#include "dw_control.h"

#include "dw_accessible.h"
#include "dw_control_layout.h"
#include "dw_number.h"
#include "dw_pdf_progress.h"
#include "runtime/units.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tarnvik {

using namespace dw_control_detail;

namespace {

// Windows key-state flags of a mouse message.
uint32_t key_flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    // The flags add up: the left button with Shift held gives 0x1 | 0x4 = 0x5.
    uint32_t f = 0;
    if (buttons & Qt::LeftButton)
        f |= 0x1;
    if (buttons & Qt::RightButton)
        f |= 0x2;
    if (mods & Qt::ShiftModifier)
        f |= 0x4;
    if (mods & Qt::ControlModifier)
        f |= 0x8;
    if (buttons & Qt::MiddleButton)
        f |= 0x10;
    return f;
}

}  // namespace

// ---- construction ----

dw_control::dw_control(QWidget* parent) : QAbstractScrollArea(parent), store_(new dw_store(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too: the resize cursor and the mousemove events depend
    // on them.
    viewport()->setMouseTracking(true);
    // Opaque painting lets Qt move what is shown when scrolling and repaint
    // only the part that comes into view.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_link_ = store_->set_view_provider(*this);

    // While drawing is off nothing is laid out either: SetRedraw(true) sets
    // the scroll bars once for all the changes made meanwhile, so that rows
    // appended one by one cost no layout each.
    const auto repaint = [this] {
        if (!redraw_)
            return;
        update_scrollbars();
        viewport()->update();
    };
    const auto rows_changed = [this, repaint] {
        // The field belongs to a row number, which may stand for another row after the change.
        close_editor();
        // A list with rows always has a current row, as after a retrieve.
        if (store_->GetRow() == 0 && store_->RowCount() > 0)
            store_->SetRow(1);
        repaint();
    };
    // callbacks_ is the context of the store's connections. As a member it goes before the base
    // class destroys the control's children, and Qt ends the connections with it, so that no late
    // signal reaches a half-destroyed list.
    connect(store_, &dw_store::definition_reset, &callbacks_, [this] { on_definition_reset(); });
    connect(store_, &dw_store::objects_changed, &callbacks_, repaint);
    // The zoom is a property of the datawindow itself, so it is read again only when that name is
    // among the changed ones. The edit field is placed last, once zoom and scroll bars are
    // settled.
    connect(store_, &dw_store::properties_changed, &callbacks_,
            [this, repaint](const QStringList& names) {
                if (names.contains(QStringLiteral("datawindow")))
                    apply_zoom();
                repaint();
                place_editor();
            });
    connect(store_, &dw_store::rows_reset, &callbacks_, rows_changed);
    connect(store_, &dw_store::rows_inserted, &callbacks_, rows_changed);
    connect(store_, &dw_store::rows_removed, &callbacks_, rows_changed);
    // A new value moves no scroll bar, so painting again is enough.
    connect(store_, &dw_store::item_changed, &callbacks_, [this] { viewport()->update(); });
    connect(store_, &dw_store::current_changed, &callbacks_,
            [this](int32_t row, int column) { on_current_changed(row, column); });
    // hpos_units_ is the scroll position that counts, the bar's pixels only its rounded image. A
    // scroll by the user is converted back to units; where the code moves the bar itself,
    // setting_hpos_ keeps this slot from replacing the exact units with rounded ones.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!setting_hpos_)
            hpos_units_ = units_x(value);
    });
    dw_accessible_attach(*this);
}

dw_control::~dw_control() = default;

// ---- units ----

double dw_control::px_x(double units) const {
    // Zoom is a percentage: at 200 the same units give twice the pixels. The result keeps its
    // fraction, and callers that need whole pixels round it.
    return dw_drawable(convert_units(units, unit_conversion::x_units_to_pixels, dpi_) * zoom_ /
                       100.0);
}

double dw_control::px_y(double units) const {
    return dw_drawable(convert_units(units, unit_conversion::y_units_to_pixels, dpi_) * zoom_ /
                       100.0);
}

// The way back, rounded to whole units, so a trip from units to pixels and back may not end at the
// same number. It divides by zoom_, which must not be 0 here: on_definition_reset sets it to 0 and
// calls apply_zoom before anything is converted.
int dw_control::units_x(double px) const {
    return int(
        std::lround(convert_units(px, unit_conversion::x_pixels_to_units, dpi_) * 100.0 / zoom_));
}

int dw_control::units_y(double px) const {
    return int(
        std::lround(convert_units(px, unit_conversion::y_pixels_to_units, dpi_) * 100.0 / zoom_));
}

// Band heights are whole pixels, so that scrolling moves rows by whole pixels.
double dw_control::header_px() const {
    const dw_band* b = store_->definition().band(u"header");
    return b ? std::round(px_y(b->properties.value(u"height").toDouble())) : 0;
}

double dw_control::row_px() const {
    const dw_band* b = store_->definition().band(u"detail");
    return b ? std::round(px_y(b->properties.value(u"height").toDouble())) : 0;
}

int32_t dw_control::visible_rows() const {
    const double rh = row_px();
    if (rh <= 0)
        return 0;
    return std::max(1, int(std::floor((viewport()->height() - header_px()) / rh)));
}

int32_t dw_control::first_visible_row() const {
    // The vertical bar counts rows scrolled past, not pixels: value 0 shows row 1 first.
    return store_->RowCount() > 0 ? verticalScrollBar()->value() + 1 : 0;
}

int32_t dw_control::last_visible_row() const {
    const int32_t first = first_visible_row();
    if (first == 0)
        return 0;
    const double rh = row_px();
    // Rounded up, unlike visible_rows: a row cut off at the bottom counts as shown. Without a row
    // height nothing is shown, and the result below is first - 1, an empty range.
    const int32_t shown =
        rh > 0 ? int32_t(std::ceil((viewport()->height() - header_px()) / rh)) : 0;
    // From row 4 with 8 rows of room the last is 11, or 10 when the store has only 10 rows.
    return std::clamp(first + shown - 1, first - 1, store_->RowCount());
}

// ---- what only the window knows ----

std::optional<QString> dw_control::describe(const QString& path) {
    // The answer comes from hpos_units_, not from the bar, so that a position set in units reads
    // back without the rounding to pixels.
    if (path == u"datawindow.horizontalscrollposition")
        return QString::number(std::lround(hpos_units_));
    if (path == u"datawindow.horizontalscrollmaximum")
        return QString::number(units_x(horizontalScrollBar()->maximum()));
    if (path == u"datawindow.firstrowonpage")
        return QString::number(first_visible_row());
    // Includes a row that is only partly in view.
    if (path == u"datawindow.lastrowonpage")
        return QString::number(last_visible_row());
    // Rows scrolled past, in units of the detail band's height.
    if (path == u"datawindow.verticalscrollposition")
        if (const dw_band* detail = store_->definition().band(u"detail"))
            return QString::number(int64_t(verticalScrollBar()->value()) *
                                   detail->properties.value(u"height").toInt());
    // No value means that the path is none of the window's own.
    return std::nullopt;
}

std::optional<dw_value> dw_control::call(const QString& name, const std::vector<dw_value>& args,
                                         int32_t row) {
    return pages_.call(name, args, row);
}

// The list's own PDF, with its progress and Cancel (dw_save_pdf_with_progress).
// Why a job failed goes back with the result, for whoever asked for the save
// to tell. The list holds still while the job runs (job_running).
int32_t dw_control::save_pdf(dw_store& store, const QString& file, QString& reason) {
    // Set for the whole job and cleared before job_ended is sent, so that whoever hears the signal
    // finds the list free again.
    job_running_ = true;
    const int32_t result = dw_save_pdf_with_progress(*this, pages_, store, file, reason);
    job_running_ = false;
    emit job_ended();
    return result;
}

// Three results: an error text when the value is refused, an empty text when the position is set,
// and no value when the path is not handled here.
std::optional<QString> dw_control::modify(const QString& path, const QString& value) {
    if (path == u"datawindow.horizontalscrollposition") {
        bool ok = false;
        const double units = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(units))
            return QStringLiteral("The scroll position must be a number");
        QScrollBar* bar = horizontalScrollBar();
        // Held within the bar's range, so that a position past the end scrolls to the end.
        const int px = std::clamp(int(std::lround(px_x(units))), bar->minimum(), bar->maximum());
        setting_hpos_ = true;
        bar->setValue(px);
        setting_hpos_ = false;
        // The asked units are kept when the bar could go there. Otherwise the position is where it
        // stopped: with a maximum of 500 pixels, a request for 700 stores the units of 500.
        hpos_units_ = px == int(std::lround(px_x(units))) ? units : units_x(px);
        return QString();
    }
    // Cutting the 6 characters of ".width" leaves the object's name. While linking_ is set, a
    // width is passed over here like any other path.
    if (path.endsWith(u".width") && !linking_)
        return link_grid_width(path.left(path.size() - 6), value);
    return std::nullopt;
}

// ---- scrolling and zoom ----

void dw_control::update_scrollbars() {
    const int32_t rows = store_->RowCount();
    const int32_t shown = visible_rows();
    QScrollBar* v = verticalScrollBar();
    // The last value still fills the window: 100 rows with 7 fitting give 0 to 93, and at 93 rows
    // 94 to 100 are shown.
    v->setRange(0, std::max(0, rows - shown));
    v->setPageStep(std::max(1, shown));
    v->setSingleStep(1);

    // The width to scroll over is the rightmost edge of the header and detail objects, in units.
    double right = 0;
    const dw_definition& def = store_->definition();
    for (const dw_object& o : def.objects) {
        const band_kind b = band_of(o.band());
        if (b != band_kind::header && b != band_kind::detail)
            continue;
        if (o.properties.value(u"visible") == u"0")
            continue;
        const QString* x = o.properties.find(u"x");
        const QString* w = o.properties.find(u"width");
        // A place or width given by an expression has no one number to measure, so such an object
        // does not widen the range.
        if (!x || !w || has_expression(x) || has_expression(w))
            continue;
        right = std::max(right, x->toDouble() + w->toDouble());
    }
    QScrollBar* h = horizontalScrollBar();
    // Rounded up, so that the last part of a pixel can still be scrolled into view.
    const int content = int(std::ceil(px_x(right)));
    // A smaller range may make the bar move its value and signal it; the flag keeps that from
    // overwriting hpos_units_ before the test below.
    setting_hpos_ = true;
    h->setRange(0, std::max(0, content - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, int(px_x(100))));
    setting_hpos_ = false;
    // The bar's place is taken over only when it no longer matches the stored units, as when the
    // range shrank. Otherwise the units stay as they were, without rounding.
    if (h->value() != int(std::lround(px_x(hpos_units_))))
        hpos_units_ = units_x(h->value());
}

void dw_control::apply_zoom() {
    bool ok = false;
    const int z = store_->definition().datawindow.value(u"zoom").toInt(&ok);
    // A zoom that is missing, no number, zero or negative counts as 100.
    const int zoom = ok && z > 0 ? z : 100;
    if (zoom == zoom_)
        return;
    // The scroll position stays the same in units.
    const double hpos = hpos_units_;
    // zoom_ must change before the calls below, which all convert with it.
    zoom_ = zoom;
    fonts_.clear();
    // This sees the bar still at the old zoom's pixels and may take hpos_units_ from there: going
    // from 100 to 200, a position of 300 units would become about 150. The saved hpos puts it
    // right afterwards.
    update_scrollbars();
    setting_hpos_ = true;
    horizontalScrollBar()->setValue(int(std::lround(px_x(hpos))));
    setting_hpos_ = false;
    hpos_units_ = hpos;
    place_editor();
    viewport()->update();
}

// dx is in pixels but dy in rows, as the vertical bar counts them: three rows down arrive as dy =
// -3, which at 40 pixels a row moves the picture by -120. The header stays where it is; only the
// area below it is moved.
void dw_control::scrollContentsBy(int dx, int dy) {
    // Nothing is moved while drawing is off; SetRedraw(true) paints the whole viewport again.
    if (!redraw_)
        return;
    if (dx != 0)
        viewport()->scroll(dx, 0);
    if (dy != 0) {
        // Limited to the viewport, so that a header taller than the window leaves an empty row
        // area and not one of negative height.
        const int hdr = int(std::min(header_px(), double(viewport()->height())));
        const QRect rows(0, hdr, viewport()->width(), viewport()->height() - hdr);
        // A move as far as the rows' height or more shows none of them again
        // (and may be more pixels than an int holds).
        const double distance = dy * row_px();
        if (std::abs(distance) < rows.height())
            viewport()->scroll(0, int(distance), rows);
        else
            viewport()->update(rows);
        // The foreground layer may reach down into the rows.
        viewport()->update(QRect(0, 0, viewport()->width(), hdr));
    }
    place_editor();
}

void dw_control::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The size decides how many rows fit and how much width is hidden, and so both ranges.
    update_scrollbars();
}

// Scrolls without changing the current row. The row comes first in the window unless the bar's end
// stops it: with 100 rows and 7 fitting, row 98 asks for 97, gets 93 and shows rows 94 to 100.
int32_t dw_control::ScrollToRow(int32_t row) {
    if (row < 1 || row > store_->RowCount())
        return -1;
    verticalScrollBar()->setValue(row - 1);
    return 1;
}

bool dw_control::live_scroll() const {
    return verticalScrollBar()->hasTracking();
}

// Without tracking a bar reports its new value only when the slider is released, so the list
// stands still during the drag. Both bars are set together, which is why live_scroll need ask only
// one.
void dw_control::set_live_scroll(bool live) {
    verticalScrollBar()->setTracking(live);
    horizontalScrollBar()->setTracking(live);
}

// A plain switch, not a count: after two calls with false, one with true turns drawing on again.
// The scroll bars are brought up to date before the repaint, since the changes made meanwhile
// skipped them.
int32_t dw_control::SetRedraw(bool redraw) {
    if (redraw == redraw_)
        return 1;
    redraw_ = redraw;
    viewport()->setUpdatesEnabled(redraw);
    if (redraw) {
        update_scrollbars();
        viewport()->update();
    }
    return 1;
}

void dw_control::SetRowFocusIndicator(dw_focus_indicator indicator) {
    focus_indicator_ = indicator;
    viewport()->update();
}

void dw_control::on_definition_reset() {
    close_editor();
    // No row has the number 0, so the first row made current in the new definition is reported
    // even if it has the same number as the old one.
    notified_row_ = 0;
    notified_column_ = 0;
    fonts_.clear();
    // Never equal to a zoom read from the definition, so apply_zoom does not return early.
    zoom_ = 0;  // read again
    hpos_units_ = 0;
    apply_zoom();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    update_scrollbars();
    viewport()->update();
}

// ---- current row and column ----

void dw_control::on_current_changed(int32_t, int) {
    // The arguments are not needed: notify_focus reads row and column from the store. During
    // move_to it waits, so that a change of row and column together is reported once, when both
    // are set.
    viewport()->update();
    if (!moving_)
        notify_focus();
}

// Compares with what was last reported, so calling it without a change sends nothing. Going from
// row 2 to row 5 in the same column sends both events, the row's first; a change of column alone
// sends only itemfocuschanged.
void dw_control::notify_focus() {
    const int32_t row = store_->GetRow();
    const int column = store_->GetColumn();
    const bool row_changed = row != notified_row_;
    const bool item_changed = row_changed || column != notified_column_;
    // Stored before the events go out: a handler may move the row itself and come back here, and
    // must then be compared with this move, not the one before.
    notified_row_ = row;
    notified_column_ = column;
    if (row_changed)
        rowfocuschanged(row);
    if (item_changed)
        itemfocuschanged(row, column_handle(column));
}

// Scrolls no further than needed. With 7 rows fitting and rows 11 to 17 shown, row 20 sets the bar
// to 13 (rows 14 to 20) and row 5 sets it to 4, making row 5 the first.
void dw_control::ensure_visible(int32_t row) {
    if (row < 1)
        return;
    QScrollBar* v = verticalScrollBar();
    const int32_t shown = visible_rows();
    if (row - 1 < v->value())
        v->setValue(row - 1);
    else if (shown > 0 && row > v->value() + shown)
        v->setValue(row - shown);
}

// The common way for clicks, keys and the Set functions to move. Column 0 keeps the current
// column. A row or column out of range, a refused edit or a refusing rowfocuschanging gives -1
// before the store is touched; moving to where the list already stands gives 1 and only scrolls
// the row into view.
int32_t dw_control::move_to(int32_t row, int column) {
    const int32_t current = store_->GetRow();
    if (row < 1 || row > store_->RowCount())
        return -1;
    if (column > store_->column_count())
        return -1;
    const bool new_row = row != current;
    const bool new_column = column > 0 && column != store_->GetColumn();
    // The typed text must be accepted while its row and column are still current; if it is not,
    // the field stays open and nothing moves.
    if (is_editing() && (new_row || new_column)) {
        if (accept_edit() != 1)
            return -1;
        close_editor();
    }
    // Asked only for a change of row, never for one of column alone.
    if (new_row && rowfocuschanging(current, row) != 0)
        return -1;
    // Holds back on_current_changed while the store changes row and then column; notify_focus
    // below reports the result of both.
    moving_ = true;
    int32_t rc = 1;
    if (new_row)
        rc = store_->SetRow(row);
    if (rc == 1 && new_column)
        rc = store_->SetColumn(column);
    moving_ = false;
    ensure_visible(row);
    notify_focus();
    return rc;
}

int32_t dw_control::SetRow(int32_t row) {
    if (row == 0)
        return -1;
    return move_to(row, 0);
}

int32_t dw_control::SetColumn(int column) {
    if (column < 1 || column > store_->column_count())
        return -1;
    // Without a current row move_to would refuse, so the column is set in the store directly,
    // after the same acceptance of an open edit.
    if (store_->GetRow() < 1) {
        if (is_editing() && accept_edit() != 1)
            return -1;
        close_editor();
        return store_->SetColumn(column);
    }
    return move_to(store_->GetRow(), column);
}

int32_t dw_control::SetColumn(const QString& column) {
    return SetColumn(store_->column_number(column));
}

// Left and right through the shown columns in their order on screen.
void dw_control::move_column(int step) {
    const layout l = build_layout();
    // In an empty list row 1 stands in, since visibility and x are asked for a row.
    const int32_t row = std::max(1, store_->GetRow());
    std::vector<std::pair<double, int>> columns;
    for (const item& it : l.detail)
        if (it.column >= 0 && shown(it, row))
            columns.emplace_back(number(*store_, *it.obj, it.name, u"x", row), it.column + 1);
    if (columns.empty())
        return;
    std::sort(columns.begin(), columns.end());
    const auto at = std::find_if(columns.begin(), columns.end(),
                                 [&](const auto& c) { return c.second == store_->GetColumn(); });
    // When the current column is not among those shown, the search starts outside the ends: of
    // three columns, a step right gives -1 + 1 = 0, the first, and a step left 3 - 1 = 2, the
    // last. There is no wrapping round.
    int index =
        at == columns.end() ? (step > 0 ? -1 : int(columns.size())) : int(at - columns.begin());
    index = std::clamp(index + step, 0, int(columns.size()) - 1);
    SetColumn(columns[index].second);
}

// ---- mouse, keys, focus ----

void dw_control::mousePressEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    // While a field is open the focus is its own and is not taken away here.
    if (!hasFocus() && !is_editing())
        setFocus(Qt::MouseFocusReason);
    const hit h = hit_at(pos);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    const dwobject dwo = handle(h.object);
    if (event->button() == Qt::LeftButton) {
        QString edge;
        // A press on a column's edge starts a resize and ends here: no click event is sent and the
        // current row stays.
        if (resize_edge_at(pos, &edge)) {
            resizing_ = edge;
            resize_start_x_ = pos.x();
            resize_start_width_ = store_->Describe(edge + QStringLiteral(".width")).toInt();
            return;
        }
        lbuttondown(key_flags(event->buttons(), event->modifiers()), x, y);
        // Kept for the release, which counts as a button click only on the same object and row.
        pressed_ = h;
        // A handler that returns other than 0 stops the press here. So does a press outside the
        // detail rows, which has no row to move to.
        if (clicked(x, y, h.row, dwo) != 0 || h.band != u"detail" || h.row < 1)
            return;
        // Looked up only after clicked, whose handler may have changed the definition. An object
        // that is no column gives 0, so that only the row moves and no field opens.
        const dw_object* o = store_->definition().object(h.object);
        const int column = o ? store_->definition().column_of_object(*o) + 1 : 0;
        // The focus events of the move may change the definition: the field
        // finds its object again by name.
        if (move_to(h.row, column) == 1 && column > 0)
            open_editor(h.object, h.row);
    } else if (event->button() == Qt::RightButton) {
        rbuttondown(x, y, h.row, dwo);
    }
}

void dw_control::mouseReleaseEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    // The end of a resize is no click: neither lbuttonup nor buttonclicked is sent.
    if (event->button() == Qt::LeftButton && !resizing_.isEmpty()) {
        resizing_.clear();
        return;
    }
    const hit h = hit_at(pos);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    const dwobject dwo = handle(h.object);
    if (event->button() == Qt::LeftButton) {
        lbuttonup(x, y, h.row, dwo);
        // Pressing a button and letting go elsewhere cancels it. lbuttonup has been sent by then
        // in either case.
        if (!h.object.isEmpty() && h.object == pressed_.object && h.row == pressed_.row &&
            dwo.type() == u"button")
            buttonclicked(h.row, 0, dwo);
        pressed_ = hit{};
    } else if (event->button() == Qt::RightButton) {
        rbuttonup(x, y, h.row, dwo);
    }
}

void dw_control::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    last_pos_ = pos;
    if (!resizing_.isEmpty()) {
        // Measured from the start of the drag and not from the last move, so that rounding does
        // not add up. The width stays at least 1: starting at 300 and dragging 400 units left
        // gives 1, not -100.
        const int width = std::max(1, resize_start_width_ + units_x(pos.x() - resize_start_x_));
        store_->Modify(QStringLiteral("%1.width=%2").arg(resizing_).arg(width));
        return;
    }
    QString column;
    // Only whether there is an edge matters here; the name it yields is not used.
    viewport()->setCursor(resize_edge_at(pos, &column) ? Qt::SplitHCursor : Qt::ArrowCursor);
    const int x = units_x(pos.x());
    const int y = units_y(pos.y());
    mousemove(key_flags(event->buttons(), event->modifiers()), x, y);
    const hit h = hit_at(pos);
    dwnmousemove(x, y, h.row, handle(h.object));
}

void dw_control::leaveEvent(QEvent* event) {
    // Without a value the pointer is known to be off the list.
    last_pos_.reset();
    QAbstractScrollArea::leaveEvent(event);
}

bool dw_control::viewportEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Leave:
            last_pos_.reset();
            break;
        case QEvent::Move:
            // The edit field moves with the viewport, as a child of it would.
            if (QWidget* field = edit_field()) {
                // The field is shifted by the same distance as the viewport, then clipped again
                // for its new place.
                const auto* move = static_cast<QMoveEvent*>(event);
                field->move(field->pos() + move->pos() - move->oldPos());
                clip_editor();
            }
            break;
        case QEvent::Resize:
            clip_editor();
            break;
        default:
            break;
    }
    // Passed on in every case: the base class hands the viewport's paint, mouse and resize events
    // to the control's handlers.
    return QAbstractScrollArea::viewportEvent(event);
}

// Each move keeps the column (0) and is held to the rows there are. In an empty list the row comes
// out as 1 or 0, and move_to refuses both. Home and End without Ctrl go to the base class.
void dw_control::keyPressEvent(QKeyEvent* event) {
    const int32_t row = store_->GetRow();
    const int32_t page = visible_rows();
    switch (event->key()) {
        case Qt::Key_Up:
            move_to(std::max(1, row - 1), 0);
            return;
        case Qt::Key_Down:
            move_to(std::min(store_->RowCount(), row + 1), 0);
            return;
        case Qt::Key_PageUp:
            move_to(std::max(1, row - page), 0);
            return;
        case Qt::Key_PageDown:
            move_to(std::min(store_->RowCount(), row + page), 0);
            return;
        case Qt::Key_Home:
            if (event->modifiers() & Qt::ControlModifier) {
                move_to(1, 0);
                return;
            }
            break;
        case Qt::Key_End:
            if (event->modifiers() & Qt::ControlModifier) {
                move_to(store_->RowCount(), 0);
                return;
            }
            break;
        case Qt::Key_Left:
        // Tab and Backtab arrive here when focusNextPrevChild has declined them.
        case Qt::Key_Backtab:
            move_column(-1);
            return;
        case Qt::Key_Right:
        case Qt::Key_Tab:
            move_column(1);
            return;
        case Qt::Key_F2:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            edit_current();
            return;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool dw_control::focusNextPrevChild(bool next) {
    // In a list that takes typing Tab moves between the columns, as in the
    // run time's lists (keyPressEvent); a list that takes none is one stop
    // on the way from control to control.
    if (takes_typing())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void dw_control::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    getfocus();
}

// ---- timers ----

int32_t dw_control::set_timer(int id, int ms) {
    // Refused before the map is touched, so that no entry without a timer is left behind.
    if (ms < 0)
        return -1;
    // A reference into the map: a new id gets its timer here, while a known one is started again
    // with the new interval. The timers all call the same timer() event, which is not told the id.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this] { timer(); });
    }
    t->start(ms);
    return 1;
}

int32_t dw_control::kill_timer(int id) {
    const auto found = timers_.find(id);
    if (found == timers_.end())
        return 0;
    const bool was_running = found->second->isActive();
    found->second->stop();
    // Not deleted at once: the call may come from timer() itself, while this QTimer is still
    // sending its signal.
    found->second->deleteLater();
    timers_.erase(found);
    // 1 only if it was running; an unknown id gives 0 as well.
    return was_running ? 1 : 0;
}

// ---- events: nothing in the base ----

int32_t dw_control::clicked(int, int, int32_t, const dwobject&) {
    // 0 lets mousePressEvent go on to move the row and open the field.
    return 0;
}
int32_t dw_control::rbuttondown(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::rbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::lbuttondown(uint32_t, int, int) {
    // Runs before clicked, and its result does not hold up the press.
    return 0;
}
int32_t dw_control::lbuttonup(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::dwnmousemove(int, int, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::mousemove(uint32_t, int, int) {
    // Sent before dwnmousemove for the same move, and not at all during a column resize.
    return 0;
}
int32_t dw_control::itemfocuschanged(int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::rowfocuschanged(int32_t) {
    return 0;
}
int32_t dw_control::rowfocuschanging(int32_t, int32_t) {
    // 0 allows the move; an override returning anything else keeps the current row.
    return 0;
}
int32_t dw_control::buttonclicked(int32_t, int32_t, const dwobject&) {
    return 0;
}
int32_t dw_control::getfocus() {
    return 0;
}
int32_t dw_control::editaction() {
    return 0;
}
int32_t dw_control::timer() {
    // An override sees one call for each timeout, whichever id it was set under.
    return 0;
}

}  // namespace tarnvik
