/*
 * Runs a modal dialog and hands back one string. The string starts as "cancel", and only
 * close_with_return replaces it, so Esc or the close box leaves it as it was. open_response lets
 * the installed runner or the modal loop finish the dialog, then reads the string and ignores the
 * dialog's result code.
 */
#include "response_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include "runtime/tahoma_font.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// One runner for the whole process, created empty on first use.
response_window::runner& installed_runner() {
    static response_window::runner run;
    return run;
}

}  // namespace

response_window::response_window(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(tahoma_font());
    setModal(true);
}

void response_window::set_size_units(int width, int height) {
    setFixedSize(units_to_pixels(QSize(width, height)));
}

void response_window::place(QWidget* control, int x, int y, int width, int height) {
    control->setGeometry(units_to_pixels(QRect(x, y, width, height)));
}

QLineEdit* response_window::new_digits_field(QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setMaxLength(5);
    // Zero digits match as well, so an empty field is acceptable input. The field owns the
    // validator.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), field));
    return field;
}

QPushButton* response_window::new_cancel_button(int x, int y, int width, int height) {
    auto* button = new QPushButton(QStringLiteral("Cancel"), this);
    button->setObjectName(QStringLiteral("cb_cancel"));
    // Push buttons in a dialog are auto-default unless told otherwise.
    button->setAutoDefault(false);
    place(button, x, y, width, height);
    connect(button, &QPushButton::clicked, this,
            [this] { close_with_return(QStringLiteral("cancel")); });
    return button;
}

void response_window::close_with_return(const QString& as_return) {
    // Stored before accept(), so that slots run by its signals already read the new string.
    string_parm_ = as_return;
    accept();
}

QString response_window::open_response(response_window& dialog) {
    if (const runner& run = installed_runner())
        run(dialog);
    else
        dialog.exec();
    return dialog.string_parm();
}

void response_window::set_runner(runner run) {
    installed_runner() = std::move(run);
}

}  // namespace tarnvik
