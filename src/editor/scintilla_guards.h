#pragma once

#include <cstdint>

#include "editor/u_scilexer.h"

// Scope guards for the editor's multi-message commands.
namespace tarnvik {

// One undo step for everything done while it lives, closed however the
// command ends.
class undo_step {
public:
    explicit undo_step(u_scilexer& editor) : editor_(editor) {
        editor_.of_sendeditor(QsciScintillaBase::SCI_BEGINUNDOACTION);
    }
    ~undo_step() { editor_.of_sendeditor(QsciScintillaBase::SCI_ENDUNDOACTION); }
    undo_step(const undo_step&) = delete;
    undo_step& operator=(const undo_step&) = delete;

private:
    u_scilexer& editor_;
};

// Runs a whole-text pass with Scintilla's modification notices off, so that
// thousands of edits or markers do not each reach the owner, and sets the
// previous mask back afterwards.
class quiet_modifications {
public:
    explicit quiet_modifications(u_scilexer& editor)
        : editor_(editor), previous_(editor.of_sendeditor(QsciScintillaBase::SCI_GETMODEVENTMASK)) {
        editor_.of_sendeditor(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    }
    ~quiet_modifications() {
        editor_.of_sendeditor(QsciScintillaBase::SCI_SETMODEVENTMASK, previous_);
    }
    quiet_modifications(const quiet_modifications&) = delete;
    quiet_modifications& operator=(const quiet_modifications&) = delete;

private:
    u_scilexer& editor_;
    int32_t previous_;
};

}  // namespace tarnvik
