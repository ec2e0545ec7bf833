/*
 * Shows a report's pages in a scrolling grid and keeps current page, zoom and rulers in step with
 * the store. A change in the store only marks the layout dirty; lay_out runs later, from a paint
 * or a method that needs the geometry, and turns zoom, page count and viewport width into columns,
 * rows and scroll ranges. Painting goes through a cache of page images; after a zoom the old
 * images stand in, scaled, while refine_next works from a timer. Scrolling picks the current page,
 * except while scrolling_to_page_ marks a scroll made by the code itself.
 */
#include "print/u_dw_preview.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "runtime/datawindow/dw_pdf_progress.h"
#include "runtime/events.h"
#include "runtime/painter_scope.h"

namespace tarnvik {

namespace {

// Room between pages and around them, and the rulers' breadth, in pixels.
constexpr int gap = 12;
constexpr int ruler_breadth = 20;
// Page images are kept up to this many bytes in all; a page larger than a
// quarter of it is painted directly each time.
constexpr qsizetype cache_limit = qsizetype(128) << 20;

}  // namespace

// A ruler along the top or the left of the pages: the report draws it, at
// the page in view.
class u_dw_preview::ruler_bar : public QWidget {
public:
    ruler_bar(u_dw_preview& owner, Qt::Orientation orientation)
        : QWidget(&owner), owner_(owner), orientation_(orientation) {
        setObjectName(orientation == Qt::Horizontal ? QStringLiteral("ruler_top")
                                                    : QStringLiteral("ruler_left"));
        // Qt does not clear the ruler before paintEvent, so what paint_ruler draws has to cover
        // the whole rect().
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect page =
            owner_.page_rect(owner_.current_page()).translated(owner_.content_origin());
        // A position in the viewport serves for the ruler too, because place_rulers lines each
        // ruler up with the viewport's edge.
        const double origin = orientation_ == Qt::Horizontal ? page.left() : page.top();
        owner_.report().paint_ruler(painter, orientation_, rect(), origin, 96.0 * owner_.scale());
    }

private:
    u_dw_preview& owner_;
    Qt::Orientation orientation_;
};

int32_t u_dw_preview::report_pages::save_pdf(dw_store& store, const QString& file,
                                             QString& reason) {
    return dw_save_pdf_with_progress(view_, *this, store, file, reason);
}

u_dw_preview::u_dw_preview(QWidget* parent)
    : QAbstractScrollArea(parent),
      provider_(store_, *this),
      link_(store_.set_view_provider(provider_)) {
    setObjectName(QStringLiteral("dw_report"));
    setAccessibleName(QStringLiteral("Page"));  // as a screen reader tells the area
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Qt leaves the background alone, so paintEvent has to fill the exposed area itself before it
    // draws pages.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    top_ruler_ = new ruler_bar(*this, Qt::Horizontal);
    left_ruler_ = new ruler_bar(*this, Qt::Vertical);
    top_ruler_->hide();
    left_ruler_->hide();

    // Each of these changes can alter the pages. They share one slot that only marks the layout,
    // so a burst of them costs one layout.
    for (auto signal : {&dw_store::definition_reset, &dw_store::objects_changed,
                        &dw_store::rows_reset, &dw_store::sorted, &dw_store::filtered})
        connect(&store_, signal, this, &u_dw_preview::report_changed);
    connect(&store_, &dw_store::properties_changed, this, &u_dw_preview::report_changed);
    connect(&store_, &dw_store::rows_inserted, this, &u_dw_preview::report_changed);
    connect(&store_, &dw_store::rows_removed, this, &u_dw_preview::report_changed);
    connect(&store_, &dw_store::item_changed, this, &u_dw_preview::report_changed);
    // Marks the first layout and posts the first ue_scrolled; the rulers must exist by then.
    report_changed();
}

u_dw_preview::~u_dw_preview() = default;

int32_t u_dw_preview::page_count() const {
    return provider_.report().page_count();
}

int32_t u_dw_preview::current_page() const {
    // The stored page can lie past the end of a report that has become shorter: page 8 of 5 reads
    // as 5, and the next lay_out stores that.
    return std::clamp(current_page_, 1, page_count());
}

QSize u_dw_preview::view_size() const {
    return viewport()->size();
}

double u_dw_preview::scale() const {
    // Report pixels count 96 to the inch, so the screen's resolution comes in as well: zoom 150 at
    // 120 dpi gives 1.5 * 1.25 = 1.875.
    return zoom_ / 100.0 * logicalDpiX() / 96.0;
}

QSize u_dw_preview::page_size_on_screen() const {
    const QSizeF px = provider_.report().page_size_px() * scale();
    return QSize(std::max(1, int(std::lround(px.width()))),
                 std::max(1, int(std::lround(px.height()))));
}

void u_dw_preview::report_changed() {
    // Pages drawn at another zoom still show what the report holds.
    if (!zooming_)
        drop_cache();
    // The layout waits for the next paint or query, while the posted event reaches listeners after
    // the current call. scrolled_posted_ keeps a run of changes to one such event until
    // ue_scrolled clears it.
    layout_dirty_ = true;
    viewport()->update();
    if (!scrolled_posted_) {
        scrolled_posted_ = true;
        post_event(this, "ue_scrolled");
    }
}

void u_dw_preview::ensure_laid_out() {
    if (layout_dirty_)
        lay_out();
}

// Catches a paper size that changed without one of the connected signals, by comparing it with the
// size the last layout used.
void u_dw_preview::follow_paper() {
    if (!layout_dirty_ && provider_.report().page_size_px() != laid_paper_)
        report_changed();
}

void u_dw_preview::lay_out() {
    // Cleared first, because show_page below comes back through page_rect to ensure_laid_out and
    // would otherwise recurse without end.
    layout_dirty_ = false;
    const int32_t zoom = provider_.report().preview_zoom();
    zoom_ = std::clamp(zoom, min_zoom, max_zoom);
    const bool rulers = provider_.report().rulers();
    if (rulers != rulers_) {
        // Stored before place_rulers, whose new margins can resize the viewport and mark the
        // layout dirty again; a nested lay_out then finds the rulers unchanged.
        rulers_ = rulers;
        place_rulers();
    }
    pages_ = page_count();
    laid_paper_ = provider_.report().page_size_px();
    page_px_ = page_size_on_screen();
    const QSize view = viewport()->size();
    // As many columns as fit with a gap on both sides, but at least one and no more than there are
    // pages: a view of 1000 and pages 300 wide give 988 / 312 = 3. Seven pages then take (7 + 2) /
    // 3 = 3 rows.
    columns_ = std::clamp((view.width() - gap) / (page_px_.width() + gap), 1, std::max(1, pages_));
    const int rows = (pages_ + columns_ - 1) / columns_;
    const int64_t width = int64_t(columns_) * (page_px_.width() + gap) + gap;
    const int64_t height = int64_t(rows) * (page_px_.height() + gap) + gap;
    // The content is measured in 64 bits, since many large pages could overflow an int before the
    // range is cut to what a scroll bar takes.
    const auto range = [](int64_t content, int view_size) {
        return int(std::clamp<int64_t>(content - view_size, 0, INT32_MAX));
    };
    // A new range can move a bar's value, and scrollContentsBy would take that for the user's
    // scrolling and change the current page.
    scrolling_to_page_ = true;
    horizontalScrollBar()->setRange(0, range(width, view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setRange(0, range(height, view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    scrolling_to_page_ = false;
    show_page(current_page());
}

QPoint u_dw_preview::content_origin() const {
    // A grid narrower than the viewport is centred: three columns of 312 plus a gap make 948, so
    // in a view of 1000 it starts at 26. A wider one follows the scroll bar.
    const int width = columns_ * (page_px_.width() + gap) + gap;
    const int x = width < viewport()->width() ? (viewport()->width() - width) / 2
                                              : -horizontalScrollBar()->value();
    return {x, -verticalScrollBar()->value()};
}

QRect u_dw_preview::page_rect(int32_t page) {
    ensure_laid_out();
    // The result is in content coordinates; callers add content_origin for the viewport. With
    // three columns and pages of 300 by 400, page 5 has index 4, row 1 and column 1, so its corner
    // is at (324, 424).
    const int index = std::max(0, page - 1);
    const int row = index / columns_;
    const int column = index % columns_;
    return {gap + column * (page_px_.width() + gap), gap + row * (page_px_.height() + gap),
            page_px_.width(), page_px_.height()};
}

void u_dw_preview::set_current_page(int32_t page) {
    // Clamped to the page count of the last layout, and passed on to the provider so that both
    // hold the same page.
    current_page_ = std::clamp(page, 1, std::max(1, pages_));
    provider_.set_current_page(current_page_);
    if (rulers_) {
        top_ruler_->update();
        left_ruler_->update();
    }
}

void u_dw_preview::show_page(int32_t page) {
    set_current_page(page);
    const QRect rect = page_rect(current_page_);
    // The bar may stop short of a page in the last rows. Without the flag page_at_top would then
    // replace the page asked for with an earlier one.
    scrolling_to_page_ = true;
    verticalScrollBar()->setValue(rect.top() - gap);
    QScrollBar* across = horizontalScrollBar();
    // Moves sideways only when the page is not wholly in view, so stepping through pages keeps the
    // horizontal position where it can.
    if (rect.left() < across->value() || rect.right() > across->value() + viewport()->width())
        across->setValue(rect.left() - gap);
    scrolling_to_page_ = false;
}

int32_t u_dw_preview::page_at_top() const {
    const int row_height = page_px_.height() + gap;
    const int column_width = page_px_.width() + gap;
    const int rows = (pages_ + columns_ - 1) / columns_;
    // Adding the gap moves on to the next row once no more than a gap's breadth of the upper page
    // is left: with rows of 412, a value of 399 is still row 0 and 400 is row 1.
    const int row = std::clamp((verticalScrollBar()->value() + gap) / row_height, 0, rows - 1);
    const int column =
        std::clamp((horizontalScrollBar()->value() + gap) / column_width, 0, columns_ - 1);
    // The last row may be partly empty: row 2, column 2 of a grid of three columns would be page
    // 9, which becomes 7 in a report of seven.
    return std::min(pages_, row * columns_ + column + 1);
}

void u_dw_preview::ue_scroll_to_page(int32_t al_page) {
    ensure_laid_out();
    const int32_t count = page_count();
    const int32_t page = current_page();
    int32_t target = 0;
    // A positive number is a page, cut to the last one; -1 is the first page, -2 the previous, -3
    // the next and -4 the last. Any other value leaves the view alone and posts nothing.
    if (al_page >= 1)
        target = std::min(al_page, count);
    else if (al_page == -1)
        target = 1;
    else if (al_page == -2)
        target = std::max(1, page - 1);
    else if (al_page == -3)
        target = std::min(count, page + 1);
    else if (al_page == -4)
        target = count;
    else
        return;
    show_page(target);
    viewport()->update();
    post_event(this, "ue_scrolled");
}

void u_dw_preview::ue_scrolled() {
    // Cleared before listeners run, so a change they make to the report can post a new event.
    scrolled_posted_ = false;
    ensure_laid_out();
    emit scrolled();
}

int16_t u_dw_preview::ue_dwn_zoom(int32_t ai_zoom) {
    // Returns -1 for a zoom out of range, 0 when it is already set and 1 after a change; only the
    // last emits zoom_changed.
    if (ai_zoom < min_zoom || ai_zoom > max_zoom)
        return -1;
    ensure_laid_out();
    if (ai_zoom == zoom_)
        return 0;
    const int32_t page = current_page();
    // Lets report_changed keep the page images while Modify runs, as they stand in until pages are
    // painted at the new zoom. The zoom itself reaches zoom_ through lay_out, which reads it back
    // from the report.
    zooming_ = true;
    store_.Modify(QStringLiteral("datawindow.print.preview.zoom=%1").arg(ai_zoom));
    zooming_ = false;
    ensure_laid_out();
    show_page(page);
    emit zoom_changed(zoom_);
    return 1;
}

void u_dw_preview::drop_cache() {
    cache_.clear();
    cache_bytes_ = 0;
}

void u_dw_preview::forget(std::list<cached_page>::iterator entry) {
    // The size must be taken off before the erase, which destroys the image; cache_bytes_ stays
    // the sum over the list.
    cache_bytes_ -= entry->image.sizeInBytes();
    cache_.erase(entry);
}

const QImage* u_dw_preview::stale_image(int32_t page) const {
    for (const cached_page& c : cache_)
        if (c.page == page && c.zoom != zoom_)
            return &c.image;
    return nullptr;
}

const QImage* u_dw_preview::page_image(int32_t page) {
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->page == page && it->zoom == zoom_) {
            // The front is the most recently used entry. Splicing moves the node without copying
            // the image, so pointers to it stay valid.
            cache_.splice(cache_.begin(), cache_, it);
            return &cache_.front().image;
        }
    const qreal ratio = devicePixelRatioF();
    const QSize size = page_px_ * ratio;
    const qsizetype bytes = qsizetype(size.width()) * size.height() * 4;
    // Checked before anything is allocated. The quarter is 33,554,432 bytes: 2000 by 4000 device
    // pixels take 32,000,000 and are kept, 3000 by 3000 take 36,000,000 and give null.
    if (bytes > cache_limit / 4)
        return nullptr;
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is moved into the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale(), scale());
        report().paint_page(painter, page);
    }
    // The page's images of other zooms go, then the least recently used.
    for (auto it = cache_.begin(); it != cache_.end();)
        if (it->page == page)
            forget(it++);
        else
            ++it;
    while (!cache_.empty() && cache_bytes_ + bytes > cache_limit)
        forget(std::prev(cache_.end()));
    cache_.push_front({page, zoom_, std::move(image)});
    cache_bytes_ += cache_.front().image.sizeInBytes();
    return &cache_.front().image;
}

std::pair<int32_t, int32_t> u_dw_preview::pages_in_view() {
    ensure_laid_out();
    const int row_height = page_px_.height() + gap;
    const int rows = (pages_ + columns_ - 1) / columns_;
    const int top = verticalScrollBar()->value();
    // Counts whole rows, even if only a strip shows: with rows of 412, three columns and seven
    // pages, a view 600 high scrolled to 500 touches rows 1 and 2, so pages 4 to 7.
    const int first_row = std::clamp(top / row_height, 0, rows - 1);
    const int last_row = std::clamp((top + viewport()->height()) / row_height, 0, rows - 1);
    return {first_row * columns_ + 1, std::min(pages_, (last_row + 1) * columns_)};
}

int u_dw_preview::stale_pages_in_view() {
    const auto [first, last] = pages_in_view();
    int stale = 0;
    for (int32_t page = first; page <= last; ++page)
        if (stale_image(page) != nullptr)
            ++stale;
    return stale;
}

void u_dw_preview::refine_next() {
    // Takes one page per timer turn, so that input and paints get through in between. The flag is
    // set again when a further turn is queued, which keeps paintEvent from starting a second
    // chain.
    refine_scheduled_ = false;
    const auto [first, last] = pages_in_view();
    for (int32_t page = first; page <= last; ++page) {
        if (stale_image(page) == nullptr)
            continue;
        page_image(page);
        viewport()->update(page_rect(page).translated(content_origin()));
        refine_scheduled_ = true;
        QTimer::singleShot(0, this, &u_dw_preview::refine_next);
        return;
    }
    // Every page in view is sharp: the images of other zooms go.
    for (auto it = cache_.begin(); it != cache_.end();)
        if (it->zoom != zoom_)
            forget(it++);
        else
            ++it;
}

void u_dw_preview::paintEvent(QPaintEvent* event) {
    follow_paper();
    ensure_laid_out();
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, viewport()->palette().color(QPalette::Dark));
    const QPoint origin = content_origin();
    const int row_height = page_px_.height() + gap;
    const int rows = (pages_ + columns_ - 1) / columns_;
    // Subtracting the origin turns viewport into content coordinates, so only rows that touch the
    // exposed area are visited: scrolled by 500, its top at 0 falls in row 1.
    const int first_row = std::clamp((exposed.top() - origin.y()) / row_height, 0, rows - 1);
    const int last_row = std::clamp((exposed.bottom() - origin.y()) / row_height, 0, rows - 1);
    for (int row = first_row; row <= last_row; ++row)
        for (int column = 0; column < columns_; ++column) {
            const int32_t page = row * columns_ + column + 1;
            if (page > pages_)
                break;
            const QRect rect = page_rect(page).translated(origin);
            // The three pixels are the shadow's: a page must be drawn also when only its shadow is
            // exposed.
            if (!rect.adjusted(0, 0, 3, 3).intersects(exposed))
                continue;
            // A shadow to the right and below, as paper on a desk.
            painter.fillRect(rect.translated(3, 3), QColor(0, 0, 0, 90));
            // Asked before page_image, which would paint the report at once and hold up the first
            // view after a zoom.
            if (const QImage* stale = stale_image(page)) {
                // Scaled for now; painted anew once this paint is done.
                painter.save();
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(rect), *stale);
                painter.restore();
                if (!refine_scheduled_) {
                    refine_scheduled_ = true;
                    QTimer::singleShot(0, this, &u_dw_preview::refine_next);
                }
            } else if (const QImage* image = page_image(page)) {
                painter.drawImage(rect.topLeft(), *image);
            } else {
                const painter_scope page_scope(painter);
                // Clip and white ground are in viewport coordinates, so they come before the
                // painter is moved and scaled to the page.
                painter.setClipRect(rect & exposed);
                painter.fillRect(rect, Qt::white);
                painter.translate(rect.topLeft());
                painter.scale(scale(), scale());
                report().paint_page(painter, page);
            }
        }
    emit page_painted();
}

