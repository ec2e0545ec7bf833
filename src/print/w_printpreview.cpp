#include "w_printpreview.h"

#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QPrinterInfo>
#include <QShortcut>
#include <QStatusBar>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "app/gf_w_center.h"
#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "menus/m_printpreview.h"
#include "print/preview_fit.h"
#include "print/u_dw_preview.h"
#include "print/unv_print_srv.h"
#include "print/w_dw_print_options.h"
#include "print/w_print_status_popup.h"
#include "print/w_printpreview_goto.h"
#include "print/w_printpreview_status.h"
#include "print/w_printpreview_zoom.h"
#include "runtime/busy_cursor.h"
#include "runtime/close_hold.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/datawindow/dw_page_job.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/datawindow/dw_syntax.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The previews open now, to find the one of a list again.
std::vector<QPointer<w_printpreview>>& open_previews() {
    static std::vector<QPointer<w_printpreview>> previews;
    return previews;
}

// The store behind a data source: a list control's or the store itself.
dw_store* source_store(QObject* source) {
    if (auto* control = qobject_cast<dw_control*>(source))
        return &control->store();
    return qobject_cast<dw_store*>(source);
}

// The report file entry of the list's save formats as a file dialog filter.
QString report_file_filter() {
    for (const dw_save_format& f : dw_standard_dialogs::save_formats())
        if (f.type == dw_save_type::report)
            return QStringLiteral("%1 (%2),%2").arg(f.description, f.patterns);
    return {};
}

}  // namespace

w_printpreview::w_printpreview(QWidget* parent) : QMainWindow(parent, Qt::Window) {
    setObjectName(QStringLiteral("w_printpreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Print Preview"));
    resize(units_to_pixels(QSize(3890, 2572)));
    dw_report = new u_dw_preview(this);
    setCentralWidget(dw_report);
    menu_ = new m_printpreview(*this);
    menu_->populate_window();
    connect(dw_report, &u_dw_preview::scrolled, this, &w_printpreview::ue_dwn_scrolled);
    connect(dw_report, &u_dw_preview::zoom_changed, this, [this] { ue_dwn_zoomchanged(); });
    // Esc stops a running job; it does nothing otherwise.
    esc_cancel_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc_cancel_->setContext(Qt::WindowShortcut);
    esc_cancel_->setEnabled(false);
    connect(esc_cancel_, &QShortcut::activated, this, &w_printpreview::ue_cancel_job);
    auto& previews = open_previews();
    previews.erase(std::remove(previews.begin(), previews.end(), nullptr), previews.end());
    previews.emplace_back(this);
    refresh_menu_state();
}

w_printpreview::~w_printpreview() = default;

w_printpreview* w_printpreview::open_preview(QObject& datasource) {
    for (const QPointer<w_printpreview>& preview : open_previews()) {
        if (preview == nullptr || preview->source_ != &datasource)
            continue;
        // A job paints the rows it has: they are copied again afterwards.
        if (!preview->job_running()) {
            dw_store& store = preview->dw_report->store();
            store.Reset();
            if (preview->take_source(&datasource, false) != 1) {
                preview->take_source(&datasource, true);
                store.Modify(QStringLiteral("datawindow.print.preview=yes"));
            }
            preview->ue_dwn_loaded();
        }
        preview->ue_show();
        return preview;
    }
    auto* preview = new w_printpreview(gw_frame());
    s_w_printpreview parm;
    parm.apo_datasource = &datasource;
    preview->open(parm);
    return preview;
}

// What a list shows through drop-downs from other definitions (the owners'
// names of the cross-reference) comes along, so that paper shows it too: the
// rows of each such drop-down of `from` are copied into `to`'s.
static void copy_dropdowns(dw_store& from, dw_store& to) {
    QStringList columns;
    for (const dw_object& obj : to.definition().objects)
        if (obj.kind == u"column" && !obj.properties.value(u"dddw.name").isEmpty())
            columns << obj.name();
    for (const QString& column : columns) {
        dw_store* source = nullptr;
        dw_store* target = nullptr;
        if (from.GetChild(column, source) != 1 || to.GetChild(column, target) != 1)
            continue;
        target->Reset();
        if (source->RowCount() > 0)
            source->RowsCopy(1, source->RowCount(), dw_buffer::primary, *target, 1,
                             dw_buffer::primary);
    }
}

