/*
 * Builds the Find dialog and ties its buttons to the editor held in the shared application state.
 * The constructor lays out and connects the controls; the open event then loads the stored search
 * and starts watching the target, and changes of the search text go back through the enabling
 * rule. Both actions keep one order: check that they can act, store the field and options, then
 * search. The order matters because the search takes its text and options from the shared state,
 * not from the dialog's controls.
 */
#include "w_find.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "app/globals.h"
#include "app/n_appobject.h"
#include "controls/u_ddlb_history.h"
#include "editor/u_scilexer.h"
#include "runtime/accessible_name.h"
#include "runtime/events.h"
#include "runtime/tahoma_font.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The one Find dialog; null while none is open.
QPointer<w_find> the_dialog;

// Loading and storing both use this name, so the dialog reads back what it stored.
const QString history_name = QStringLiteral("find_string");

}  // namespace

QString w_find::found_text(int32_t count) {
    return QStringLiteral("Number of items found: ") + QString::number(count);
}

w_find* w_find::instance() {
    // The QPointer clears itself when the dialog is destroyed, so a caller gets null and no stale
    // pointer.
    return the_dialog.data();
}

w_find* w_find::open_dialog(QWidget* parent) {
    // The constructor is private; the lambda, having this member's access, lets open_single build
    // the dialog.
    return open_single(the_dialog, [parent] { return new w_find(parent); });
}

w_find::w_find(QWidget* parent) : search_dialog(parent) {
    setObjectName(QStringLiteral("w_find"));
    setWindowTitle(QStringLiteral("Find Text"));
    setFixedSize(units_to_pixels(QSize(1819, 528)));

    cb_markall = new_button("cb_markall", QStringLiteral("&Mark All"), {1390, 164, 334, 88});
    ddlb_find = new_history("ddlb_find", 183, 36, 1138);
    cbx_wordstart =
        new_option("cbx_wordstart", QStringLiteral("Word Starts With"), {622, 256, 517, 68});
    cbx_backwards =
        new_option("cbx_backwards", QStringLiteral("Search Backwards"), {622, 160, 517, 68});
    cbx_whole = new_option("cbx_whole", QStringLiteral("Whole word"), {37, 256, 370, 68});
    cbx_case = new_option("cbx_case", QStringLiteral("Match case"), {37, 160, 370, 68});
    st_find = new_label("st_find", QStringLiteral("Fi&nd:"), {37, 44, 151, 68});
    st_find->setBuddy(ddlb_find);  // Alt+N puts the focus in the field
    set_accessible_name(*ddlb_find, label_name(st_find->text()));
    cb_close = new_button("cb_close", QStringLiteral("&Close"), {1390, 292, 334, 88});
    cb_findnext = new_button("cb_findnext", QStringLiteral("&Find Next"), {1390, 36, 334, 88});
    // Disabled until wf_enable, at the end of open_event, works out the real state.
    cb_findnext->setEnabled(false);
    cb_findnext->setDefault(true);
    // The count of Mark All goes to a line of its own at the foot.
    st_message = new_label("st_message", QString(), {41, 352, 1262, 52});
    st_message->setFont(tahoma_font(700));

    // Set by hand, since the default order follows creation and would put Mark All first.
    setTabOrder(ddlb_find, cb_findnext);
    setTabOrder(cb_findnext, cb_markall);
    setTabOrder(cb_markall, cb_close);

    connect(ddlb_find, &QComboBox::editTextChanged, this, &w_find::wf_enable);
    // Picking the entry already shown leaves the text unchanged, so only this signal reports it.
    connect(ddlb_find, &QComboBox::activated, this, &w_find::wf_enable);
    connect(cb_findnext, &QPushButton::clicked, this, &w_find::cb_findnext_clicked);
    connect(cb_markall, &QPushButton::clicked, this, &w_find::cb_markall_clicked);
    // Close, Esc and the close box all cancel: nothing is stored.
    connect(cb_close, &QPushButton::clicked, this, &QDialog::reject);
}

void w_find::open_event() {
    load_search_state(history_name);
    ddlb_find->setFocus();
    watch_target();
    // Last, so that it judges the loaded text and the watched target.
    wf_enable();
}

void w_find::wf_enable_buttons(bool has_target) {
    // Nothing is trimmed: a single blank counts as text.
    const bool ok = has_target && !ddlb_find->currentText().isEmpty();
    cb_findnext->setEnabled(ok);
    cb_findnext->setDefault(ok);
    cb_markall->setEnabled(ok);
}

void w_find::wf_storestate() {
    store_search_state(history_name);
}

void w_find::cb_findnext_clicked() {
    if (!can_act())
        return;
    wf_storestate();
    trigger_event(gn_app().iuo_editor.data(), "ue_findnext");
}

void w_find::cb_markall_clicked() {
    // of_findall is called through iuo_editor with no test of its own, so this check must come
    // first.
    if (!can_act())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    const int32_t found =
        app.iuo_editor->of_findall(app.is_findstr, app.ib_case, app.ib_whole, app.ib_wordstart);
    st_message->setText(found_text(found));
}

}  // namespace tarnvik
