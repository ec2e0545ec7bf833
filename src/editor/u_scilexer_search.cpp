#include "u_scilexer.h"

// Find, replace all, mark all and markers: to be completed.
namespace tarnvik {

bool u_scilexer::of_find(const QString&, bool, bool, bool, bool) {
    return false;
}
int32_t u_scilexer::of_replaceall(const QString&, const QString&, bool, bool, bool) {
    return 0;
}
int32_t u_scilexer::of_findall(const QString&, bool, bool, bool) {
    return 0;
}
int32_t u_scilexer::of_markeradd(int32_t, int32_t, int32_t) {
    return 0;
}
int32_t u_scilexer::of_markerdelete(int32_t) {
    return 0;
}
int32_t u_scilexer::of_markerdeleteall() {
    return 0;
}
bool u_scilexer::of_markeractive(int32_t) {
    return false;
}
int32_t u_scilexer::of_markernext(int32_t) {
    return 0;
}
int32_t u_scilexer::of_markerprev(int32_t) {
    return 0;
}

}  // namespace tarnvik
