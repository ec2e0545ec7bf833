#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace tarnvik {

// The offset navigator: one 64-bit offset (never negative), shown in decimal or
// as at least eight upper-case hexadecimal digits, typed into the edit or
// stepped with the arrow pair. It reads nothing: every typed or stepped value
// goes to the owner's handler, whose answer 1 accepts it; a refusal, like any
// input the control refuses itself, sounds one beep.
//
// Typed text: in hexadecimal mode the trimmed text, padded on the left with
// zeros to eight characters when shorter, must begin with at least eight
// upper-case digits, read as far as they run. In decimal mode digits with an
// optional "+" and blanks around them are read; a text of one to eight
// trimmed characters that is no decimal number but begins with eight hex
// digits switches to hexadecimal. Values past 2^63 - 1 are refused.
//
// The arrow pair takes no focus, so the edit carries its keys: Page Up and
// Page Down step left and right, with Ctrl they jump to the start or to the
// last step before the maximum. Enter, or the focus leaving the edit, after the
// user changed its text reads the text and announces the value.
class ucst_long_scroller : public QWidget {
    Q_OBJECT
public:
    explicit ucst_long_scroller(QWidget* parent = nullptr);
    ~ucst_long_scroller() override;

    void uf_set_value(int64_t al_value);    // stores and shows; fires nothing
    void uf_set_max_value(int64_t al_max);  // stores; a negative one counts as 0
    void uf_set_step(int16_t ai_step);
    int64_t value() const;
    int64_t max_value() const;
    int16_t step() const;

    // The owner's answer to a value the user chose: 1 accepts it; anything else
    // refuses it (one beep; the previous value and its text come back, unless
    // the owner set a value of its own while it answered, which then stays).
    using modified_handler = std::function<int32_t(int64_t al_value)>;
    void set_modified_handler(modified_handler fn);
    Q_INVOKABLE int32_t ue_modified(qint64 al_value);  // the handler's answer; 0 without one

    // The edit's "modified" event: reads the edit's text and announces the value,
    // as the owner fires it to have the text read again.
    void sle_value_modified();

    QCheckBox* cbx_hex;
    QLineEdit* sle_value;
    QWidget* hsb_move;  // the arrow pair: two buttons "pb_left" and "pb_right"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cbx_hex_toggled();
    void hsb_move_lineleft(Qt::KeyboardModifiers modifiers);
    void hsb_move_lineright(Qt::KeyboardModifiers modifiers);
    // Announces a stepped target; shows it when the owner accepts, else beeps.
    void announce_step(int64_t al_target);

    int64_t il_value = 0;
    int64_t il_max_value = 0;
    int16_t ii_step = 512;
    modified_handler handler_;
    bool edited_ = false;      // the user changed the edit's text since it was last read
    uint64_t values_set_ = 0;  // how often uf_set_value ran: did the owner set one?
    QString shown_text_;       // the edit's text for il_value, put back after a refusal
};

}  // namespace tarnvik
