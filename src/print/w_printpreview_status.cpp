#include "w_printpreview_status.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "runtime/units.h"

namespace tarnvik {

namespace {

// The page field's least width in window units.
constexpr int32_t page_field_width = 302;

// A sunken text field of the strip, `width` window units wide (0: it takes
// the room left).
QLabel* new_field(QWidget* parent, const char* name, int32_t width, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(align | Qt::AlignVCenter);
    if (width > 0)
        label->setFixedWidth(units_to_pixels(width, unit_conversion::x_units_to_pixels));
    return label;
}

}  // namespace

w_printpreview_status::w_printpreview_status(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("w_printpreview_status"));
    st_microhelp = new_field(this, "st_microhelp", 0, Qt::AlignLeft);
    st_microhelp->setMinimumWidth(units_to_pixels(1125, unit_conversion::x_units_to_pixels));
    // At least its own width, and wider where the page numbers need it.
    st_seiten = new_field(this, "st_seiten", 0, Qt::AlignRight);
    st_seiten->setMinimumWidth(
        units_to_pixels(page_field_width, unit_conversion::x_units_to_pixels));
    st_zoom = new_field(this, "st_zoom", 293, Qt::AlignRight);
    dw_progress = new QProgressBar(this);
    dw_progress->setObjectName(QStringLiteral("dw_progress"));
    dw_progress->setAccessibleName(QStringLiteral("Progress"));
    dw_progress->setFixedWidth(units_to_pixels(594, unit_conversion::x_units_to_pixels));
    dw_progress->setAlignment(Qt::AlignCenter);
    cb_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setFocusPolicy(Qt::NoFocus);
    cb_cancel->hide();
    connect(cb_cancel, &QPushButton::clicked, this, &w_printpreview_status::cancel_requested);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(st_microhelp, 1);
    row->addWidget(st_seiten);
    row->addWidget(st_zoom);
    row->addWidget(dw_progress);
    row->addWidget(cb_cancel);
    wf_set_progress(-1, 100);
}

void w_printpreview_status::wf_set_progress(int32_t ai_value, int32_t ai_maximum) {
    const int32_t maximum = ai_maximum > 0 ? ai_maximum : 100;
    dw_progress->setRange(0, maximum);
    dw_progress->setValue(std::clamp(ai_value, 0, maximum));
    // The text is the value's share of the maximum, also past 100 %.
    const bool shown = ai_value > 0;
    dw_progress->setTextVisible(shown);
    dw_progress->setFormat(shown ? QString::number(int64_t(ai_value) * 100 / maximum) +
                                       QStringLiteral("%")
                                 : QString());
}

void w_printpreview_status::set_cancel_visible(bool visible) {
    cb_cancel->setVisible(visible);
}

void w_printpreview_status::show_pages(int32_t page, int32_t count) {
    st_seiten->setText(QStringLiteral("%1/%2").arg(page).arg(count));
    // The text, the frame on both sides and the label's indent beside the
    // frame (half an "x") with as much again to spare.
    const QFontMetrics metrics = st_seiten->fontMetrics();
    const int needed = metrics.horizontalAdvance(QStringLiteral("%1/%1").arg(count)) +
                       metrics.horizontalAdvance(u'x') + 2 * st_seiten->frameWidth();
    st_seiten->setMinimumWidth(
        std::max(units_to_pixels(page_field_width, unit_conversion::x_units_to_pixels), needed));
}

}  // namespace tarnvik
