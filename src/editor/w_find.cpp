#include "w_find.h"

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
#include "runtime/events.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The one Find dialog; null while none is open.
QPointer<w_find> the_dialog;

const QString history_name = QStringLiteral("find_string");

}  // namespace

QFont w_find::dialog_font(int weight) {
    QFont result(QStringLiteral("Tahoma"));
    result.setStyleHint(QFont::SansSerif);
    result.setPointSize(8);
    result.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return result;
}

int w_find::x_px(int units) {
    return units_to_pixels(units, unit_conversion::x_units_to_pixels);
}

int w_find::y_px(int units) {
    return units_to_pixels(units, unit_conversion::y_units_to_pixels);
}

QString w_find::found_text(int32_t count) {
    return QStringLiteral("Number of items found: ") + QString::number(count);
}

w_find* w_find::instance() {
    return the_dialog.data();
}

w_find* w_find::open_dialog(QWidget* parent) {
    w_find* dialog = the_dialog.data();
    if (dialog == nullptr) {
        dialog = new w_find(parent);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        the_dialog = dialog;
        dialog->open_event();
        dialog->show();
        gf_w_center(dialog);
    } else {
        // Open on the open dialog: to the front, its field and options as they are.
        dialog->watch_target();
        dialog->wf_enable();
        dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
        dialog->show();
    }
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

w_find::w_find(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("w_find"));
    setWindowTitle(QStringLiteral("Find Text"));
    setWindowIcon(QApplication::windowIcon());
    setModal(false);
    setFixedSize(x_px(1819), y_px(528));

    const auto button = [this](const char* name, const QString& text, QRect units) {
        auto* result = new QPushButton(text, this);
        result->setObjectName(QString::fromLatin1(name));
        result->setGeometry(x_px(units.x()), y_px(units.y()), x_px(units.width()),
                            y_px(units.height()));
        result->setFont(dialog_font());
        return result;
    };
    const auto check_box = [this](const char* name, const QString& text, QRect units) {
        auto* result = new QCheckBox(text, this);
        result->setObjectName(QString::fromLatin1(name));
        result->setGeometry(x_px(units.x()), y_px(units.y()), x_px(units.width()),
                            y_px(units.height()));
        result->setFont(dialog_font());
        result->setFocusPolicy(Qt::NoFocus);  // reached by the mouse only
        // The font that stands in for Tahoma may be wider: the text stays whole.
        result->resize(std::max(result->width(), result->sizeHint().width()), result->height());
        return result;
    };

    cb_markall = button("cb_markall", QStringLiteral("&Mark All"), {1390, 164, 334, 88});
    ddlb_find = new u_ddlb_history(this);
    ddlb_find->setObjectName(QStringLiteral("ddlb_find"));
    ddlb_find->move(x_px(183), y_px(36));
    ddlb_find->resize(x_px(1138), ddlb_find->sizeHint().height());
    cbx_wordstart =
        check_box("cbx_wordstart", QStringLiteral("Word Starts With"), {622, 256, 517, 68});
    cbx_backwards =
        check_box("cbx_backwards", QStringLiteral("Search Backwards"), {622, 160, 517, 68});
    cbx_whole = check_box("cbx_whole", QStringLiteral("Whole word"), {37, 256, 370, 68});
    cbx_case = check_box("cbx_case", QStringLiteral("Match case"), {37, 160, 370, 68});
    st_find = new QLabel(QStringLiteral("Fi&nd:"), this);
    st_find->setObjectName(QStringLiteral("st_find"));
    st_find->setGeometry(x_px(37), y_px(44), x_px(151), y_px(68));
    st_find->setFont(dialog_font());
    st_find->setBuddy(ddlb_find);  // Alt+N puts the focus in the field
    cb_close = button("cb_close", QStringLiteral("&Close"), {1390, 292, 334, 88});
    cb_findnext = button("cb_findnext", QStringLiteral("&Find Next"), {1390, 36, 334, 88});
    cb_findnext->setEnabled(false);
    cb_findnext->setDefault(true);
    // The count of Mark All goes to a line of its own at the foot.
    st_message = new QLabel(this);
    st_message->setObjectName(QStringLiteral("st_message"));
    st_message->setGeometry(x_px(41), y_px(352), x_px(1262), y_px(52));
    st_message->setFont(dialog_font(700));

    setTabOrder(ddlb_find, cb_findnext);
    setTabOrder(cb_findnext, cb_markall);
    setTabOrder(cb_markall, cb_close);

    connect(ddlb_find, &QComboBox::editTextChanged, this, &w_find::wf_enable);
    connect(ddlb_find, &QComboBox::activated, this, &w_find::wf_enable);
    connect(cb_findnext, &QPushButton::clicked, this, &w_find::cb_findnext_clicked);
    connect(cb_markall, &QPushButton::clicked, this, &w_find::cb_markall_clicked);
    // Close, Esc and the close box all cancel: nothing is stored.
    connect(cb_close, &QPushButton::clicked, this, &QDialog::reject);
}

void w_find::open_event() {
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
        ddlb_find->of_load(history_name, true);
    } else {
        if (QLineEdit* field = ddlb_find->lineEdit())
            field->selectAll();
        ddlb_find->of_load(history_name, false);
    }
    ddlb_find->setFocus();
    watch_target();
    wf_enable();
}

void w_find::watch_target() {
    disconnect(target_watch_);
    if (u_scilexer* editor = gn_app().iuo_editor.data())
        // The editor is on its way out: the shared pointer may not know yet.
        target_watch_ =
            connect(editor, &QObject::destroyed, this, [this] { wf_enable_buttons(false); });
}

void w_find::wf_enable() {
    wf_enable_buttons(!gn_app().iuo_editor.isNull());
}

void w_find::wf_enable_buttons(bool has_target) {
    const bool ok = has_target && !ddlb_find->currentText().isEmpty();
    cb_findnext->setEnabled(ok);
    cb_findnext->setDefault(ok);
    cb_markall->setEnabled(ok);
}

void w_find::wf_storestate() {
    n_appobject& app = gn_app();
    app.is_findstr = ddlb_find->currentText();
    app.ib_case = cbx_case->isChecked();
    app.ib_whole = cbx_whole->isChecked();
    app.ib_backwards = cbx_backwards->isChecked();
    app.ib_wordstart = cbx_wordstart->isChecked();
    ddlb_find->of_save(history_name);
}

void w_find::cb_findnext_clicked() {
    if (gn_app().iuo_editor.isNull() || ddlb_find->currentText().isEmpty())
        return;
    wf_storestate();
    trigger_event(gn_app().iuo_editor.data(), "ue_findnext");
}

void w_find::cb_markall_clicked() {
    if (gn_app().iuo_editor.isNull() || ddlb_find->currentText().isEmpty())
        return;
    wf_storestate();
    const n_appobject& app = gn_app();
    const int32_t found =
        app.iuo_editor->of_findall(app.is_findstr, app.ib_case, app.ib_whole, app.ib_wordstart);
    st_message->setText(found_text(found));
}

}  // namespace tarnvik
