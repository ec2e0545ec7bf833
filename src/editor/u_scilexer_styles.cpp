#include "u_scilexer.h"

// Lexers, keyword lists, colour names, fonts, margins, view options and
// folding: to be completed.
namespace tarnvik {

int32_t u_scilexer::of_setlanguage(const QString&) {
    return 0;
}
int32_t u_scilexer::of_color(const QString&) const {
    return 16777215;
}
QString u_scilexer::of_getkeywords(int16_t, const QString&) {
    return {};
}
void u_scilexer::of_set_sql() {}
void u_scilexer::of_set_powerbuilder() {}

int32_t u_scilexer::of_setfont(const QString&) {
    return 0;
}
int32_t u_scilexer::of_setfontsize(int16_t) {
    return 0;
}
int32_t u_scilexer::of_setfontbold(bool) {
    return 0;
}
int32_t u_scilexer::of_setfontitalic(bool) {
    return 0;
}
void u_scilexer::of_showlinenumbers(bool) {}
int32_t u_scilexer::of_showindentguides(bool) {
    return 0;
}
void u_scilexer::of_showwhitespace(bool) {}
void u_scilexer::of_showeol(bool) {}
int32_t u_scilexer::of_setusepopup(bool) {
    return 0;
}
int32_t u_scilexer::of_setmargintextcolor(int32_t) {
    return 0;
}
int32_t u_scilexer::of_setmarginbackcolor(int32_t) {
    return 0;
}
int32_t u_scilexer::of_setselectcolor(int32_t) {
    return 0;
}
uint32_t u_scilexer::of_getsyscolor(int16_t) const {
    return 0;
}
void u_scilexer::of_setfoldboxcolor(int32_t) {}
void u_scilexer::of_setfoldmarkercolor(int32_t) {}
void u_scilexer::of_setfoldlinecolor(int32_t) {}
void u_scilexer::of_enablefolding() {}

}  // namespace tarnvik
