#pragma once

// The process-wide objects of the application object, reached from anywhere
// in the program. They exist from the application's open event to its close
// event (the frame from its opening to its closing); gn_app lives as long as
// the application object. Calling one while it does not exist is a
// programming error: the accessors of pointers answer nullptr then.

namespace tarnvik {

class n_appobject;
class nvo_app;
class unv_mnu_srv;
class unv_stringf;
class w_lib_frame;

nvo_app* gnv_app();
n_appobject& gn_app();
unv_stringf* gnv_stringf();
unv_mnu_srv* gnv_mnu_srv();
w_lib_frame* gw_frame();

}  // namespace tarnvik
