#include "page_spin_field.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>

namespace tarnvik {

namespace {

constexpr int max_digits = 8;

}  // namespace

page_spin_field::page_spin_field(QWidget* parent) : QAbstractSpinBox(parent) {
    // The field's value is its text: nothing to interpret while typing.
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    lineEdit()->setMaxLength(max_digits);
    connect(lineEdit(), &QLineEdit::textChanged, this, &page_spin_field::text_changed);
    // A screen reader hears the new page, as it hears a QSpinBox's.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    });
}

QVariant page_spin_field::value() const {
    bool ok = false;
    const int32_t page = text().toInt(&ok);
    return ok ? QVariant(page) : QVariant();
}

void page_spin_field::set_spin_maximum(int32_t maximum) {
    maximum_ = std::max<int32_t>(maximum, 1);
}

void page_spin_field::set_text_quietly(const QString& text) {
    const QSignalBlocker quiet(this);
    lineEdit()->setText(text);
}

void page_spin_field::stepBy(int steps) {
    // An empty field or one past the maximum steps from the nearest end.
    const int64_t now = text().toLongLong();
    const int64_t next = std::clamp<int64_t>(now + steps, 1, maximum_);
    lineEdit()->setText(QString::number(next));
    lineEdit()->selectAll();
}

QValidator::State page_spin_field::validate(QString& input, int&) const {
    if (input.size() > max_digits)
        return QValidator::Invalid;
    for (const QChar c : input)
        if (!c.isDigit() || c.unicode() > 127)
            return QValidator::Invalid;
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled page_spin_field::stepEnabled() const {
    const int64_t now = text().toLongLong();
    StepEnabled enabled = StepNone;
    if (now < maximum_)
        enabled |= StepUpEnabled;
    if (now > 1)
        enabled |= StepDownEnabled;
    return enabled;
}

}  // namespace tarnvik
