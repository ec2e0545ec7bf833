#include "w_printpreview_zoom.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <optional>

#include "runtime/accessible_name.h"
#include "runtime/events.h"
#include "runtime/placed_control.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// A factor the dialog takes: a whole number from min_zoom to max_zoom.
std::optional<int32_t> factor_of(const QString& text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    if (!ok || value < w_printpreview_zoom::min_zoom || value > w_printpreview_zoom::max_zoom)
        return std::nullopt;
    return value;
}

}  // namespace

w_printpreview_zoom::w_printpreview_zoom(QWidget* parent)
    : palette_dialog(parent, QStringLiteral("Zoom"), QSize(773, 200)) {
    setObjectName(QStringLiteral("w_printpreview_zoom"));
    setWindowOpacity(0.9);

    st_2 = new QLabel(QStringLiteral("Factor:"), this);
    placed(st_2, "st_2", {37, 32, 201, 64});
    st_2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st_1 = new QLabel(QStringLiteral("%"), this);
    placed(st_1, "st_1", {622, 32, 91, 64});
    st_1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ddlb_zoom = new QComboBox(this);
    ddlb_zoom->setEditable(true);
    // What is typed stays as typed: no completion, and the list grows only
    // through ue_set_zoom.
    ddlb_zoom->setCompleter(nullptr);
    ddlb_zoom->setInsertPolicy(QComboBox::NoInsert);
    ddlb_zoom->addItems({"50", "75", "90", "100", "125", "150", "200"});
    ddlb_zoom->setCurrentIndex(-1);
    ddlb_zoom->setEditText(QString());
    const QRect at = units_to_pixels(QRect(274, 16, 329, 0));
    ddlb_zoom->setObjectName(QStringLiteral("ddlb_zoom"));
    // A screen reader tells the box by its label, not by its value alone.
    set_accessible_name(*ddlb_zoom, label_name(st_2->text()));
    ddlb_zoom->setGeometry(at.x(), at.y(), at.width(), ddlb_zoom->sizeHint().height());
    ddlb_zoom->setFocus();

    // Any change of the text counts, a key's or a screen reader's (which sets
    // the text through the field's accessible interface, with no key); the
    // dialog's own showing of a factor clears the mark after it.
    connect(ddlb_zoom->lineEdit(), &QLineEdit::textChanged, this, [this] { typed_ = true; });
    // A pick from the list, also Enter on a typed text that names an entry
    // (the list then reports it as picked before the field is finished).
    connect(ddlb_zoom, &QComboBox::activated, this, &w_printpreview_zoom::picked);
    connect(ddlb_zoom->lineEdit(), &QLineEdit::editingFinished, this,
            &w_printpreview_zoom::modified);
}

w_printpreview_zoom::~w_printpreview_zoom() {
    // The field finishes its edit as it loses the focus on the way out: by
    // then this dialog is no longer there to take it.
    disconnect(ddlb_zoom->lineEdit(), nullptr, this, nullptr);
    disconnect(ddlb_zoom, nullptr, this, nullptr);
}

void w_printpreview_zoom::wf_set_requestor(QObject* apo_requestor) {
    if (apo_requestor == nullptr)
        return;
    ipo_requestor = apo_requestor;
}

void w_printpreview_zoom::ue_set_zoom(int32_t zoom) {
    int at = ddlb_zoom->count();
    bool present = false;
    for (int i = 0; i < ddlb_zoom->count(); ++i) {
        // Entries compare as numbers: "90" comes before "100".
        const int32_t entry = ddlb_zoom->itemText(i).toInt();
        if (entry >= zoom) {
            at = i;
            present = entry == zoom;
            break;
        }
    }
    if (!present)
        ddlb_zoom->insertItem(at, QString::number(zoom));
    ddlb_zoom->setCurrentIndex(at);
    current_zoom_ = zoom;
    typed_ = false;
}

void w_printpreview_zoom::ue_zoom_dw() {
    if (ipo_requestor.isNull())
        return;
    const std::optional<int32_t> factor = factor_of(ddlb_zoom->currentText());
    if (!factor) {
        show_current();
        return;
    }
    current_zoom_ = *factor;
    trigger_event(ipo_requestor.data(), "ue_dwn_zoom", *factor);
}

void w_printpreview_zoom::picked() {
    typed_ = false;
    post_event(this, "ue_zoom_dw");
}

void w_printpreview_zoom::modified() {
    // Only a changed field counts: leaving it untouched takes nothing.
    if (!typed_)
        return;
    typed_ = false;
    const std::optional<int32_t> factor = factor_of(ddlb_zoom->currentText());
    if (!factor) {
        show_current();
        return;
    }
    ue_set_zoom(*factor);
    post_event(this, "ue_zoom_dw");
}

void w_printpreview_zoom::show_current() {
    if (current_zoom_ == 0) {
        ddlb_zoom->setEditText(QString());
    } else {
        const int at = ddlb_zoom->findText(QString::number(current_zoom_));
        if (at >= 0)
            ddlb_zoom->setCurrentIndex(at);
        ddlb_zoom->setEditText(QString::number(current_zoom_));
    }
    typed_ = false;
}

void w_printpreview_zoom::focus_value() {
    ddlb_zoom->setFocus(Qt::OtherFocusReason);
    ddlb_zoom->lineEdit()->selectAll();
}

}  // namespace tarnvik
