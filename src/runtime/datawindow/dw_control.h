#pragma once

#include "dw_painter.h"
#include "dw_providers.h"
#include "dw_report_provider.h"
#include "dw_store.h"
#include "dwobject.h"

#include "runtime/units.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QComboBox;
class QTimer;

namespace tarnvik {

// How the current row is marked (SetRowFocusIndicator).
enum class dw_focus_indicator { off, focus_rect };

// The list control: shows the rows of its store as the definition lays them
// out (grid and tabular definitions: a header band over detail rows), paints
// itself from the definition's objects and their evaluated properties (by
// dw_painter, which draws the printed page too), and raises the run time's
// list events.
//
// Geometry stays in definition units; it becomes pixels only when painting
// (x 7/32 px, y 1/4 px per unit, scaled by the screen's dpi and the zoom).
// Every paint evaluates the properties again, so an object whose x is an
// expression over other objects' geometry follows them when they are resized
// or moved. In a grid definition (processing 1) a column's width set by
// Modify or by dragging its header edge also sets the width of the header
// objects above it and moves the columns to its right.
//
// Events are virtual members, called as the run time raised them; a derived
// list (or a test) overrides those it handles. The base versions do nothing
// and return 0. Coordinates are in definition units from the top left of the
// visible part of the list. The control never sorts or filters by itself.
class dw_control : public QAbstractScrollArea, private dw_view_provider {
    Q_OBJECT
public:
    explicit dw_control(QWidget* parent = nullptr);
    ~dw_control() override;

    dw_store& store() { return *store_; }
    const dw_store& store() const { return *store_; }

    // ---- the store's calls the lists use most ----

    int32_t SetDataObject(const QString& name) { return store_->SetDataObject(name); }
    QString DataObject() const { return store_->DataObject(); }
    int32_t Create(const QString& syntax, QString* error = nullptr) {
        return store_->Create(syntax, error);
    }
    QString Describe(const QString& request) { return store_->Describe(request); }
    QString Modify(const QString& command) { return store_->Modify(command); }
    int32_t RowCount() const { return store_->RowCount(); }
    int32_t Reset() { return store_->Reset(); }
    template <class Range>
    int32_t assign_records(const Range& records) {
        return store_->assign_records(records);
    }
    int32_t SetSort(const std::optional<QString>& criteria = std::nullopt) {
        return store_->SetSort(criteria);
    }
    // Sorts the rows by the criteria; a list whose rows come from elsewhere
    // (a load off the window's thread) may give the order to them instead.
    virtual int32_t Sort() { return store_->Sort(); }
    int32_t SetFilter(const std::optional<QString>& expression = std::nullopt) {
        return store_->SetFilter(expression);
    }
    int32_t Filter() { return store_->Filter(); }
    int32_t Find(const QString& expression, int32_t start, int32_t end) {
        return store_->Find(expression, start, end);
    }
    QString GetItemString(int32_t row, const QString& column) const {
        return store_->GetItemString(row, column);
    }
    int32_t AcceptText() { return store_->AcceptText(); }
    int32_t GetChild(const QString& column, dw_store*& child) {
        return store_->GetChild(column, child);
    }
    int32_t SaveAs(const std::optional<QString>& file = std::nullopt,
                   dw_save_type type = dw_save_type::text, bool headers = false) {
        return store_->SaveAs(file, type, headers);
    }

    // ---- current row and column ----

    int32_t GetRow() const { return store_->GetRow(); }
    // Makes `row` current and scrolls it into view; rowfocuschanging may
    // refuse. 1, or -1 (row out of range, refused, edit not accepted);
    // SetRow(0) changes nothing.
    int32_t SetRow(int32_t row);
    int GetColumn() const { return store_->GetColumn(); }
    QString GetColumnName() const { return store_->GetColumnName(); }
    int32_t SetColumn(int column);
    int32_t SetColumn(const QString& column);
    // Scrolls so that `row` is the first visible row (as far as possible). 1 or -1.
    int32_t ScrollToRow(int32_t row);
    void SetRowFocusIndicator(dw_focus_indicator indicator);

    // ---- pointer ----

    // From the last position the control saw (none after the pointer left):
    // "band<TAB>row" and "object<TAB>row", "" when nothing is there.
    QString GetBandAtPointer() const;
    QString GetObjectAtPointer() const;
    // The pointer's position in definition units from the top left of the
    // visible part; 0 when the pointer is not over the list.
    int32_t PointerX() const;
    int32_t PointerY() const;

    // ---- the edit field over the current cell ----

