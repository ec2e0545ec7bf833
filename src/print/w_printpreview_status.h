#pragma once

#include <QWidget>
#include <cstdint>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tarnvik {

// The status strip of a print preview, laid into the preview's status bar:
// the microhelp text, the page text ("3/12"), the zoom text ("150 % "), a
// progress bar with its percentage, and a Cancel button that shows only
// while a print job runs.
class w_printpreview_status : public QWidget {
    Q_OBJECT
public:
    explicit w_printpreview_status(QWidget* parent = nullptr);

    // Shows `ai_value` of `ai_maximum` on the bar with the percentage it
    // makes; a value of 0 or less empties the bar and its text, and a
    // maximum of 0 or less counts as 100.
    void wf_set_progress(int32_t ai_value, int32_t ai_maximum);
    // Shows or hides the Cancel button of a running job.
    void set_cancel_visible(bool visible);
    // The page text, "page/count". The field is at least as wide as the
    // count's largest page text needs, so that it keeps its width while the
    // pages turn.
    void show_pages(int32_t page, int32_t count);

    QLabel* st_microhelp;
    QLabel* st_seiten;
    QLabel* st_zoom;
    QProgressBar* dw_progress;
    QPushButton* cb_cancel;

signals:
    // The Cancel button was clicked.
    void cancel_requested();
};

}  // namespace tarnvik
