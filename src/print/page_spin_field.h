#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <QVariant>
#include <cstdint>

namespace tarnvik {

// A number field with spin arrows for page numbers: it holds up to eight
// digits or nothing, the arrows and the Up and Down keys step by one within
// 1 to the spin maximum, and a typed number above that maximum stays as typed
// (the one it goes to keeps pages in range). Unlike QSpinBox it never puts a
// number back into a field the user emptied.
//
// Assistive tools read a spin box's value, minimum and maximum through its
// properties of those names, as QSpinBox has them: here the page the field
// holds (nothing when it is empty) and the range of the arrows.
class page_spin_field : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value)
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ spin_maximum)
public:
    explicit page_spin_field(QWidget* parent = nullptr);

    // The highest number the arrows reach; at least 1.
    void set_spin_maximum(int32_t maximum);
    int32_t spin_maximum() const { return maximum_; }
    static constexpr int32_t minimum() { return 1; }
    // The number the field holds; null when it holds none.
    QVariant value() const;
    // Sets the field's text without raising text_changed.
    void set_text_quietly(const QString& text);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

signals:
    // The text changed: typed, deleted or stepped.
    void text_changed(const QString& text);

protected:
    StepEnabled stepEnabled() const override;

private:
    int32_t maximum_ = 1;
};

}  // namespace tarnvik