    // The text of the edit field, or of the current cell when no field is
    // open.
    QString GetText() const;
    // Selects `length` characters from `start` (1-based): the count, -1
    // without an edit field.
    int32_t SelectText(int32_t start, int32_t length);
    QString SelectedText() const;
    bool CanUndo() const;
    // 1 or -1 (-1 without an edit field or nothing to undo).
    int32_t Undo();
    // The number of characters cut, copied, pasted or cleared; -1 without an
    // edit field (or, except for Copy, when the field is read-only).
    int32_t Cut();
    int32_t Copy();
    int32_t Paste();
    int32_t Clear();
    // Whether an edit field is open (over the current cell).
    bool is_editing() const;
    // Whether a column of the detail band can be edited (has an edit field):
    // such a list keeps Tab and Shift+Tab for moving between its columns,
    // any other hands them on to the next and the previous control.
    bool takes_typing() const;
    // Opens the edit field over the current cell when its column can be
    // edited (edit, ddlb or dddw style with a tab order). 1 or -1.
    int32_t edit_current();

    // ---- look ----

    // Suspends (false) and resumes (true) repainting. 1.
    int32_t SetRedraw(bool redraw);
    // Live scrolling: rows follow the scroll bar while it is dragged.
    void set_live_scroll(bool live);
    bool live_scroll() const;
    int zoom() const { return zoom_; }
    // Widens the object `name` so that the widest of `texts` shows whole, in
    // the font and at the scale the list paints it, but no wider than the
    // list shows at once: a text of thousands of characters (a damaged name)
    // shows cut, and the objects right of it stay within a page. An object
    // already as wide keeps its width, so a wider width the user gave it
    // stays.
    void widen_to_show(const QString& name, const QStringList& texts);
    // The same with the widest text measured already: `width` pixels, as a
    // dw_text_measure on measuring_font(name) gives it.
    void widen_to_width(const QString& name, double width);
    // The font widen_to_show measures the texts of object `name` in, as a
    // font of its own that shares nothing with the list's: the thread that
    // makes the list's rows may measure them with it. The list's font where
    // there is no such object.
    QFont measuring_font(const QString& name);
    // The texts the detail object `name` paints over all rows. A column
    // shown through a drop-down from another definition paints the texts of
    // the drop-down's rows, which are read rather than the list's (a value
    // that no drop-down row holds shows as itself and is not among them); any
    // other object one text for each value its column holds.
    QStringList painted_texts(const QString& name);
    // The texts `name` paints in `rows`: for an object that no drop-down
    // from another definition shows, those of painted_texts(name) when
    // `rows` are first_row_of_each_value(name) of the rows the list holds,
    // found by the thread that made them.
    QStringList painted_texts(const QString& name, const std::vector<int32_t>& rows);

    // ---- timers ----

    // Starts (or restarts) the timer `id`, which raises `timer` every `ms`
    // milliseconds until kill_timer. 1, or -1 for a negative interval.
    int32_t set_timer(int id, int ms);
    // 1 when the timer ran, 0 when there was none.
    int32_t kill_timer(int id);

    // ---- what the last paint covered (for checks of the repaint) ----

    struct paint_record {
        int paints = 0;         // paint events so far
        int32_t first_row = 0;  // rows painted by the last one, 0 when none
        int32_t last_row = 0;
        int32_t painted_rows = 0;
    };
    const paint_record& last_paint() const { return paint_; }
    // The rows that fit in the view: first and last (0 when none).
    int32_t first_visible_row() const;
    int32_t last_visible_row() const;

    // ---- what the list shows, as accessibility tools read it ----

    // A column as the list shows it: a visible column or computed field of
    // the detail band, with the text of the header band's object over it.
    struct shown_column {
        QString object;
        int column = 0;         // 1-based table column; 0 for a computed field
        QString header;         // trimmed; "" when no header text stands over it
        QString header_object;  // the header band's text object, "" for none
        bool operator==(const shown_column&) const = default;
    };
    // The shown columns in the order of their x, as the header shows them
    // (visibility for the first visible row).
    std::vector<shown_column> shown_columns() const;
    // The text the list paints for a detail object in `row`: formats, code
    // tables and drop-downs applied.
    QString painted_text(const QString& object, int32_t row);
    // Where a detail object of `row` stands, in viewport pixels (outside the
    // viewport for a row scrolled out of view); a header object, where the
    // header shows it.
    QRect painted_rect(const QString& object, int32_t row) const;
    // The detail row and object at a viewport point; row 0 outside the rows.
    std::pair<int32_t, QString> detail_at(QPoint pos) const;
    // The open edit field, or null.
    QWidget* edit_field() const;

    // ---- events (virtual members; the base does nothing and returns 0) ----

