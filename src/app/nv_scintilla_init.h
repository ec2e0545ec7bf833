#pragma once

#include <cstdint>

namespace tarnvik {

// Keeps the editing component available while the frame exists. QScintilla is
// linked into the program, so there is nothing to load: a load always finds
// it, and a release has nothing to give back.
class nv_scintilla_init {
public:
    nv_scintilla_init() { of_loadlibrary(); }
    // 1: the component is there.
    int16_t of_loadlibrary() {
        il_hndlibrary = 1;
        return 1;
    }
    void of_freelibrary() {}

    int32_t il_hndlibrary = 0;
};

}  // namespace tarnvik