// A list may show its columns wider than its definition has them: fitted to
// what they show as it first loaded, or set by the user, with the objects
// right of a column moved along. Where the report shows the list's own
// definition, each object takes its place across and its width from the
// list, so that the report and the paper from it show the columns as the
// list does.
static void copy_column_widths(const dw_store& from, dw_store& to) {
    if (to.DataObject() != from.DataObject())
        return;
    QString request;
    for (const dw_object& obj : to.definition().objects) {
        const QString name = obj.name();
        const dw_object* shown = name.isEmpty() ? nullptr : from.definition().object(name);
        if (shown == nullptr || shown->kind != obj.kind)
            continue;
        for (const QString& property : {QStringLiteral("x"), QStringLiteral("width")}) {
            // A place or width driven by an expression stays the report's.
            const QString* value = shown->properties.find(property);
            if (value == nullptr || *value == obj.properties.value(property))
                continue;
            bool number = false;
            value->toLongLong(&number);
            if (number)
                request += QStringLiteral("%1.%2=%3 ").arg(name, property, *value);
        }
    }
    if (!request.isEmpty())
        to.Modify(request);
}

int32_t w_printpreview::take_source(QObject* source, bool with_definition) {
    dw_store* from = source_store(source);
    if (from == nullptr)
        return -1;
    dw_store& to = dw_report->store();
    if (with_definition) {
        // A definition by name, as the list has it; a list whose definition
        // was created from syntax, or read from a report file with its rows,
        // gives its syntax.
        const QString name = from->DataObject();
        if (name.size() > 1 && !name.contains(u'/'))
            to.SetDataObject(name);
        else
            to.Create(from->Describe(QStringLiteral("datawindow.syntax")));
    }
    copy_column_widths(*from, to);
    copy_dropdowns(*from, to);
    if (from->RowCount() == 0)
        return from->column_count() == to.column_count() ? 1 : -1;
    return from->RowsCopy(1, from->RowCount(), dw_buffer::primary, to, 1, dw_buffer::primary);
}

void w_printpreview::open(const s_w_printpreview& parm) {
    dw_store& store = dw_report->store();
    const bool by_name = !parm.s_datawindowname.isEmpty();
    const bool by_syntax = !parm.s_dwsyntax.isEmpty();
    if (by_name)
        store.SetDataObject(parm.s_datawindowname);
    if (by_syntax)
        store.Create(parm.s_dwsyntax);
    if (parm.apo_datasource != nullptr && source_store(parm.apo_datasource) != nullptr) {
        source_ = parm.apo_datasource;
        take_source(parm.apo_datasource, !by_name && !by_syntax);
    }
    if (!parm.s_psrfile.isEmpty())
        store.load_report(parm.s_psrfile);
    if (parm.s_command.toLower().startsWith(QLatin1String("invisible")))
        ib_open_gui = false;
    store.Modify(QStringLiteral("datawindow.print.preview=yes"));
    // Without a default printer the report keeps its own paper and prints
    // into a PDF file.
    unv_print_srv service;
    QString printer;
    if (service.uf_get_defaultprinter(printer, true) == 1)
        store.Modify(QStringLiteral("datawindow.printer=") + dw_syntax::quote_single(printer));
    post_event(this, "ue_dwn_loaded");
    if (ib_open_gui) {
        gf_w_center(this);
        if (iw_status == nullptr) {
            iw_status = new w_printpreview_status(statusBar());
            statusBar()->addPermanentWidget(iw_status, 1);
            // The bar holds the job's words, its progress and Cancel, each
            // told on its own; the bar is told as what it is.
            statusBar()->setAccessibleName(QStringLiteral("Status"));
            connect(iw_status, &w_printpreview_status::cancel_requested, this,
                    &w_printpreview::ue_cancel_job);
        }
        setmicrohelp(QString());
        post_event(this, "ue_show");
    } else if (iw_status_popup == nullptr) {
        iw_status_popup = new w_print_status_popup(this);
    }
    refresh_menu_state();
}

bool w_printpreview::report_loaded() const {
    return !dw_report->store().definition().empty();
}

void w_printpreview::refresh_menu_state() {
    menu_->mf_set_state(report_loaded(), job_running());
}

