#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace tarnvik {

class ucst_3d_meter;

// The progress popup of a print preview opened without its window: a small
// frameless window, centred and kept above the others, with a bar meter, the
// value line ("42 %") and the status text.
class w_print_status_popup : public QWidget {
    Q_OBJECT
public:
    // Opens the popup over `parent` (the preview) and shows it.
    explicit w_print_status_popup(QWidget* parent);

    // The meter takes the value and maximum; the value line shows the value
    // itself followed by the suffix, empty for 0 or less.
    void wf_set_progress(int16_t ai_value, int16_t ai_maximum);
    void wf_set_statustext(const QString& as_string);
    // The suffix of the next value line (" %" at first).
    void wf_set_step_text(const QString& as_step_text);
    int16_t ue_set_progress(int16_t ai_value, int16_t ai_maximum);

    QLabel* st_hinweis;
    QLabel* st_prozent;
    ucst_3d_meter* uo_3d_meter;
    QString is_progress_text = QStringLiteral(" %");
};

}  // namespace tarnvik
