#pragma once

#include <QPointer>
#include <cstdint>

#include "print/palette_dialog.h"

class QLabel;
class QPushButton;

namespace tarnvik {

class page_spin_field;

// "Go to": the preview's floating page field. Every change of the number
// (typed, deleted, stepped) and OK (or Enter) send it at once to the
// requestor's event ue_scroll_to_page(int32_t), called by name; the requestor
// keeps the page within the report. An empty field sends nothing, nor does
// anything without a requestor. The dialog stays open.
class w_printpreview_goto : public palette_dialog {
    Q_OBJECT
public:
    explicit w_printpreview_goto(QWidget* parent);

    // Binds the dialog to `apo_requestor` (normally the preview's report
    // control); a null requestor changes nothing.
    void wf_set_requestor(QObject* apo_requestor);
    // Shows `page` with the arrows ranging from 1 to `count`; a page of 0 or
    // less leaves the field as it is. Sends nothing.
    void wf_set_pages(int32_t page, int32_t count);

    QPushButton* cb_1 = nullptr;
    page_spin_field* em_page = nullptr;
    QLabel* st_2 = nullptr;

protected:
    void focus_value() override;

private:
    // The number in the field to the requestor; nothing when the field holds
    // none.
    void apply_page();

    QPointer<QObject> ipo_requestor;
};

}  // namespace tarnvik
