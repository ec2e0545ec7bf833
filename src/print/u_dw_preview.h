#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <cstdint>
#include <list>
#include <memory>

#include "runtime/datawindow/dw_report_provider.h"
#include "runtime/datawindow/dw_store.h"

namespace tarnvik {

// The print preview's report control: a report (a store with its definition,
// rows and print properties) shown as the pages it prints, in rows of as many
// pages as fit across, at the preview's own zoom
// (datawindow.print.preview.zoom, a view scale: the pages do not change), with
// rulers along the top and the left while datawindow.print.preview.rulers is
// "yes".
//
// The page in view is the page the user went to, or after a scroll the first
// page of the row at the top of the view; the report's page answers
// (Evaluate('Page()',0), DataWindow.FirstRowOnPage) follow it. Only the pages
// in view are painted, each from an image kept until the report changes; a
// page too large to keep is painted directly, clipped to the view. After a
// change of zoom the pages in view show at once from their images at the old
// zoom, scaled, and are painted anew at the new zoom one by one, a page a
// turn of the event loop.
//
// Every page request, key and scroll ends in ue_scrolled, posted, which tells
// the window through scrolled().
class u_dw_preview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit u_dw_preview(QWidget* parent = nullptr);
    ~u_dw_preview() override;

    dw_store& store() { return store_; }
    dw_report& report() { return provider_.report(); }

    // The page in view, 1 to page_count().
    int32_t current_page() const;
    int32_t page_count() const;
    // The view's room for pages in pixels (the rulers excluded).
    QSize view_size() const;
    // The zoom in percent.
    int32_t zoom() const { return zoom_; }
    bool rulers_shown() const { return rulers_; }

    // A page code: -1 first, -2 previous, -3 next, -4 last page; 1 or more a
    // page number (past the last page: the last). The view jumps to the page
    // directly. Other codes are ignored.
    Q_INVOKABLE void ue_scroll_to_page(int32_t al_page);
    // Tells the window that the page in view or the page count may have changed.
    Q_INVOKABLE void ue_scrolled();
    // Sets the zoom, 10 to 400 percent, and stays on the page in view: 1, 0
    // when it is the zoom already, -1 for a zoom outside that range.
    Q_INVOKABLE int16_t ue_dwn_zoom(int32_t ai_zoom);

    // The least and greatest zoom in percent.
    static constexpr int32_t min_zoom = 10;
    static constexpr int32_t max_zoom = 400;

    // The paper may turn while the report stays as it is: a report that
    // leaves its orientation to the printer follows the printer's setup.
    // Lays the pages out anew when their paper is no longer the one laid out
    // (each paint asks too).
    void follow_paper();

    // Pages kept as images (benchmarks and tests): how many are kept now, and
    // how many pages in view still show from an image of another zoom.
    int cached_pages() const { return int(cache_.size()); }
    int stale_pages_in_view();

signals:
    void scrolled();
    void zoom_changed(int32_t zoom);
    // A paint of the view has completed.
    void page_painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class ruler_bar;
    // The report's pages, and its Save As as PDF as a list's: with the
    // pages told and Cancel over this window.
    class report_pages final : public dw_report_provider {
    public:
        report_pages(dw_store& store, u_dw_preview& view)
            : dw_report_provider(store), view_(view) {}
        using dw_report_provider::save_pdf;
        int32_t save_pdf(dw_store& store, const QString& file, QString& reason) override;

    private:
        u_dw_preview& view_;
    };
    struct cached_page {
        int32_t page;
        int32_t zoom;  // the zoom it was painted at
        QImage image;
    };

    // The report changed: pages, size or properties may differ. The pages
    // are laid out anew before they are next needed.
    void report_changed();
    // Pages per row, the page's size on screen and the scroll ranges, when
    // the report or the view's size changed since they were worked out.
    void lay_out();
    void ensure_laid_out();
    double scale() const;  // screen pixels per report pixel
    QSize page_size_on_screen() const;
    // The page's rectangle in content coordinates (before scrolling).
    QRect page_rect(int32_t page);
    QPoint content_origin() const;  // the content's top left in the viewport
    void set_current_page(int32_t page);
    void show_page(int32_t page);
    // The page whose row is at the top of the view.
    int32_t page_at_top() const;
    // The page's image at the zoom in view, painted now when it is not kept;
    // null for a page too large to keep.
    const QImage* page_image(int32_t page);
    // An image of the page kept from another zoom, else null.
    const QImage* stale_image(int32_t page) const;
    void forget(std::list<cached_page>::iterator entry);
    void drop_cache();
    // The pages of the view's rows, first to last.
    std::pair<int32_t, int32_t> pages_in_view();
    // Paints the first page in view that shows from another zoom anew, and
    // asks for another turn while such pages remain.
    void refine_next();
    void place_rulers();
    void update_rulers();

    dw_store store_;
    report_pages provider_;
    dw_view_link link_;
    int32_t zoom_ = 100;
    bool rulers_ = false;
    int32_t current_page_ = 1;
    int32_t pages_ = 1;
    int columns_ = 1;
    QSize page_px_;      // one page on screen
    QSizeF laid_paper_;  // the report's page as laid out, at 96 dpi
    bool scrolling_to_page_ = false;
    bool layout_dirty_ = true;
    bool zooming_ = false;  // a change of zoom keeps the page images
    bool refine_scheduled_ = false;
    bool scrolled_posted_ = false;
    std::list<cached_page> cache_;  // most recently used first
    qsizetype cache_bytes_ = 0;
    ruler_bar* top_ruler_ = nullptr;
    ruler_bar* left_ruler_ = nullptr;
};

}  // namespace tarnvik
