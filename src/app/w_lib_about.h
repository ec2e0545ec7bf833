#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tarnvik {

// The About box: the product line, the author line and OK.
class w_lib_about : public QDialog {
    Q_OBJECT
public:
    explicit w_lib_about(QWidget* parent = nullptr);

    static QString product_line();

    QLabel* st_2;
    QLabel* st_1;
    QPushButton* cb_ok;
};

}  // namespace tarnvik
