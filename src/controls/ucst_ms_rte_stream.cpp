#include <QTextEdit>

#include "controls/ucst_ms_rte.h"

namespace tarnvik {

QString ucst_ms_rte::copyrtf(bool) {
    return {};
}

QString ucst_ms_rte::copyrtf() {
    return copyrtf(true);
}

QString ucst_ms_rte::copyrtf(bool selected, band) {
    return copyrtf(selected);
}

QString ucst_ms_rte::copytext(bool) {
    return {};
}

int32_t ucst_ms_rte::pastertf(const QString& as_text, bool) {
    return static_cast<int32_t>(as_text.size());
}

int32_t ucst_ms_rte::pastertf(const QString& as_text) {
    return pastertf(as_text, true);
}

int32_t ucst_ms_rte::pastertf(const QString& as_text, band) {
    return pastertf(as_text, true);
}

int32_t ucst_ms_rte::pastetext(const QString& as_text, bool) {
    // Placeholder: the whole content.
    if (il_hwnd == nullptr) {
        is_rtf_initial_paste = as_text;
    } else {
        il_hwnd->setPlainText(as_text);
    }
    return static_cast<int32_t>(as_text.size());
}

}  // namespace tarnvik
