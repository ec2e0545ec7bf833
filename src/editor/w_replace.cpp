#include "w_replace.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "app/gf_w_center.h"
#include "app/globals.h"
#include "app/n_appobject.h"
#include "controls/u_ddlb_history.h"
#include "editor/u_scilexer.h"
#include "editor/w_find.h"
#include "runtime/events.h"

namespace tarnvik {

namespace {

// The one Replace dialog; null while none is open.
QPointer<w_replace> the_dialog;

const QString find_history = QStringLiteral("find_string");
const QString replace_history = QStringLiteral("replace_string");

int x_px(int units) {
    return w_find::x_px(units);
}
int y_px(int units) {
    return w_find::y_px(units);
}

}  // namespace

QString w_replace::replaced_text(int32_t count) {
    return QStringLiteral("Number of items replaced: ") + QString::number(count);
}

bool w_replace::selection_matches(u_scilexer& editor, const QString& as_findstring,
                                  bool ab_matchcase, bool ab_wholeword, bool ab_wordstart) {
    const int32_t start = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONSTART);
    const int32_t end = editor.of_sendeditor(QsciScintillaBase::SCI_GETSELECTIONEND);
    return editor.of_rangematches(start, end, as_findstring, ab_matchcase, ab_wholeword,
                                  ab_wordstart);
}

w_replace* w_replace::instance() {
    return the_dialog.data();
}

w_replace* w_replace::open_dialog(QWidget* parent) {
    w_replace* dialog = the_dialog.data();
    if (dialog == nullptr) {
        dialog = new w_replace(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        the_dialog = dialog;
        dialog->open_event();
        dialog->show();
        gf_w_center(dialog);
    } else {
        // Open on the open dialog: to the front, its boxes as they are.
        dialog->watch_target();
        dialog->wf_enable();
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
    }
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

w_replace::w_replace(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("w_replace"));
    setWindowTitle(QStringLiteral("Replace Text"));
    setWindowIcon(QApplication::windowIcon());
    setModal(false);
    setFixedSize(x_px(1819), y_px(656));

    const auto place = [](QWidget* widget, const char* name, QRect units) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(x_px(units.x()), y_px(units.y()), x_px(units.width()),
                            y_px(units.height()));
        widget->setFont(w_find::dialog_font());
    };
    const auto label = [&](const char* name, const QString& text, QRect units) {
        auto* result = new QLabel(text, this);
        place(result, name, units);
        return result;
    };
    const auto history = [this](const char* name, int x, int y) {
        auto* result = new u_ddlb_history(this);
        result->setObjectName(QString::fromLatin1(name));
        result->move(x_px(x), y_px(y));
        result->resize(x_px(1065), result->sizeHint().height());
        return result;
    };
    const auto check_box = [&](const char* name, const QString& text, QRect units) {
        auto* result = new QCheckBox(text, this);
        place(result, name, units);
        result->setFocusPolicy(Qt::NoFocus);  // no tab position: the mouse only
        // The font that stands in for Tahoma may be wider: the text stays whole.
        result->resize(std::max(result->width(), result->sizeHint().width()), result->height());
        return result;
    };
    const auto button = [&](const char* name, const QString& text, QRect units) {
        auto* result = new QPushButton(text, this);
        place(result, name, units);
        return result;
    };

    st_replace = label("st_replace", QStringLiteral("R&eplace:"), {37, 44, 219, 68});
    ddlb_find = history("ddlb_find", 256, 36);
    st_replace->setBuddy(ddlb_find);  // Alt+E
    st_with = label("st_with", QStringLiteral("W&ith:"), {37, 172, 219, 68});
    ddlb_replace = history("ddlb_replace", 256, 164);
    st_with->setBuddy(ddlb_replace);  // Alt+I
    cbx_case = check_box("cbx_case", QStringLiteral("Match case"), {37, 288, 370, 68});
    cbx_backwards =
        check_box("cbx_backwards", QStringLiteral("Search Backwards"), {622, 288, 517, 68});
    cbx_whole = check_box("cbx_whole", QStringLiteral("Whole word"), {37, 384, 370, 68});
    cbx_wordstart =
        check_box("cbx_wordstart", QStringLiteral("Word Starts With"), {622, 384, 517, 68});
    st_message = label("st_message", QString(), {41, 484, 1262, 52});
    st_message->setFont(w_find::dialog_font(700));
    cb_findnext = button("cb_findnext", QStringLiteral("&Find Next"), {1390, 36, 334, 88});
    cb_replace = button("cb_replace", QStringLiteral("&Replace"), {1390, 164, 334, 88});
    cb_replaceall = button("cb_replaceall", QStringLiteral("Replace &All"), {1390, 292, 334, 88});
    cb_close = button("cb_close", QStringLiteral("&Close"), {1390, 420, 334, 88});
    for (QPushButton* action : {cb_findnext, cb_replace, cb_replaceall})
        action->setEnabled(false);
    cb_findnext->setDefault(true);

    // Tab: the two boxes, then the buttons from top to bottom.
    setTabOrder(ddlb_find, ddlb_replace);
    setTabOrder(ddlb_replace, cb_findnext);
    setTabOrder(cb_findnext, cb_replace);
    setTabOrder(cb_replace, cb_replaceall);
    setTabOrder(cb_replaceall, cb_close);

    connect(ddlb_find, &QComboBox::editTextChanged, this, &w_replace::wf_enable);
    connect(ddlb_find, &QComboBox::activated, this, &w_replace::wf_enable);
    connect(cb_findnext, &QPushButton::clicked, this, &w_replace::cb_findnext_clicked);
    connect(cb_replace, &QPushButton::clicked, this, &w_replace::cb_replace_clicked);
    connect(cb_replaceall, &QPushButton::clicked, this, &w_replace::cb_replaceall_clicked);
    // Close, Esc and the close box all cancel: nothing is stored.
    connect(cb_close, &QPushButton::clicked, this, &QDialog::reject);
}

