#pragma once

#include <cstdint>

namespace tarnvik {

// Keeps a component that the frame's views need available while the frame
// exists, where the original loaded a library for it at run time. The
// components here (QScintilla for the editor, QTextEdit for the rich-text
// control) are linked into the program, so there is nothing to load: a load
// always finds the component, and a release has nothing to give back.
class nv_linked_component {
public:
    nv_linked_component() { of_loadlibrary(); }
    // 1: the component is there.
    int16_t of_loadlibrary() {
        il_hndlibrary = 1;
        return 1;
    }
    void of_freelibrary() {}

    int32_t il_hndlibrary = 0;
};

}  // namespace tarnvik
