#pragma once

// What an edit window's owner hears while a command runs: Scintilla's
// modification notices (each one costs the component work that grows with
// the text, so a command of many edits must not send one per edit) and the
// text-changed notice, which must still come once when the text changed.

#include <Qsci/qsciscintillabase.h>

#include <QObject>

namespace tarnvik::test {

class change_notices {
public:
    explicit change_notices(QsciScintillaBase& window) {
        QObject::connect(&window, &QsciScintillaBase::SCN_MODIFIED, &receiver_,
                         [this](int, int type) {
                             if ((type & text_edits) != 0)
                                 ++modified;
                         });
        QObject::connect(&window, &QsciScintillaBase::SCEN_CHANGE, &receiver_,
                         [this] { ++changed; });
    }

    void reset() { modified = changed = 0; }

    int modified = 0;  // SCN_MODIFIED notices of text put in or taken out
    int changed = 0;   // SCEN_CHANGE notices

private:
    // Styling a text that was painted sends notices too: not counted.
    static constexpr int text_edits =
        QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT |
        QsciScintillaBase::SC_MOD_BEFOREINSERT | QsciScintillaBase::SC_MOD_BEFOREDELETE;

    QObject receiver_;  // ends the connections with the counter
};

}  // namespace tarnvik::test