void w_replace::open_event() {
    const n_appobject& app = gn_app();
    if (!app.is_findstr.isEmpty()) {
        ddlb_find->addItem(app.is_findstr);
        ddlb_find->setEditText(app.is_findstr);
    }
    cbx_case->setChecked(app.ib_case);
    cbx_whole->setChecked(app.ib_whole);
    cbx_backwards->setChecked(app.ib_backwards);
    cbx_wordstart->setChecked(app.ib_wordstart);
    if (ddlb_find->currentText().isEmpty()) {
        ddlb_find->of_load(find_history, true);
    } else {
        if (QLineEdit* field = ddlb_find->lineEdit())
            field->selectAll();
        ddlb_find->of_load(find_history, false);
    }
    ddlb_replace->setEditText(QString());
    ddlb_replace->of_load(replace_history, true);
    ddlb_find->setFocus();
    watch_target();
    wf_enable();
}

void w_replace::watch_target() {
    disconnect(target_watch_);
    if (u_scilexer* editor = gn_app().iuo_editor.data())
        // The editor is on its way out: the shared pointer may not know yet.
        target_watch_ =
            connect(editor, &QObject::destroyed, this, [this] { wf_enable_buttons(false); });
}

void w_replace::wf_enable() {
    wf_enable_buttons(!gn_app().iuo_editor.isNull());
}

void w_replace::wf_enable_buttons(bool has_target) {
    const bool ok = has_target && !ddlb_find->currentText().isEmpty();
    cb_findnext->setEnabled(ok);
    cb_replace->setEnabled(ok);
    cb_replaceall->setEnabled(ok);
}

void w_replace::wf_storestate() {
    n_appobject& app = gn_app();
    app.is_findstr = ddlb_find->currentText();
    app.ib_case = cbx_case->isChecked();
    app.ib_whole = cbx_whole->isChecked();
    app.ib_backwards = cbx_backwards->isChecked();
    app.ib_wordstart = cbx_wordstart->isChecked();
    ddlb_find->of_save(find_history);
    ddlb_replace->of_save(replace_history);
}

void w_replace::wf_setdefault(QPushButton* used) {
    for (QPushButton* action : {cb_findnext, cb_replace, cb_replaceall}) {
        if (action != used)
            action->setDefault(false);
    }
    used->setDefault(true);
}

void w_replace::cb_findnext_clicked() {
    if (gn_app().iuo_editor.isNull() || ddlb_find->currentText().isEmpty())
        return;
    wf_storestate();
    trigger_event(gn_app().iuo_editor.data(), "ue_findnext");
    wf_setdefault(cb_findnext);
}

void w_replace::cb_replace_clicked() {
    if (gn_app().iuo_editor.isNull() || ddlb_find->currentText().isEmpty())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    u_scilexer& editor = *app.iuo_editor;
    // Only a selection that is a hit of the find text is replaced; any other
    // selection, or none, only moves on to the next hit.
    if (editor.of_cancopy() &&
        selection_matches(editor, app.is_findstr, app.ib_case, app.ib_whole, app.ib_wordstart)) {
        const auto start =
            static_cast<long>(editor.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
        editor.of_replaceselectedtext(ddlb_replace->currentText());
        // Searching backwards starts before the text just put in, so that a
        // replacement that holds the find text is not found again at once.
        if (app.ib_backwards)
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(start));
    }
    trigger_event(app.iuo_editor.data(), "ue_findnext");
    wf_setdefault(cb_replace);
}

void w_replace::cb_replaceall_clicked() {
    if (gn_app().iuo_editor.isNull() || ddlb_find->currentText().isEmpty())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    const int32_t replaced =
        app.iuo_editor->of_replaceall(ddlb_find->currentText(), ddlb_replace->currentText(),
                                      app.ib_case, app.ib_whole, app.ib_wordstart);
    st_message->setText(replaced_text(replaced));
    wf_setdefault(cb_replaceall);
}

}  // namespace tarnvik
