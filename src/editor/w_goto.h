#pragma once

#include "runtime/response_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnvik {

// "Go To Line": asks for a line number. The field always starts at "1" and
// takes up to five digits; "Go To" (or Enter) hands back its text as it
// stands, "Cancel" (or Esc, or the close box) hands back "cancel". The
// dialog judges nothing: its opener does.
class w_goto : public response_window {
    Q_OBJECT
public:
    explicit w_goto(QWidget* parent = nullptr);

    // Opens the dialog over `parent` and returns its answer once it has closed.
    static QString open(QWidget* parent);

    QLineEdit* em_line;
    QLabel* st_1;
    QPushButton* cb_goto;
    QPushButton* cb_cancel;
};

}  // namespace tarnvik
