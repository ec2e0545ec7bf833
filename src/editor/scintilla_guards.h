#pragma once

#include <Qsci/qsciscintillabase.h>

#include <optional>

// Scope guards for the editor's multi-message commands.
namespace tarnvik {

// One undo step for everything done while it lives, closed however the
// command ends.
class undo_step {
public:
    explicit undo_step(QsciScintillaBase& window) : window_(window) {
        window_.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    }
    ~undo_step() { window_.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION); }
    undo_step(const undo_step&) = delete;
    undo_step& operator=(const undo_step&) = delete;

private:
    QsciScintillaBase& window_;
};

// Runs a whole-text pass with Scintilla's modification notices off, so that
// thousands of edits or markers do not each reach the owner, and sets the
// previous mask back afterwards. Each notice of an inserted or deleted text
// costs the component work that grows with the text in front of the edit,
// so a pass of many edits with the notices on takes quadratic time.
class quiet_modifications {
public:
    explicit quiet_modifications(QsciScintillaBase& window)
        : window_(window), previous_(window.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK)) {
        window_.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    }
    ~quiet_modifications() {
        window_.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK,
                              static_cast<unsigned long>(previous_));
    }
    quiet_modifications(const quiet_modifications&) = delete;
    quiet_modifications& operator=(const quiet_modifications&) = delete;

private:
    QsciScintillaBase& window_;
    long previous_;
};

// A command of many edits (a replace all, a line command over a selection,
// an undo or redo of such a step) with the modification notices off. With
// them off the component sends no SCEN_CHANGE either, so once the notices
// are back on, the owner hears of a changed text by one SCEN_CHANGE; the
// command says whether it changed the text. The save point, the caret and
// the update of the view's state (SCN_UPDATEUI) are not notices of this
// kind and keep coming as they do for any edit.
class quiet_edits {
public:
    explicit quiet_edits(QsciScintillaBase& window) : window_(window) { quiet_.emplace(window); }
    ~quiet_edits() {
        quiet_.reset();
        if (changed_)
            emit window_.SCEN_CHANGE();
    }
    quiet_edits(const quiet_edits&) = delete;
    quiet_edits& operator=(const quiet_edits&) = delete;

    // The command changed the text.
    void changed() { changed_ = true; }

private:
    QsciScintillaBase& window_;
    std::optional<quiet_modifications> quiet_;
    bool changed_ = false;
};

}  // namespace tarnvik
