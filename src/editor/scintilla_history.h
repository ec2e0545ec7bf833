#pragma once

#include <QKeyEvent>
#include <optional>

class QsciScintillaBase;

// Undo and redo of a Scintilla edit window. One step may hold thousands of
// edits (a replace all, a line command over a whole text); the component
// replays them one by one, so each step runs with the modification notices
// off (quiet_edits), whether a menu or the component's own keys ask for it.
namespace tarnvik {

enum class history_step { undo, redo };

// Takes one step back or forward, as one quiet pass; the window's answer.
long take_history_step(QsciScintillaBase& window, history_step step);

// The step a key press asks for by the keys the component binds to undo
// and redo: Ctrl+Z and Alt+Backspace undo, Ctrl+Y and Alt+Shift+Backspace
// redo, with no other modifier down; nothing for any other key. An owner
// takes such a key before the component would run the step unguarded.
std::optional<history_step> history_step_of(const QKeyEvent& event);

// For a key press that asks for a step (history_step_of): runs `undo` or
// `redo` (the owner's own quiet step) and accepts the event; false, and
// nothing done, for any other key.
template <class Undo, class Redo>
bool take_history_key(QKeyEvent& event, Undo undo, Redo redo) {
    const std::optional<history_step> step = history_step_of(event);
    if (!step)
        return false;
    if (*step == history_step::undo)
        undo();
    else
        redo();
    event.accept();
    return true;
}

}  // namespace tarnvik
