#include "w_tabwidth.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/globals.h"
#include "app/n_appobject.h"

namespace tarnvik {

w_tabwidth::w_tabwidth(QWidget* parent) : response_window(parent) {
    setObjectName(QStringLiteral("w_tabwidth"));
    setWindowTitle(QStringLiteral("Set Tab Width"));
    set_size_units(923, 400);

    // Created in tab order: the field first, so that it holds the focus.
    em_width = new_digits_field(this);
    em_width->setObjectName(QStringLiteral("em_width"));
    em_width->setText(QStringLiteral("1"));
    place(em_width, 293, 32, 187, 80);
    st_1 = new QLabel(QStringLiteral("Tab Width:"), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    place(st_1, 37, 40, 251, 68);
    cb_ok = new QPushButton(QStringLiteral("OK"), this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setDefault(true);
    place(cb_ok, 37, 160, 334, 100);
    cb_cancel = new_cancel_button(512, 160, 334, 100);

    connect(cb_ok, &QPushButton::clicked, this, [this] { close_with_return(em_width->text()); });

    // The stored width, read afresh at every opening, as it stands.
    em_width->setText(gn_app().of_getreg(QStringLiteral("TabWidth"), QStringLiteral("3")));
}

QString w_tabwidth::open(QWidget* parent) {
    w_tabwidth dialog(parent);
    return open_response(dialog);
}

}  // namespace tarnvik