    // Left button pressed over the list; 1 keeps the current row and column.
    virtual int32_t clicked(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t rbuttondown(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo);
    // `flags` as the window message gives them: 1 left, 2 right, 4 Shift,
    // 8 Ctrl, 16 middle button.
    virtual int32_t lbuttondown(uint32_t flags, int xpos, int ypos);
    virtual int32_t lbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo);
    virtual int32_t mousemove(uint32_t flags, int xpos, int ypos);
    // The current row or column changed (also through SetRow/SetColumn).
    virtual int32_t itemfocuschanged(int32_t row, const dwobject& dwo);
    virtual int32_t rowfocuschanged(int32_t currentrow);
    // Before the current row changes; anything but 0 keeps the old row.
    virtual int32_t rowfocuschanging(int32_t currentrow, int32_t newrow);
    // A button object was clicked (pressed and released over it).
    virtual int32_t buttonclicked(int32_t row, int32_t actionreturncode, const dwobject& dwo);
    virtual int32_t getfocus();
    // The edit field's text or selection changed (the original's edit
    // notification).
    virtual int32_t editaction();
    virtual int32_t timer();

    // Whether a job of this list (its PDF) runs. The job paints the rows
    // between turns of the event loop: whoever adds rows while it runs (a
    // search) holds them back until job_ended, so that every page is of the
    // same rows.
    bool job_running() const { return job_running_; }

signals:
    void job_ended();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct layout;
    struct item;
    struct hit {
        QString band;  // "header", "detail", "foreground", "" for none
        int32_t row = 0;
        QString object;  // "" for none
    };

    // dw_view_provider
    std::optional<QString> describe(const QString& path) override;
    std::optional<QString> modify(const QString& path, const QString& value) override;
    // Pages are those of the printed list: page() and pagecount() in
    // expressions and Evaluate, and SaveAs as PDF, come from its report.
    std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                 int32_t row) override;
    int32_t save_pdf(dw_store& store, const QString& file, QString& reason) override;
    int32_t accept_text() override { return accept_edit(); }

    // What the list paints on: its scale, palette, style and font cache.
    dw_paint_target screen_target();
    layout build_layout() const;
    hit hit_at(QPointF pos) const;
    dwobject handle(const QString& name) const;
    dwobject column_handle(int column) const;
    int units_x(double px) const;
    int units_y(double px) const;
    double px_x(double units) const;
    double px_y(double units) const;
    double header_px() const;
    double row_px() const;
    int32_t visible_rows() const;
    void update_scrollbars();
    void apply_zoom();
    void on_definition_reset();
    void on_current_changed(int32_t row, int column);
    void notify_focus();
    void ensure_visible(int32_t row);
    QRectF object_rect(const dw_object& o, const QString& name, int32_t row, double top) const;
    bool shown(const item& it, int32_t row) const;
    int32_t move_to(int32_t row, int column);
    std::optional<QString> link_grid_width(const QString& object, const QString& value);
    void open_editor(const QString& object, int32_t row);
    void close_editor();
    // Sets the edit field over its cell; hides it when its row is out of view.
    void place_editor();
    // Clips the edit field to the viewport, as the viewport clips a widget of
    // its own.
    void clip_editor();
    int32_t accept_edit();
    int32_t resize_edge_at(QPointF pos, QString* column) const;
    void move_column(int step);

    dw_store* store_;
    dw_report_provider pages_{*store_};
    double dpi_ = screen_dpi_scale();
    int zoom_ = 100;
    bool setting_hpos_ = false;
    bool moving_ = false;
    QHash<QString, QFont> fonts_;
    dw_shaped_layouts shaped_layouts_;
    double hpos_units_ = 0;  // horizontal scroll position, in units
    bool redraw_ = true;
    dw_focus_indicator focus_indicator_ = dw_focus_indicator::off;
    std::optional<QPointF> last_pos_;  // viewport pixels
    int32_t notified_row_ = 0;
    int notified_column_ = 0;
    std::map<int, QTimer*> timers_;
    paint_record paint_;
    hit pressed_;  // where the left button went down
    // Column resizing by its header edge: the object and its width at the start.
    QString resizing_;
    double resize_start_x_ = 0;
    int resize_start_width_ = 0;
    bool linking_ = false;
    bool job_running_ = false;
    // The edit field: a child of the list, not of its viewport, so that its
    // own accessible interface names the list's as its parent, as the list's
    // tree lists it among its children (a screen reader walking up from the
    // focused field stays in that tree). It stands over the viewport, moves
    // with it and is clipped to it as though it were the viewport's.
    QPointer<QLineEdit> line_edit_;
    QPointer<QComboBox> combo_;
    QString edit_object_;
    int32_t edit_row_ = 0;
    int edit_column_ = 0;  // table column, 1-based
    QString edit_original_;
    // Destroyed with the control's own part, before the store and the edit
    // field (children, destroyed after it): the store asks it nothing more,
    // and their connections into the control end here.
    dw_view_link view_link_;
    QObject callbacks_;
};

}  // namespace tarnvik
