#include "w_goto.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarnvik {

w_goto::w_goto(QWidget* parent) : response_window(parent) {
    setObjectName(QStringLiteral("w_goto"));
    setWindowTitle(QStringLiteral("Go To Line"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(dialog_font());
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
    cb_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cb_cancel->setObjectName(QStringLiteral("cb_cancel"));
    cb_cancel->setAutoDefault(false);
    place(cb_cancel, 512, 160, 334, 100);

    connect(cb_goto, &QPushButton::clicked, this, [this] { close_with_return(em_line->text()); });
    connect(cb_cancel, &QPushButton::clicked, this,
            [this] { close_with_return(QStringLiteral("cancel")); });
}

QString w_goto::open(QWidget* parent) {
    w_goto dialog(parent);
    return open_response(dialog);
}

}  // namespace tarnvik
