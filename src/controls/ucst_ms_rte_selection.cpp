#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "controls/ucst_ms_rte.h"

namespace tarnvik {

int32_t ucst_ms_rte::linecount() {
    return 0;
}

int32_t ucst_ms_rte::linelength() {
    return 0;
}

int32_t ucst_ms_rte::linelength(int32_t) {
    return 0;
}

int32_t ucst_ms_rte::selecttext(int32_t fromline, int32_t fromchar, int32_t toline,
                                int32_t tochar) {
    // Placeholder: paragraphs as lines, no clamping.
    if (il_hwnd == nullptr)
        return 0;
    QTextDocument* document = il_hwnd->document();
    const QTextBlock from = document->findBlockByNumber(fromline - 1);
    const QTextBlock to = document->findBlockByNumber(toline - 1);
    QTextCursor cursor(document);
    cursor.setPosition(from.isValid() ? from.position() + fromchar : 0);
    cursor.setPosition(to.isValid() ? to.position() + tochar : 0, QTextCursor::KeepAnchor);
    il_hwnd->setTextCursor(cursor);
    return 1;
}

int32_t ucst_ms_rte::selecttextall() {
    return 0;
}

int32_t ucst_ms_rte::selecttextall(band) {
    return selecttextall();
}

QString ucst_ms_rte::selectedtext() {
    return {};
}

int32_t ucst_ms_rte::getselection(int32_t& al_start, int32_t& al_end) {
    al_start = 0;
    al_end = 0;
    return 0;
}

int32_t ucst_ms_rte::selectionlength() {
    return 0;
}

ucst_ms_rte::band ucst_ms_rte::position(int32_t, int32_t, int32_t, int32_t) {
    return band::detail;
}

int16_t ucst_ms_rte::position(int32_t& al_line, int32_t& al_char) {
    al_line = 0;
    al_char = 0;
    return 1;
}

}  // namespace tarnvik