void u_dw_preview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    place_rulers();
    // Only marked here, so a drag of the window's edge does not lay out at every step unless
    // something asks for the geometry.
    layout_dirty_ = true;
}

void u_dw_preview::place_rulers() {
    const int breadth = rulers_ ? ruler_breadth : 0;
    // The margins go first, because they move the viewport whose geometry places the rulers.
    setViewportMargins(breadth, breadth, 0, 0);
    top_ruler_->setVisible(rulers_);
    left_ruler_->setVisible(rulers_);
    if (!rulers_)
        return;
    const QRect view = viewport()->geometry();
    top_ruler_->setGeometry(view.left(), view.top() - breadth, view.width(), breadth);
    left_ruler_->setGeometry(view.left() - breadth, view.top(), breadth, view.height());
}

void u_dw_preview::scrollContentsBy(int, int) {
    viewport()->update();
    // A scroll by the user makes the page at the top current; one made by show_page or lay_out has
    // its page already.
    if (!scrolling_to_page_) {
        set_current_page(page_at_top());
        post_event(this, "ue_scrolled");
    }
    if (rulers_) {
        top_ruler_->update();
        left_ruler_->update();
    }
}

void u_dw_preview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            // These four keys move by page and return, so the base class does not scroll for them
            // as well.
            ue_scroll_to_page(-3);
            return;
        case Qt::Key_PageUp:
            ue_scroll_to_page(-2);
            return;
        case Qt::Key_Home:
            ue_scroll_to_page(-1);
            return;
        case Qt::Key_End:
            ue_scroll_to_page(-4);
            return;
        default:
            break;
    }
    QAbstractScrollArea::keyPressEvent(event);
    // Every key refreshes what the window shows of the page, also one that
    // scrolls nothing.
    post_event(this, "ue_scrolled");
}

}  // namespace tarnvik
