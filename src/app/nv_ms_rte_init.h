#pragma once

#include <cstdint>

namespace tarnvik {

// Keeps the rich-text control's support available while the frame exists.
// The control is built on QTextEdit, which is linked into the program, so
// there is nothing to load or release.
class nv_ms_rte_init {
public:
    nv_ms_rte_init() { of_loadlibrary(); }
    // 1: the support is there.
    int16_t of_loadlibrary() {
        il_hndlibrary = 1;
        return 1;
    }
    void of_freelibrary() {}

    int32_t il_hndlibrary = 0;
};

}  // namespace tarnvik
