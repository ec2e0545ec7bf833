#pragma once

#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>

namespace tarnvik {

// A change the program makes to the rich-text control's edit (a fill or a
// colour), as opposed to one the user types: it goes on no undo stack, the
// edit's signals are held back so that the owner hears of no edit or caret
// change, and `modified` comes out as it went in unless the change says
// otherwise.
//
// QTextDocument records every change while its undo is on, and turning undo
// off empties the stack: a program change therefore also forgets the user's
// earlier steps. That is sound (an undo step recorded before a fill would
// act on text that is no longer there) and the panes that are coloured are
// read-only, with nothing to undo.
class ucst_ms_rte_quiet_change {
public:
    explicit ucst_ms_rte_quiet_change(QTextEdit& edit)
        : document_(*edit.document()),
          blocker_(&edit),
          undo_was_on_(document_.isUndoRedoEnabled()),
          modified_(document_.isModified()) {
        if (undo_was_on_)
            document_.setUndoRedoEnabled(false);
    }
    ~ucst_ms_rte_quiet_change() {
        if (undo_was_on_)
            document_.setUndoRedoEnabled(true);
        document_.setModified(modified_);
    }
    ucst_ms_rte_quiet_change(const ucst_ms_rte_quiet_change&) = delete;
    ucst_ms_rte_quiet_change& operator=(const ucst_ms_rte_quiet_change&) = delete;

    // What `modified` is to be once the change is done.
    void set_modified(bool modified) { modified_ = modified; }

private:
    QTextDocument& document_;
    QSignalBlocker blocker_;
    bool undo_was_on_;
    bool modified_;
};

}  // namespace tarnvik
