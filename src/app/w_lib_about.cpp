/*
 * Builds a fixed-size modal About box in its constructor, with positions converted from window
 * units to pixels. The controls are children of the dialog, which deletes them, and OK closes it
 * through accept.
 */
#include "w_lib_about.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "runtime/units.h"
#include "runtime/window_font.h"

namespace tarnvik {

QString w_lib_about::product_line() {
    return QStringLiteral("Tarnvik - Library Inspector 1.1.8a");
}

w_lib_about::w_lib_about(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_lib_about"));
    setWindowTitle(QStringLiteral("About Tarnvik"));
    setModal(true);
    setFixedSize(units_to_pixels(QSize(1166, 568)));
    // The dialog is a window of its own, so the offset inside the parent must become a screen
    // position. Without a parent no position is set.
    if (parent != nullptr)
        move(parent->mapToGlobal(units_to_pixels(QPoint(873, 428))));

    st_2 = new QLabel(QStringLiteral("For PowerBuilder developers"), this);
    st_2->setObjectName(QStringLiteral("st_2"));
    st_2->setGeometry(units_to_pixels(QRect(0, 200, 1157, 64)));
    st_2->setFont(window_font(QStringLiteral("MS Sans Serif"), 8, 400));

    st_1 = new QLabel(product_line(), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setGeometry(units_to_pixels(QRect(0, 68, 1157, 84)));
    st_1->setFont(window_font(QStringLiteral("Arial"), 9, 700));
    // Disabled for its greyed look; a label takes no input anyway.
    st_1->setEnabled(false);

    // Both labels are 1157 units wide in a dialog of 1166, so centring their text centres it in
    // the box.
    for (QLabel* label : {st_1, st_2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFocusPolicy(Qt::NoFocus);
    }

    cb_ok = new QPushButton(QStringLiteral("OK"), this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setGeometry(units_to_pixels(QRect(384, 336, 384, 88)));
    cb_ok->setFont(window_font(QStringLiteral("MS Sans Serif"), 8, 400));
    cb_ok->setDefault(true);  // Enter; Escape rejects the dialog as the cancel button would
    cb_ok->setFocus();
    connect(cb_ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tarnvik
