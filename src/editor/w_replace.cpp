/*
 * Builds the Replace dialog and turns its buttons into searches and edits on the editor that
 * gn_app names. An action first asks can_act, then stores the boxes and options through
 * wf_storestate, and only then reads gn_app, so the search it starts sees the values on screen.
 * Find Next and Replace both end in the editor's ue_findnext event, while Replace All calls the
 * editor directly and shows the count. Each action then makes its own button the default.
 */
#include "w_replace.h"

#include <Qsci/qsciscintillabase.h>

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

// The one Replace dialog; null while none is open.
QPointer<w_replace> the_dialog;

// Each name serves both loading and storing, so changing one cuts its box off from the history
// saved under the old name.
const QString find_history = QStringLiteral("find_string");
const QString replace_history = QStringLiteral("replace_string");

}  // namespace

QString w_replace::replaced_text(int32_t count) {
    return QStringLiteral("Number of items replaced: ") + QString::number(count);
}

bool w_replace::selection_matches(u_scilexer& editor, const QString& as_findstring,
                                  bool ab_matchcase, bool ab_wholeword, bool ab_wordstart) {
    // The range goes over as two document positions and not as the selected text, because the word
    // options depend on the characters around it: "cat" selected inside "cats" is no hit under
    // whole word.
    const int32_t start = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const int32_t end = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONEND);
    return editor.of_rangematches(start, end, as_findstring, ab_matchcase, ab_wholeword,
                                  ab_wordstart);
}

// A QPointer clears itself when its dialog is destroyed, so this cannot return a dangling pointer.
w_replace* w_replace::instance() {
    return the_dialog.data();
}

w_replace* w_replace::open_dialog(QWidget* parent) {
    return open_single(the_dialog, [parent] { return new w_replace(parent); });
}

w_replace::w_replace(QWidget* parent) : search_dialog(parent) {
    setObjectName(QStringLiteral("w_replace"));
    setWindowTitle(QStringLiteral("Replace Text"));
    setFixedSize(units_to_pixels(QSize(1819, 656)));

    st_replace = new_label("st_replace", QStringLiteral("R&eplace:"), {37, 44, 219, 68});
    ddlb_find = new_history("ddlb_find", 256, 36, 1065);
    st_replace->setBuddy(ddlb_find);  // Alt+E
    set_accessible_name(*ddlb_find, label_name(st_replace->text()));
    st_with = new_label("st_with", QStringLiteral("W&ith:"), {37, 172, 219, 68});
    ddlb_replace = new_history("ddlb_replace", 256, 164, 1065);
    st_with->setBuddy(ddlb_replace);  // Alt+I
    set_accessible_name(*ddlb_replace, label_name(st_with->text()));
    cbx_case = new_option("cbx_case", QStringLiteral("Match case"), {37, 288, 370, 68});
    cbx_backwards =
        new_option("cbx_backwards", QStringLiteral("Search Backwards"), {622, 288, 517, 68});
    cbx_whole = new_option("cbx_whole", QStringLiteral("Whole word"), {37, 384, 370, 68});
    cbx_wordstart =
        new_option("cbx_wordstart", QStringLiteral("Word Starts With"), {622, 384, 517, 68});
    st_message = new_label("st_message", QString(), {41, 484, 1262, 52});
    st_message->setFont(tahoma_font(700));
    cb_findnext = new_button("cb_findnext", QStringLiteral("&Find Next"), {1390, 36, 334, 88});
    cb_replace = new_button("cb_replace", QStringLiteral("&Replace"), {1390, 164, 334, 88});
    cb_replaceall =
        new_button("cb_replaceall", QStringLiteral("Replace &All"), {1390, 292, 334, 88});
    cb_close = new_button("cb_close", QStringLiteral("&Close"), {1390, 420, 334, 88});
    // Nothing may be started before open_event has filled the find box and wf_enable has looked at
    // it and at the target.
    for (QPushButton* action : {cb_findnext, cb_replace, cb_replaceall})
        action->setEnabled(false);
    cb_findnext->setDefault(true);

    // Tab: the two boxes, then the buttons from top to bottom.
    setTabOrder(ddlb_find, ddlb_replace);
    setTabOrder(ddlb_replace, cb_findnext);
    setTabOrder(cb_findnext, cb_replace);
    setTabOrder(cb_replace, cb_replaceall);
    setTabOrder(cb_replaceall, cb_close);

    // Typing and choosing an entry from the list both change whether there is a text to search
    // for, so both lead to wf_enable.
    connect(ddlb_find, &QComboBox::editTextChanged, this, &w_replace::wf_enable);
    connect(ddlb_find, &QComboBox::activated, this, &w_replace::wf_enable);
    connect(cb_findnext, &QPushButton::clicked, this, &w_replace::cb_findnext_clicked);
    connect(cb_replace, &QPushButton::clicked, this, &w_replace::cb_replace_clicked);
    connect(cb_replaceall, &QPushButton::clicked, this, &w_replace::cb_replaceall_clicked);
    // Close, Esc and the close box all cancel: nothing is stored.
    connect(cb_close, &QPushButton::clicked, this, &QDialog::reject);
}

