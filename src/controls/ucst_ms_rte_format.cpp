#include <QTextEdit>

#include "controls/ucst_ms_rte.h"

namespace tarnvik {

int16_t ucst_ms_rte::settextstyle(bool, bool, bool, bool, bool, bool) {
    return -1;
}

int16_t ucst_ms_rte::settextstyle(textstyle, bool) {
    return -1;
}

bool ucst_ms_rte::gettextstyle(textstyle) {
    return false;
}

int16_t ucst_ms_rte::settextcolor(int32_t, bool) {
    return -1;
}

int16_t ucst_ms_rte::settextcolor(int32_t al_color) {
    return settextcolor(al_color, true);
}

void ucst_ms_rte::uf_set_background(int32_t al_color) {
    backcolor = al_color;
}

int32_t ucst_ms_rte::uf_get_background() {
    return backcolor;
}

void ucst_ms_rte::uf_reset_font() {}

int16_t ucst_ms_rte::setbackcolor(int32_t, bool) {
    return -1;
}

int16_t ucst_ms_rte::setcolor(int32_t, int32_t, bool) {
    return -1;
}

}  // namespace tarnvik
