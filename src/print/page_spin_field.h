#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>

namespace tarnvik {

// A number field with spin arrows for page numbers: it holds up to eight
// digits or nothing, the arrows and the Up and Down keys step by one within
// 1 to the spin maximum, and a typed number above that maximum stays as typed
// (the one it goes to keeps pages in range). Unlike QSpinBox it never puts a
// number back into a field the user emptied.
class page_spin_field : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit page_spin_field(QWidget* parent = nullptr);

    // The highest number the arrows reach; at least 1.
    void set_spin_maximum(int32_t maximum);
    int32_t spin_maximum() const { return maximum_; }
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