void w_replace::open_event() {
    load_search_state(find_history);
    ddlb_replace->setEditText(QString());
    ddlb_replace->of_load(replace_history, true);
    ddlb_find->setFocus();
    watch_target();
    // This comes last because the state of the buttons depends on the find text loaded above.
    wf_enable();
}

void w_replace::wf_enable_buttons(bool has_target) {
    // Blanks count as text: a find box with a single blank enables the buttons, while a missing
    // target disables them whatever the box holds.
    const bool ok = has_target && !ddlb_find->currentText().isEmpty();
    cb_findnext->setEnabled(ok);
    cb_replace->setEnabled(ok);
    cb_replaceall->setEnabled(ok);
}

void w_replace::wf_storestate() {
    store_search_state(find_history);
    ddlb_replace->of_save(replace_history);
}

void w_replace::wf_setdefault(QPushButton* used) {
    // The other two are cleared before the used button is set, so that exactly one of the three
    // ends as the default.
    for (QPushButton* action : {cb_findnext, cb_replace, cb_replaceall}) {
        if (action != used)
            action->setDefault(false);
    }
    used->setDefault(true);
}

void w_replace::cb_findnext_clicked() {
    if (!can_act())
        return;
    wf_storestate();
    // The event carries no arguments: the editor's handler takes text and options from gn_app,
    // which is why wf_storestate has to run first.
    trigger_event(gn_app().iuo_editor.data(), "ue_findnext");
    wf_setdefault(cb_findnext);
}

void w_replace::cb_replace_clicked() {
    // This check must stay ahead of the dereference of iuo_editor below, since the sheet can close
    // while this modeless dialog stays open.
    if (!can_act())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    u_scilexer& editor = *app.iuo_editor;
    // Only a selection that is a hit of the find text is replaced; any other
    // selection, or none, only moves on to the next hit.
    if (editor.of_cancopy() &&
        selection_matches(editor, app.is_findstr, app.ib_case, app.ib_whole, app.ib_wordstart)) {
        // The start is read before the replacement, which changes the selection. If "cat" at 10 to
        // 13 becomes "concat", the new text runs from 10 to 16 and holds "cat" again at 13; going
        // back to 10 leaves that one behind the backward search.
        const auto start =
            static_cast<long>(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
        editor.of_replaceselectedtext(ddlb_replace->currentText());
        // Searching backwards starts before the text just put in, so that a
        // replacement that holds the find text is not found again at once.
        if (app.ib_backwards)
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start));
    }
    // This runs whether or not something was replaced. When no further hit exists, the editor's
    // handler says so in a message box, also right after a successful last replacement.
    trigger_event(app.iuo_editor.data(), "ue_findnext");
    wf_setdefault(cb_replace);
}

void w_replace::cb_replaceall_clicked() {
    if (!can_act())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    // Match case and the two word options are passed, but not ib_backwards.
    const int32_t replaced =
        app.iuo_editor->of_replaceall(ddlb_find->currentText(), ddlb_replace->currentText(),
                                      app.ib_case, app.ib_whole, app.ib_wordstart);
    st_message->setText(replaced_text(replaced));
    wf_setdefault(cb_replaceall);
}

}  // namespace tarnvik
