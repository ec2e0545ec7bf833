#pragma once

#include <QWidget>

#include "runtime/datawindow/dw_store.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarnvik {

// The value-info panel of the object hex view: a form over a store of one row
// ("dw_hexview_valueinfo") with the nineteen values of the entry's size, the
// shown offsets and the bytes at the cursor, under the captions " Object size"
// and " Offsets", and two small arrow buttons. The panel makes its one empty
// row; nothing fills it yet and the buttons do nothing, so the form shows the
// labels over empty fields. Each field shows its column's display text and
// follows the store's changes; the fields are read-only and, as the
// definition gives the columns no tab order, no tab stops.
class hexview_valueinfo : public QWidget {
    Q_OBJECT
public:
    explicit hexview_valueinfo(QWidget* parent = nullptr);
    ~hexview_valueinfo() override;

    dw_store& store() { return *store_; }

    QToolButton* b_1;  // left arrow
    QToolButton* b_2;  // right arrow

private:
    void show_values();

    dw_store* store_;
    std::vector<QLineEdit*> fields_;  // one for each column, in column order
};

}  // namespace tarnvik
