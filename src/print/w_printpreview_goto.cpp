/*
 * Turns edits of a page number into scroll requests to a bound object. Field changes and the OK
 * button both end in apply_page, which reads the number back from the field. Until
 * wf_set_requestor has bound an object, numbers are dropped.
 */
#include "w_printpreview_goto.h"

#include <QLabel>
#include <QPushButton>

#include "print/page_spin_field.h"
#include "runtime/accessible_name.h"
#include "runtime/events.h"
#include "runtime/placed_control.h"

namespace tarnvik {

w_printpreview_goto::w_printpreview_goto(QWidget* parent)
    : palette_dialog(parent, QStringLiteral("Go to"), QSize(891, 488)) {
    setObjectName(QStringLiteral("w_printpreview_goto"));

    // Created in tab order: the field first, so that it holds the focus.
    em_page = new page_spin_field(this);
    placed(em_page, "em_page", {288, 44, 407, 100});
    cb_1 = new QPushButton(QStringLiteral("OK"), this);
    placed(cb_1, "cb_1", {293, 176, 261, 108});
    cb_1->setDefault(true);
    st_2 = new QLabel(QStringLiteral("Page:"), this);
    placed(st_2, "st_2", {27, 60, 219, 64});
    st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A screen reader tells the field by its label, not by its value alone.
    set_accessible_name(*em_page, label_name(st_2->text()));
    em_page->setFocus();

    connect(em_page, &page_spin_field::text_changed, this, &w_printpreview_goto::apply_page);
    connect(cb_1, &QPushButton::clicked, this, &w_printpreview_goto::apply_page);
}

void w_printpreview_goto::wf_set_requestor(QObject* apo_requestor) {
    if (apo_requestor == nullptr)
        return;
    ipo_requestor = apo_requestor;
}

void w_printpreview_goto::wf_set_pages(int32_t page, int32_t count) {
    // The count is ignored too: the arrows keep their earlier maximum.
    if (page <= 0)
        return;
    em_page->set_text_quietly(QString::number(page));
    em_page->set_spin_maximum(count);
}

void w_printpreview_goto::apply_page() {
    bool ok = false;
    // Empty text or a number past 32 bits, such as 3000000000, fails here; 0 parses and is sent.
    const int32_t page = em_page->text().toInt(&ok);
    // The QPointer turns null once the requestor is destroyed, so a later click sends nothing.
    if (!ok || ipo_requestor.isNull())
        return;
    trigger_event(ipo_requestor.data(), "ue_scroll_to_page", page);
}

void w_printpreview_goto::focus_value() {
    em_page->setFocus(Qt::OtherFocusReason);
    // With 12 shown, typing 5 then gives 5, not 125.
    em_page->selectAll();
}

}  // namespace tarnvik
