#pragma once

#include <QString>
#include <cstdint>

#include "editor/search_dialog.h"

class QLabel;
class QPushButton;

namespace tarnvik {

class u_ddlb_history;
class u_scilexer;

// The Replace dialog ("Replace Text"): modeless, and at most one at a time.
// It shares the find text and the four options with the Find dialog and Find
// Next through the shared search state (gn_app): each action button writes
// them there first and then acts on the editor that state names. The
// replacement text lives in the dialog alone. While that editor is gone (its
// sheet closed) or the find box is empty, the action buttons are disabled.
class w_replace : public search_dialog {
    Q_OBJECT
public:
    // Open: builds the dialog over `parent` and fills it from the shared
    // state; when it is already open, only brings it to the front (its boxes
    // keep what they show) and looks at the target editor anew.
    static w_replace* open_dialog(QWidget* parent);
    // The open dialog, or null.
    static w_replace* instance();

    // The count of replacements that Replace All shows in the message line.
    static QString replaced_text(int32_t count);

    // Whether the editor's selection is a hit of `as_findstring` under the
    // options: the whole selection matches, and the word options hold at its
    // edges as they would for a search.
    static bool selection_matches(u_scilexer& editor, const QString& as_findstring,
                                  bool ab_matchcase, bool ab_wholeword, bool ab_wordstart);

    QLabel* st_replace;
    QLabel* st_with;
    u_ddlb_history* ddlb_replace;
    QLabel* st_message;
    QPushButton* cb_findnext;
    QPushButton* cb_replace;
    QPushButton* cb_replaceall;
    QPushButton* cb_close;

private:
    explicit w_replace(QWidget* parent);

    void open_event() override;
    // The three action buttons enabled exactly while the find box holds text
    // and the target editor exists.
    void wf_enable_buttons(bool has_target) override;
    void wf_storestate();
    // Enter repeats the action just used.
    void wf_setdefault(QPushButton* used);
    void cb_findnext_clicked();
    void cb_replace_clicked();
    void cb_replaceall_clicked();
};

}  // namespace tarnvik
