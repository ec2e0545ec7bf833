#include "controls/ucst_ms_rte.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace tarnvik {

ucst_ms_rte::ucst_ms_rte(QWidget* parent) : QWidget(parent) {}

ucst_ms_rte::~ucst_ms_rte() {
    if (constructed_)
        destructor();
}

void ucst_ms_rte::constructor() {
    uf_constructor();
}

void ucst_ms_rte::destructor() {
    uf_destructor();
}

void ucst_ms_rte::uf_constructor() {
    // Placeholder: the edit over the host's whole area.
    il_hthis = this;
    il_hwnd = new QTextEdit(this);
    il_hwnd->setGeometry(rect());
    il_hwnd->show();
    constructed_ = true;
}

void ucst_ms_rte::uf_destructor() {}

bool ucst_ms_rte::uf_enable(bool) {
    return false;
}

int32_t ucst_ms_rte::parentnotify(uint32_t, int32_t) {
    return 0;
}

int32_t ucst_ms_rte::rte_tabout(int32_t) {
    return 0;
}

int16_t ucst_ms_rte::ue_is_ms_rte() {
    return 1;
}

void ucst_ms_rte::ue_insert_tab() {}

bool ucst_ms_rte::canundo() {
    return false;
}

bool ucst_ms_rte::canpaste() {
    return false;
}

int32_t ucst_ms_rte::cut() {
    return 0;
}

int32_t ucst_ms_rte::copy() {
    return 0;
}

int32_t ucst_ms_rte::paste() {
    return 0;
}

int32_t ucst_ms_rte::clear() {
    return 0;
}

int16_t ucst_ms_rte::undo() {
    return -1;
}

bool ucst_ms_rte::uf_get_displayonly() {
    return ib_displayonly;
}

void ucst_ms_rte::uf_set_displayonly(bool) {}

void ucst_ms_rte::uf_set_modified(bool) {}

bool ucst_ms_rte::uf_get_modified() {
    return false;
}

ucst_ms_rte::edit_batch::edit_batch(ucst_ms_rte& control) : control_(control) {
    ++control_.batch_depth_;
}

ucst_ms_rte::edit_batch::~edit_batch() {
    --control_.batch_depth_;
}

void ucst_ms_rte::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
}

void ucst_ms_rte::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
}

void ucst_ms_rte::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
}

void ucst_ms_rte::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
}

}  // namespace tarnvik
