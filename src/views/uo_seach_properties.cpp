#include "uo_seach_properties.h"

#include <QPushButton>

#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

uo_seach_properties::uo_seach_properties(QWidget* parent, const QString& as_section)
    : QWidget(parent), is_section(as_section) {
    setObjectName(QStringLiteral("uo_searchobjects"));
    dw_searchprops = new dw_control(this);
    cb_stop = new QPushButton(tr("&Cancel"), this);
    cb_search = new QPushButton(tr("&Search"), this);
    show_search_button();
}

uo_seach_properties::~uo_seach_properties() = default;

void uo_seach_properties::show_search_button() {
    cb_stop->setVisible(false);
    cb_stop->setEnabled(false);
    cb_search->setVisible(true);
    cb_search->setEnabled(true);
}

void uo_seach_properties::show_stop_button() {
    cb_search->setVisible(false);
    cb_search->setEnabled(false);
    cb_stop->setVisible(true);
    cb_stop->setEnabled(true);
}

bool uo_seach_properties::is_running() const {
    return cb_stop->isEnabled();
}

void uo_seach_properties::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}

void uo_seach_properties::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

void uo_seach_properties::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

bool uo_seach_properties::eventFilter(QObject* watched, QEvent* event) {
    return QWidget::eventFilter(watched, event);
}

void uo_seach_properties::restore_criteria() {}
void uo_seach_properties::write_criteria() {}
void uo_seach_properties::on_search_clicked() {}
void uo_seach_properties::on_stop_clicked() {}
void uo_seach_properties::select_folder() {}
void uo_seach_properties::place_controls() {}

}  // namespace tarnvik
