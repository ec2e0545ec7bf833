#include "u_scilexer.h"

// Line commands: to be completed.
namespace tarnvik {

void u_scilexer::of_commentselected() {}
void u_scilexer::of_uncommentselected() {}
void u_scilexer::of_indentselected() {}
void u_scilexer::of_unindentselected() {}
int16_t u_scilexer::of_gotoprevtab() {
    return 0;
}

}  // namespace tarnvik
