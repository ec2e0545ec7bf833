#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "print/s_w_printpreview.h"

class QShortcut;

namespace tarnvik {

class dw_page_job;
class m_printpreview;
class u_dw_preview;
class w_dw_print_options;
class w_print_status_popup;
class w_printpreview_goto;
class w_printpreview_status;
class w_printpreview_zoom;

// The print preview: a top-level window beside the frame that shows a copy of
// a list (or a report file) page by page in its report control, with its own
// menu and toolbar, a status strip in its status bar, the zoom, go-to-page
// and print options dialogs, report files and printing. Nothing done here
// changes the list it was opened from.
//
// The menu fires the window's events by name; the report control tells the
// window when the page in view or the zoom changed. While a print job or a
// Save As runs the window is locked: it does not close (a close asked during
// a Save As follows it), and no command replaces, empties or changes the
// report the job paints.
class w_printpreview : public QMainWindow {
    Q_OBJECT
public:
    // A hidden window with its menu, report control and no report yet;
    // `open` builds the report.
    explicit w_printpreview(QWidget* parent = nullptr);
    ~w_printpreview() override;

    // The list's print preview command: the preview of `datasource` (a list
    // control or a store), parented to the frame. An open preview of the same
    // source comes to the front with the source's rows copied again (unless
    // it is printing); otherwise a new one opens. The preview shown.
    static w_printpreview* open_preview(QObject& datasource);

    // The open processing: takes the report's definition and rows from
    // `parm`, switches it to print preview and sets its printer to the
    // default printer; with a user interface centres and shows the window
    // (posted), else opens the progress popup. Refreshes posted.
    void open(const s_w_printpreview& parm);

    // ---- events fired by name (menu, dialogs) ----
    Q_INVOKABLE void ue_file_open();
    Q_INVOKABLE void ue_file_close();
    Q_INVOKABLE void ue_file_saveas();
    Q_INVOKABLE void ue_dlg_printoptions();
    Q_INVOKABLE void ue_print();
    Q_INVOKABLE void ue_exit();
    // Sets the rulers and the menu's check at once; posts ue_dwn_ruler.
    Q_INVOKABLE void ue_set_ruler(bool ab_switch);
    // The menu's Ruler check from the report's setting.
    Q_INVOKABLE void ue_dwn_ruler();
    Q_INVOKABLE void ue_dlg_zoom();
    // The zoom text from the report's zoom.
    Q_INVOKABLE void ue_dwn_zoomchanged();
    // Fits one page's height ("h...") or width ("w...") into the report
    // control. 1.
    Q_INVOKABLE int16_t ue_dwn_zoom_full(const QString& as_modus);
    // A page code (-1 first, -2 previous, -3 next, -4 last, >= 1 a page) for
    // the report control.
    Q_INVOKABLE void ue_scroll_to_page(int32_t ai_page);
    Q_INVOKABLE void ue_dlg_goto_page();
    // The page text, the page microhelp and the menu's page items from the
    // page in view.
    Q_INVOKABLE void ue_dwn_scrolled();
    // The refresh after opening: ruler check, pages, zoom, "Document loaded".
    Q_INVOKABLE void ue_dwn_loaded();
    Q_INVOKABLE void ue_show();
    Q_INVOKABLE void ue_hide();
    Q_INVOKABLE void ue_prepare_print();
    // Stops a running print job before its next page.
    Q_INVOKABLE void ue_cancel_job();
    // Every microhelp text: to the status strip (after a blank) and to the
    // progress popup. 1, or -1 when neither is there.
    Q_INVOKABLE int16_t setmicrohelp(const QString& t);

    // ---- functions ----
    void wf_set_progress(int32_t ai_value, int32_t ai_maxvalue);
    // true when the lock changed.
    bool wf_set_lock(bool ab_lock);
    // The page in view and the page count: 1, or -1 (outputs unchanged)
    // without a report.
    int16_t wf_get_page_cnt(int32_t& al_page, int32_t& al_page_cnt);
    // The size of a printed page at 100 % in screen pixels, unturned: the
    // default printer's paper, else the report's own. 1, or -1.
    int16_t wf_get_printer_pagesize(int32_t& al_width, int32_t& al_height);
    // Loads a report file in place of the report: 1; -1 with a message that
    // names the file and the reason, the report kept.
    int16_t wf_report_load(const QString& as_filename);
    // Empties the report: 1, or -1 while locked.
    int16_t wf_report_close();

    // Whether a print job or a Save As runs.
    bool job_running() const { return job_ != nullptr || saving_; }
    // Whether the report holds a definition.
    bool report_loaded() const;
    QObject* datasource() const { return source_; }

    u_dw_preview* dw_report;
    m_printpreview* menu() const { return menu_; }
    QPointer<w_printpreview_status> iw_status;
    QPointer<w_printpreview_zoom> iw_zoom;
    QPointer<w_printpreview_goto> iw_goto;
    QPointer<w_print_status_popup> iw_status_popup;
    bool ib_lock = false;
    bool ib_open_gui = true;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Definition and rows from the data source; 1 when rows were copied.
    int32_t take_source(QObject* source, bool with_definition);
    // Prints the report with the job's progress in the status strip.
    void run_print_job(const QString& replace_agreed = {});
    // The menu's items by whether a report is loaded and a job runs.
    void refresh_menu_state();

    m_printpreview* menu_ = nullptr;
    QPointer<QObject> source_;
    dw_page_job* job_ = nullptr;
    bool saving_ = false;
    QShortcut* esc_cancel_ = nullptr;
};

}  // namespace tarnvik
