/*
 * Builds the line-number prompt, runs it until it closes and hands its answer back as a string,
 * which the opener has to convert and check.
 */
#include "w_goto.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnvik {

w_goto::w_goto(QWidget* parent) : response_window(parent) {
    setObjectName(QStringLiteral("w_goto"));
    setWindowTitle(QStringLiteral("Go To Line"));
    set_size_units(923, 400);

    // Created in tab order: the field first, so that it holds the focus.
    em_line = new_digits_field(this);
    em_line->setObjectName(QStringLiteral("em_line"));
    em_line->setText(QStringLiteral("1"));
    place(em_line, 183, 32, 187, 80);
    st_1 = new QLabel(QStringLiteral("Line:"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    place(st_1, 37, 40, 128, 68);
    cb_goto = new QPushButton(QStringLiteral("Go To"), this);
    cb_goto->setObjectName(QStringLiteral("cb_goto"));
    cb_goto->setDefault(true);
    place(cb_goto, 37, 160, 334, 100);
    cb_cancel = new_cancel_button(512, 160, 334, 100);

    // The text is read at the click and not when connecting, so an untouched field answers "1".
    connect(cb_goto, &QPushButton::clicked, this, [this] { close_with_return(em_line->text()); });
}

QString w_goto::open(QWidget* parent) {
    // The dialog lives on the stack and ends with this call; the answer is returned by value.
    w_goto dialog(parent);
    return open_response(dialog);
}

}  // namespace tarnvik
