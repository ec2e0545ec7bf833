#pragma once

#include <QString>
#include <cstdint>

#include "editor/search_dialog.h"

class QLabel;
class QPushButton;

namespace tarnvik {

// The Find dialog ("Find Text"): modeless, and at most one at a time. It keeps
// no search of its own: "Find Next" and "Mark All" first write the field and
// the four options into the shared search state (gn_app) and then act on the
// editor that state names. While that editor is gone (its sheet closed) or
// the field is empty, the action buttons are disabled.
class w_find : public search_dialog {
    Q_OBJECT
public:
    // Open: builds the dialog over `parent` and fills it from the shared
    // state; when it is already open, only brings it to the front (the field
    // and the options keep what they show) and looks at the target editor anew.
    static w_find* open_dialog(QWidget* parent);
    // The open dialog, or null.
    static w_find* instance();

    // The count of hits that Mark All shows in the message line.
    static QString found_text(int32_t count);

    QPushButton* cb_markall;
    QLabel* st_find;
    QPushButton* cb_close;
    QPushButton* cb_findnext;
    QLabel* st_message;

private:
    explicit w_find(QWidget* parent);

    void open_event() override;
    // Find Next enabled and default, and Mark All enabled, exactly while the
    // field holds text and the target editor exists.
    void wf_enable_buttons(bool has_target) override;
    void wf_storestate();
    void cb_findnext_clicked();
    void cb_markall_clicked();
};

}  // namespace tarnvik
