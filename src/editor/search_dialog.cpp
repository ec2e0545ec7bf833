/*
 * Carries the shared part of the search dialogs: building controls, showing the window, and
 * copying the find text and options to and from gn_app. A first opening fills the boxes through
 * open_event; a later one leaves them alone and only renews the watch on the target editor and the
 * buttons' state. The derived dialog must have created ddlb_find and the four option boxes before
 * the state is loaded or stored, as the pointers are used unchecked.
 */
#include "search_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/gf_w_center.h"
#include "app/globals.h"
#include "app/n_appobject.h"
#include "controls/u_ddlb_history.h"
#include "editor/u_scilexer.h"
#include "runtime/tahoma_font.h"
#include "runtime/units.h"

namespace tarnvik {

search_dialog::search_dialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setWindowIcon(QApplication::windowIcon());
    setModal(false);
}

namespace {

void place(QWidget* widget, const char* name, QRect units) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(units_to_pixels(units));
    widget->setFont(tahoma_font());
}

}  // namespace

QLabel* search_dialog::new_label(const char* name, const QString& text, QRect units) {
    auto* result = new QLabel(text, this);
    place(result, name, units);
    return result;
}

QPushButton* search_dialog::new_button(const char* name, const QString& text, QRect units) {
    auto* result = new QPushButton(text, this);
    place(result, name, units);
    return result;
}

QCheckBox* search_dialog::new_option(const char* name, const QString& text, QRect units) {
    auto* result = new QCheckBox(text, this);
    place(result, name, units);
    result->setFocusPolicy(Qt::NoFocus);  // no tab position: the mouse only
    // The font that stands in for Tahoma may be wider: the text stays whole.
    result->resize(std::max(result->width(), result->sizeHint().width()), result->height());
    return result;
}

u_ddlb_history* search_dialog::new_history(const char* name, int x, int y, int width) {
    auto* result = new u_ddlb_history(this);
    result->setObjectName(QString::fromLatin1(name));
    // The height of 0 is a placeholder: only the position and width are converted, and the box's
    // own size hint gives the height.
    const QRect at = units_to_pixels(QRect(x, y, width, 0));
    result->move(at.topLeft());
    result->resize(at.width(), result->sizeHint().height());
    return result;
}

void search_dialog::show_new() {
    // Closing destroys the dialog, which clears the QPointer that open_single holds, so the next
    // opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    open_event();
    show();
    gf_w_center(this);
    raise();
    activateWindow();
}

void search_dialog::show_again() {
    // The target may have changed since the dialog was last shown, so the watch moves to the
    // current editor before the buttons are set.
    watch_target();
    wf_enable();
    // Clears the minimized flag alone, so any other window state is kept.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void search_dialog::load_search_state(const QString& history) {
    const n_appobject& app = gn_app();
    if (!app.is_findstr.isEmpty()) {
        ddlb_find->addItem(app.is_findstr);
        ddlb_find->setEditText(app.is_findstr);
    }
    cbx_case->setChecked(app.ib_case);
    cbx_whole->setChecked(app.ib_whole);
    cbx_backwards->setChecked(app.ib_backwards);
    cbx_wordstart->setChecked(app.ib_wordstart);
    // The edit text, not is_findstr, decides here: an empty box passes true to of_load, a filled
    // one has its text selected first and passes false.
    if (ddlb_find->currentText().isEmpty()) {
        ddlb_find->of_load(history, true);
    } else {
        if (QLineEdit* field = ddlb_find->lineEdit())
            field->selectAll();
        ddlb_find->of_load(history, false);
    }
}

void search_dialog::store_search_state(const QString& history) {
    n_appobject& app = gn_app();
    app.is_findstr = ddlb_find->currentText();
    app.ib_case = cbx_case->isChecked();
    app.ib_whole = cbx_whole->isChecked();
    app.ib_backwards = cbx_backwards->isChecked();
    app.ib_wordstart = cbx_wordstart->isChecked();
    ddlb_find->of_save(history);
}

void search_dialog::watch_target() {
    // Dropping the former connection first keeps the end of an earlier target from disabling
    // buttons that now act on another editor. With no editor set, nothing is watched afterwards.
    disconnect(target_watch_);
    if (u_scilexer* editor = gn_app().iuo_editor.data())
        // The editor is on its way out: the shared pointer may not know yet.
        target_watch_ =
            connect(editor, &QObject::destroyed, this, [this] { wf_enable_buttons(false); });
}

void search_dialog::wf_enable() {
    wf_enable_buttons(!gn_app().iuo_editor.isNull());
}

// Checks the state at the moment of the call, so it does not depend on the buttons having been
// updated.
bool search_dialog::can_act() const {
    return !gn_app().iuo_editor.isNull() && !ddlb_find->currentText().isEmpty();
}

}  // namespace tarnvik