// ---- showing, closing, the lock ----

void w_printpreview::ue_show() {
    show();
    raise();
    activateWindow();
    dw_report->setFocus();
}

void w_printpreview::ue_hide() {
    hide();
}

void w_printpreview::ue_exit() {
    close();
}

bool w_printpreview::wf_set_lock(bool ab_lock) {
    if (ab_lock == ib_lock)
        return false;
    ib_lock = ab_lock;
    return true;
}

void w_printpreview::closeEvent(QCloseEvent* event) {
    if (ib_lock) {
        event->ignore();
        return;
    }
    if (iw_status_popup != nullptr)
        iw_status_popup->close();
    QMainWindow::closeEvent(event);
}

bool w_printpreview::event(QEvent* event) {
    // Hover texts reach the status strip through setmicrohelp only.
    if (event->type() == QEvent::StatusTip)
        return true;
    // A dialog that held this window (Printer Setup, above all) may have
    // turned the printer's paper, which the report may follow. The dialog
    // is gone before its settings are taken: the pages are looked at once
    // the event loop has returned from it.
    if (event->type() == QEvent::WindowUnblocked)
        QMetaObject::invokeMethod(dw_report, &u_dw_preview::follow_paper, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

// ---- status output ----

int16_t w_printpreview::setmicrohelp(const QString& t) {
    int16_t rc = -1;
    if (iw_status != nullptr) {
        iw_status->st_microhelp->setText(u' ' + t);
        rc = 1;
    }
    if (iw_status_popup != nullptr) {
        iw_status_popup->wf_set_statustext(t);
        rc = 1;
    }
    return rc;
}

void w_printpreview::wf_set_progress(int32_t ai_value, int32_t ai_maxvalue) {
    if (iw_status != nullptr)
        iw_status->wf_set_progress(ai_value, ai_maxvalue);
    if (iw_status_popup != nullptr) {
        const auto small = [](int32_t v) {
            return int16_t(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                               std::numeric_limits<int16_t>::max()));
        };
        iw_status_popup->wf_set_progress(small(ai_value), small(ai_maxvalue));
    }
}

// ---- refreshes ----

void w_printpreview::ue_dwn_loaded() {
    ue_dwn_ruler();
    ue_dwn_scrolled();
    ue_dwn_zoomchanged();
    refresh_menu_state();
    setmicrohelp(QStringLiteral("Document loaded"));
}

void w_printpreview::ue_set_ruler(bool ab_switch) {
    dw_report->store().Modify(QStringLiteral("datawindow.print.preview.rulers=") +
                              (ab_switch ? QStringLiteral("yes") : QStringLiteral("no")));
    // The check follows at once, so that a quick second click reads it.
    menu_->mf_set_ruler(ab_switch);
    post_event(this, "ue_dwn_ruler");
}

void w_printpreview::ue_dwn_ruler() {
    const QString rulers =
        dw_report->store().Describe(QStringLiteral("datawindow.print.preview.rulers"));
    menu_->mf_set_ruler(rulers.toLower() == u"yes");
}

int16_t w_printpreview::wf_get_page_cnt(int32_t& al_page, int32_t& al_page_cnt) {
    if (!report_loaded())
        return -1;
    al_page = dw_report->current_page();
    al_page_cnt = dw_report->page_count();
    return 1;
}

void w_printpreview::ue_dwn_scrolled() {
    int32_t page = 0;
    int32_t count = 0;
    if (wf_get_page_cnt(page, count) != 1)
        return;
    if (iw_status != nullptr) {
        iw_status->show_pages(page, count);
        setmicrohelp(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    }
    const bool known = count > 0 && page > 0;
    menu_->mf_set_scrolling(known && page > 1, known && page < count);
}

void w_printpreview::ue_scroll_to_page(int32_t ai_page) {
    dw_report->ue_scroll_to_page(ai_page);
}

// ---- zoom ----

void w_printpreview::ue_dwn_zoomchanged() {
    if (iw_status == nullptr)
        return;
    bool number = false;
    QString zoom = dw_report->store().Describe(QStringLiteral("datawindow.print.preview.zoom"));
    zoom.toInt(&number);
    if (!number)
        zoom.clear();
    iw_status->st_zoom->setText(zoom + QStringLiteral(" % "));
}

void w_printpreview::ue_dlg_zoom() {
    if (iw_zoom == nullptr)
        iw_zoom = new w_printpreview_zoom(this);
    bool number = false;
    const int32_t zoom =
        dw_report->store().Describe(QStringLiteral("datawindow.print.preview.zoom")).toInt(&number);
    if (number) {
        iw_zoom->wf_set_requestor(dw_report);
        iw_zoom->ue_set_zoom(zoom);
    }
    iw_zoom->show_focused();
}

int16_t w_printpreview::wf_get_printer_pagesize(int32_t& al_width, int32_t& al_height) {
    if (!report_loaded())
        return -1;
    QSizeF points;
    unv_print_srv service;
    QString printer;
    if (service.uf_get_defaultprinter(printer, true) == 1) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
        if (!info.isNull())
            points = info.defaultPageSize().size(QPageSize::Point);
    }
    // No printer, or one that names no paper: the report's own paper.
    if (points.isEmpty())
        points = dw_report->report().page_layout().pageSize().size(QPageSize::Point);
    const double px_per_point = 96.0 / 72.0 * screen_dpi_scale();
    const auto width = int32_t(points.width() * px_per_point);
    const auto height = int32_t(points.height() * px_per_point);
    if (width <= 0 || height <= 0)
        return -1;
    al_width = width;
    al_height = height;
    return 1;
}

int16_t w_printpreview::ue_dwn_zoom_full(const QString& as_modus) {
    busy_cursor busy;
    int32_t width = 0;
    int32_t height = 0;
    if (wf_get_printer_pagesize(width, height) != 1)
        return 1;
    dw_store& store = dw_report->store();
    const bool rulers =
        store.Describe(QStringLiteral("datawindow.print.preview.rulers")).toLower() == u"yes";
    const QSizeF portrait(width, height);
    QString orientation = store.Describe(QStringLiteral("datawindow.print.orientation"));
    // The printer's own orientation is the one its setup chose.
    if (orientation == u"0" &&
        dw_report->report().page_layout().orientation() == QPageLayout::Landscape)
        orientation = QStringLiteral("1");
    std::optional<QSizeF> page = oriented_page(portrait, orientation);
    if (!page) {
        message_box(QStringLiteral("Datawindow"), QStringLiteral("Unknown Print Orientation!"));
        page = portrait;
    }
    const int32_t reserve = fit_scrollbar_px + (rulers ? fit_ruler_px : 0);
    const QString mode = as_modus.left(1).toLower();
    std::optional<int32_t> zoom;
    if (mode == u"h")
        zoom = fit_zoom(dw_report->height(), reserve, int32_t(page->height()));
    else if (mode == u"w")
        zoom = fit_zoom(dw_report->width(), reserve, int32_t(page->width()));
    if (zoom)
        dw_report->ue_dwn_zoom(*zoom);
    return 1;
}

// ---- go to page ----

void w_printpreview::ue_dlg_goto_page() {
    int32_t page = 0;
    int32_t count = 0;
    if (wf_get_page_cnt(page, count) != 1)
        return;
    if (iw_goto == nullptr)
        iw_goto = new w_printpreview_goto(this);
    iw_goto->wf_set_requestor(dw_report);
    iw_goto->wf_set_pages(page, count);
    iw_goto->show_focused();
}

// ---- report files ----

void w_printpreview::ue_file_open() {
    if (ib_lock)
        return;
    QString path;
    QString file;
    if (get_file_open_name(QStringLiteral("Open Report"), path, file, QStringLiteral("psr"),
                           report_file_filter()) < 1)
        return;
    wf_report_load(path);
}

int16_t w_printpreview::wf_report_load(const QString& as_filename) {
    if (ib_lock)
        return -1;
    setmicrohelp(QStringLiteral("Loading Report.."));
    dw_store& store = dw_report->store();
    QString reason;
    int32_t rc = -1;
    {
        busy_cursor busy;
        rc = store.load_report(as_filename, &reason);
    }
    if (rc != 1) {
        // The report shown stays; the user learns which file failed and why.
        ue_dwn_scrolled();
        message_box(QStringLiteral("Open Report"),
                    QStringLiteral("The report %1 could not be opened:\n%2")
                        .arg(QDir::toNativeSeparators(as_filename), reason),
                    msg_icon::stop_sign);
        return -1;
    }
    store.Modify(QStringLiteral("datawindow.print.preview=yes"));
    ue_dwn_ruler();
    ue_dwn_scrolled();
    ue_dwn_zoomchanged();
    refresh_menu_state();
    return 1;
}

int16_t w_printpreview::wf_report_close() {
    if (ib_lock)
        return -1;
    dw_store& store = dw_report->store();
    store.Reset();
    store.SetDataObject(QString());
    if (iw_status != nullptr)
        iw_status->st_seiten->clear();
    refresh_menu_state();
    return 1;
}

void w_printpreview::ue_file_close() {
    wf_report_close();
}

void w_printpreview::ue_file_saveas() {
    if (ib_lock || !report_loaded())
        return;
    dw_store& store = dw_report->store();
    // A PDF is painted from the report between turns of the event loop,
    // under its progress: locked meanwhile, as for a print job, the report
    // is neither replaced, emptied nor copied again.
    wf_set_lock(true);
    saving_ = true;
    refresh_menu_state();
    const int32_t saved = store.SaveAs();
    saving_ = false;
    wf_set_lock(false);
    refresh_menu_state();
    // A file that cannot be written is named with the system's reason; a
    // cancelled dialog or job says nothing.
    if (saved == -1 && !store.save_failure().isEmpty())
        message_box(QStringLiteral("Save As"), store.save_failure(), msg_icon::stop_sign);
}

// ---- printing ----

void w_printpreview::ue_dlg_printoptions() {
    if (ib_lock || !report_loaded())
        return;
    QString replace_agreed;
    if (w_dw_print_options::open_options(dw_report->store(), this, &replace_agreed) != 1)
        return;
    run_print_job(replace_agreed);
}

void w_printpreview::ue_print() {
    if (ib_lock || !report_loaded())
        return;
    run_print_job();
}

void w_printpreview::ue_prepare_print() {
    setmicrohelp(QStringLiteral("Spooling"));
}

void w_printpreview::ue_cancel_job() {
    if (job_ != nullptr)
        job_->cancel();
}

void w_printpreview::run_print_job(const QString& replace_agreed) {
    if (job_ != nullptr)
        return;
    // The job paints this window's report between turns of the event loop:
    // the lock keeps this window open, and the frame that holds it stays
    // until the job ends (an exit asked meanwhile follows the job).
    std::optional<close_hold> hold;
    if (parentWidget() != nullptr)
        hold.emplace(*parentWidget());
    dw_page_job job([this](int done, int count, bool again) {
        setmicrohelp(dw_page_job::count_text(done, count, again));
        wf_set_progress(done, count);
    });
    // Locked while the job runs: the window stays open and the report, which
    // the job paints, is neither replaced, emptied nor changed.
    wf_set_lock(true);
    job_ = &job;
    refresh_menu_state();
    esc_cancel_->setEnabled(true);
    if (iw_status != nullptr)
        iw_status->set_cancel_visible(true);
    setmicrohelp(QStringLiteral("Print Started"));

    unv_print_srv service;
    const unv_print_srv::print_result result =
        service.uf_print(dw_report->report(), job.progress(), replace_agreed);

    job_ = nullptr;
    esc_cancel_->setEnabled(false);
    if (iw_status != nullptr)
        iw_status->set_cancel_visible(false);
    wf_set_progress(-1, 100);
    wf_set_lock(false);
    refresh_menu_state();
    if (result.rc == 1) {
        setmicrohelp(QStringLiteral("Finished"));
    } else if (result.rc == 0) {
        setmicrohelp(QStringLiteral("Print cancelled"));
    } else {
        setmicrohelp(QStringLiteral("Print failed"));
        // The file or printer, and why where the job knows it; pages that
        // are not in the report name no target.
        QString text = result.reason;
        if (!result.target.isEmpty())
            text = QStringLiteral("The report could not be printed to %1.")
                       .arg(QDir::toNativeSeparators(result.target)) +
                   (text.isEmpty() ? QString() : QStringLiteral("\n") + text);
        message_box(QStringLiteral("Print"), text, msg_icon::stop_sign);
    }
}

}  // namespace tarnvik
