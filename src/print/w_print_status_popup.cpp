/*
 * Builds a fixed-layout progress window and passes each progress call on to a meter and a text
 * line; the status text is set separately. The constructor lays out the children in units,
 * converts them to pixels and shows the window at once. Closing only hides it, as the parent owns
 * it.
 */
#include "w_print_status_popup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "controls/ucst_3d_meter.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The label belongs to `parent`, which deletes it; `units` is converted once, here.
QLabel* new_line(QWidget* parent, const char* name, const QRect& units, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(units_to_pixels(units));
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

w_print_status_popup::w_print_status_popup(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("w_print_status_popup"));
    st_hinweis = new_line(this, "st_hinweis", {73, 332, 1129, 100}, true);
    st_prozent = new_line(this, "st_prozent", {73, 192, 1129, 76}, false);
    uo_3d_meter = new ucst_3d_meter(this);
    uo_3d_meter->setObjectName(QStringLiteral("uo_3d_meter"));
    uo_3d_meter->move(units_to_pixels(QPoint(73, 68)));
    // Takes the units unconverted, unlike move above; 1129 matches the labels' width.
    uo_3d_meter->Resize(1129, 104);
    uo_3d_meter->constructor();
    // Must precede the centring, which reads the new size through rect().
    resize(units_to_pixels(QSize(1326, 548)));
    // Centred on the screen, as the window was declared.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
}

void w_print_status_popup::wf_set_progress(int16_t ai_value, int16_t ai_maximum) {
    uo_3d_meter->uf_set_position(ai_value, ai_maximum);
    // The maximum plays no part here: 3 of 7 reads "3 %", and the -1 sent after a print job clears
    // the line.
    st_prozent->setText(ai_value > 0 ? QString::number(ai_value) + is_progress_text : QString());
}

void w_print_status_popup::wf_set_statustext(const QString& as_string) {
    st_hinweis->setText(as_string);
}

void w_print_status_popup::wf_set_step_text(const QString& as_step_text) {
    is_progress_text = as_step_text;
}

int16_t w_print_status_popup::ue_set_progress(int16_t ai_value, int16_t ai_maximum) {
    wf_set_progress(ai_value, ai_maximum);
    return 1;
}

}  // namespace tarnvik
