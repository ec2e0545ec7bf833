#pragma once

#include "runtime/response_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarnvik {

// "Set Tab Width": asks for the editor's tab width. The field starts with the
// editor's stored "TabWidth", or "3" when none is stored, and takes up to
// five digits; "OK" (or Enter) hands back its text as it stands, "Cancel"
// (or Esc, or the close box) hands back "cancel". The dialog neither checks
// nor stores the value: its opener does.
class w_tabwidth : public response_window {
    Q_OBJECT
public:
    explicit w_tabwidth(QWidget* parent = nullptr);

    // Opens the dialog over `parent` and returns its answer once it has closed.
    static QString open(QWidget* parent);

    QLineEdit* em_width;
    QLabel* st_1;
    QPushButton* cb_ok;
    QPushButton* cb_cancel;
};

}  // namespace tarnvik
