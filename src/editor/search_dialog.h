#pragma once

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarnvik {

class u_ddlb_history;

// What the Find and Replace dialogs have in common: a modeless window with a
// minimise box, opened at most once, whose find box and four options mirror
// the shared search state (gn_app), and whose action buttons are enabled only
// while the find box holds text and the editor that state names exists.
class search_dialog : public QDialog {
    Q_OBJECT
public:
    u_ddlb_history* ddlb_find = nullptr;
    QCheckBox* cbx_case = nullptr;
    QCheckBox* cbx_backwards = nullptr;
    QCheckBox* cbx_whole = nullptr;
    QCheckBox* cbx_wordstart = nullptr;

protected:
    explicit search_dialog(QWidget* parent);

    // Open on the dialog held by `slot`: made by `create` and filled from the
    // shared state when there is none; else only brought to the front (its
    // boxes keep what they show), looking at the target editor anew.
    template <class Dialog, class Create>
    static Dialog* open_single(QPointer<Dialog>& slot, Create create) {
        Dialog* dialog = slot.data();
        if (dialog == nullptr) {
            dialog = create();
            slot = dialog;
            static_cast<search_dialog*>(dialog)->show_new();
        } else {
            static_cast<search_dialog*>(dialog)->show_again();
        }
        return dialog;
    }

    // Controls placed in window units, in the dialogs' font.
    QLabel* new_label(const char* name, const QString& text, QRect units);
    QPushButton* new_button(const char* name, const QString& text, QRect units);
    // An option box, reached by the mouse only.
    QCheckBox* new_option(const char* name, const QString& text, QRect units);
    // A history box at `x`, `y`, `width` units wide and as high as it needs.
    u_ddlb_history* new_history(const char* name, int x, int y, int width);

    // Fills the dialog when it opens.
    virtual void open_event() = 0;
    // Enables the action buttons: `has_target` is whether the target editor
    // is still there.
    virtual void wf_enable_buttons(bool has_target) = 0;

    // The find box and the options from the shared state; the box's history
    // from `history`, the shared text selected when there is one.
    void load_search_state(const QString& history);
    // The find box and the options into the shared state, the box's text into
    // `history`.
    void store_search_state(const QString& history);
    // Follows the editor the buttons act on, so that they are disabled once
    // it is destroyed.
    void watch_target();
    void wf_enable();
    // Whether an action button may act: the target editor exists and the
    // find box holds text.
    bool can_act() const;

private:
    void show_new();
    void show_again();

    QMetaObject::Connection target_watch_;
};

}  // namespace tarnvik
