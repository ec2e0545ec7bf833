/*
 * Matches a key press against a short table of undo and redo bindings, and runs a single undo or
 * redo of the edit window under quiet_edits.
 */
#include "scintilla_history.h"

#include <Qsci/qsciscintillabase.h>

#include <QKeyEvent>

#include "editor/scintilla_guards.h"

namespace tarnvik {

namespace {

struct history_key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    history_step step;
};

// The component's default bindings on this platform.
const history_key history_keys[] = {
    {Qt::Key_Z, Qt::ControlModifier, history_step::undo},
    {Qt::Key_Backspace, Qt::AltModifier, history_step::undo},
    {Qt::Key_Y, Qt::ControlModifier, history_step::redo},
    {Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier, history_step::redo},
};

// The modifiers the component tells apart; the keypad flag is not one.
constexpr Qt::KeyboardModifiers binding_modifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

long take_history_step(QsciScintillaBase& window, history_step step) {
    const bool undo = step == history_step::undo;
    // The guard outlives the send below: the answer is taken first, then the destructor restores
    // the notices and emits SCEN_CHANGE if changed() was called. Whether a step exists is asked
    // beforehand, since taking it alters that answer.
    quiet_edits quiet(window);
    // A read-only text keeps its history and changes nothing.
    if (window.SendScintilla(undo ? QsciScintillaBase::SCI_CANUNDO
                                  : QsciScintillaBase::SCI_CANREDO) != 0 &&
        window.SendScintilla(QsciScintillaBase::SCI_GETREADONLY) == 0)
        quiet.changed();
    return window.SendScintilla(undo ? QsciScintillaBase::SCI_UNDO : QsciScintillaBase::SCI_REDO);
}

std::optional<history_step> history_step_of(const QKeyEvent& event) {
    // The masked set must equal a row's exactly: Ctrl+Shift+Z keeps two flags, matches no row and
    // gives nullopt.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & binding_modifiers;
    for (const history_key& binding : history_keys) {
        if (event.key() == binding.key && modifiers == binding.modifiers)
            return binding.step;
    }
    return std::nullopt;
}

}  // namespace tarnvik
