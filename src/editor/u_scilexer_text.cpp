#include "u_scilexer.h"

// Text, caret, selection, encoding, edit verbs, clipboard, undo and case: to
// be completed.
namespace tarnvik {

void u_scilexer::of_settext(const QString&) {}
void u_scilexer::of_settextw(const QString&) {}
QString u_scilexer::of_gettext() {
    return {};
}
int32_t u_scilexer::of_gettextlength() {
    return 0;
}
int32_t u_scilexer::of_setencoding(text_encoding) {
    return 0;
}
text_encoding u_scilexer::of_getencoding() const {
    return ie_encoding;
}
int32_t u_scilexer::of_getcurrentline() {
    return 0;
}
int32_t u_scilexer::of_getcurrentcolumn() {
    return 0;
}
int32_t u_scilexer::of_gotoline(int32_t) {
    return 0;
}
int32_t u_scilexer::of_gotopos(int32_t) {
    return 0;
}
int32_t u_scilexer::of_selecttext(int32_t, int32_t) {
    return 0;
}
QString u_scilexer::of_getselectedtext() {
    return {};
}
int32_t u_scilexer::of_getselectedlength() {
    return 0;
}
int32_t u_scilexer::of_inserttext(const QString&) {
    return 0;
}
int32_t u_scilexer::of_replaceselectedtext(const QString&) {
    return 0;
}
bool u_scilexer::of_ismodified() {
    return false;
}
int32_t u_scilexer::of_setnotmodified() {
    return 0;
}

int32_t u_scilexer::of_cut() {
    return 0;
}
int32_t u_scilexer::of_copy() {
    return 0;
}
int32_t u_scilexer::of_paste() {
    return 0;
}
int32_t u_scilexer::of_undo() {
    return 0;
}
int32_t u_scilexer::of_redo() {
    return 0;
}
int32_t u_scilexer::of_selectall() {
    return 0;
}
int32_t u_scilexer::of_clear() {
    return 0;
}
int32_t u_scilexer::of_delete() {
    return 0;
}
bool u_scilexer::of_canundo() {
    return false;
}
bool u_scilexer::of_canredo() {
    return false;
}
bool u_scilexer::of_canpaste() {
    return false;
}
bool u_scilexer::of_cancopy() {
    return false;
}
int32_t u_scilexer::of_setovertype(bool) {
    return 0;
}
bool u_scilexer::of_isovertype() {
    return false;
}
int32_t u_scilexer::of_changecase(int16_t) {
    return 0;
}
int32_t u_scilexer::of_wordcap() {
    return 0;
}
void u_scilexer::of_emptyclipboard() {}

}  // namespace tarnvik
