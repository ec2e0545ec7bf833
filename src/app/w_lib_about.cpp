#include "w_lib_about.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

#include "runtime/units.h"

namespace tarnvik {

namespace {

int x_px(int units) {
    return units_to_pixels(units, unit_conversion::x_units_to_pixels);
}
int y_px(int units) {
    return units_to_pixels(units, unit_conversion::y_units_to_pixels);
}

QFont make_font(const QString& face, int points, int weight) {
    QFont result(face);
    result.setStyleHint(QFont::SansSerif);
    result.setPointSize(points);
    result.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    return result;
}

}  // namespace

QString w_lib_about::product_line() {
    return QStringLiteral("Tarnvik - Library Inspector 1.1.8a");
}

w_lib_about::w_lib_about(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_lib_about"));
    setWindowTitle(QStringLiteral("About Tarnvik"));
    setModal(true);
    setFixedSize(x_px(1166), y_px(568));
    if (parent != nullptr)
        move(parent->mapToGlobal(QPoint(x_px(873), y_px(428))));

    st_2 = new QLabel(QStringLiteral("For PowerBuilder developers"), this);
    st_2->setObjectName(QStringLiteral("st_2"));
    st_2->setGeometry(0, y_px(200), x_px(1157), y_px(64));
    st_2->setFont(make_font(QStringLiteral("MS Sans Serif"), 8, 400));

    st_1 = new QLabel(product_line(), this);
    st_1->setObjectName(QStringLiteral("st_1"));
    st_1->setGeometry(0, y_px(68), x_px(1157), y_px(84));
    st_1->setFont(make_font(QStringLiteral("Arial"), 9, 700));
    st_1->setEnabled(false);

    for (QLabel* label : {st_1, st_2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setFocusPolicy(Qt::NoFocus);
    }

    cb_ok = new QPushButton(QStringLiteral("OK"), this);
    cb_ok->setObjectName(QStringLiteral("cb_ok"));
    cb_ok->setGeometry(x_px(384), y_px(336), x_px(384), y_px(88));
    cb_ok->setFont(make_font(QStringLiteral("MS Sans Serif"), 8, 400));
    cb_ok->setDefault(true);  // Enter; Escape rejects the dialog as the cancel button would
    cb_ok->setFocus();
    connect(cb_ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tarnvik
