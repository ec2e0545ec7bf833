#include "views/ucst_long_scroller.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolButton>
#include <limits>
#include <optional>
#include <utility>

#include "runtime/system_beep.h"
#include "runtime/units.h"
#include "views/hex_offset_text.h"

namespace tarnvik {

namespace {

constexpr int64_t max_offset = std::numeric_limits<int64_t>::max();

// One button of the arrow pair. A click hands on the modifiers of the mouse
// event that made it; an automatic repeat while the button is held has no
// event of its own and reads the keyboard's state.
class arrow_button : public QToolButton {
public:
    arrow_button(Qt::ArrowType arrow, QWidget* parent) : QToolButton(parent) {
        setArrowType(arrow);
        setAutoRepeat(true);
        setFocusPolicy(Qt::NoFocus);
    }

    Qt::KeyboardModifiers click_modifiers() const {
        return event_modifiers_ ? *event_modifiers_ : QGuiApplication::keyboardModifiers();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        event_modifiers_ = e->modifiers();
        QToolButton::mouseReleaseEvent(e);
        event_modifiers_.reset();
    }

private:
    std::optional<Qt::KeyboardModifiers> event_modifiers_;
};

QFont courier_8() {
    QFont font(QStringLiteral("Courier New"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

// A decimal offset: digits with an optional "+" and blanks around them, at
// most 2^63 - 1. No minus sign (offsets are never negative), fraction or
// exponent.
std::optional<int64_t> read_decimal_offset(const QString& as_text) {
    QStringView text = QStringView(as_text).trimmed();
    if (text.startsWith(u'+'))
        text = text.mid(1);
    if (text.isEmpty())
        return std::nullopt;
    int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c.unicode() - u'0';
        if (value > (max_offset - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

ucst_long_scroller::ucst_long_scroller(QWidget* parent)
    : QWidget(parent),
      cbx_hex(new QCheckBox(QStringLiteral("0x"), this)),
      sle_value(new QLineEdit(this)),
      hsb_move(new QWidget(this)) {
    setObjectName(QStringLiteral("ucst_long_scroller"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    resize(units_to_pixels(QSize(992, 120)));
    setMinimumSize(units_to_pixels(QSize(942, 108)));

    cbx_hex->setObjectName(QStringLiteral("cbx_hex"));
    cbx_hex->setLayoutDirection(Qt::RightToLeft);  // the label left of the box
    cbx_hex->setFont(courier_8());
    cbx_hex->setChecked(true);
    cbx_hex->setFocusPolicy(Qt::NoFocus);
    cbx_hex->setGeometry(units_to_pixels(QRect(9, 4, 151, 108)));

    hsb_move->setObjectName(QStringLiteral("hsb_move"));
    hsb_move->setGeometry(units_to_pixels(QRect(169, 20, 773, 84)));
    auto* left = new arrow_button(Qt::LeftArrow, hsb_move);
    left->setObjectName(QStringLiteral("pb_left"));
    left->setAccessibleName(QStringLiteral("Step back"));
    left->setGeometry(QRect(QPoint(0, 0), units_to_pixels(QSize(73, 84))));
    auto* right = new arrow_button(Qt::RightArrow, hsb_move);
    right->setObjectName(QStringLiteral("pb_right"));
    right->setAccessibleName(QStringLiteral("Step forward"));
    right->setGeometry(QRect(units_to_pixels(QPoint(773 - 74, 0)), units_to_pixels(QSize(74, 84))));

    sle_value->setObjectName(QStringLiteral("sle_value"));
    // The field holds no label of its own: a screen reader says what it is by this.
    sle_value->setAccessibleName(QStringLiteral("Offset"));
    sle_value->setFont(courier_8());
    sle_value->setGeometry(units_to_pixels(QRect(242, 16, 626, 92)));
    sle_value->raise();
    setFocusProxy(sle_value);

    // The box's state and the edit's text are taken however they changed: a
    // screen reader toggles the box without a click and sets the text without
    // a key. The control's own changes of either are made with the signals
    // held back (see sle_value_modified).
    connect(cbx_hex, &QCheckBox::toggled, this, &ucst_long_scroller::cbx_hex_toggled);
    connect(left, &QToolButton::clicked, this,
            [this, left] { hsb_move_lineleft(left->click_modifiers()); });
    connect(right, &QToolButton::clicked, this,
            [this, right] { hsb_move_lineright(right->click_modifiers()); });
    connect(sle_value, &QLineEdit::textChanged, this, [this] { edited_ = true; });
    sle_value->installEventFilter(this);
}

ucst_long_scroller::~ucst_long_scroller() = default;

void ucst_long_scroller::uf_set_value(int64_t al_value) {
    ++values_set_;
    il_value = std::max<int64_t>(al_value, 0);
    shown_text_ = cbx_hex->isChecked() ? hex_offset_text(il_value) : QString::number(il_value);
    sle_value->setText(shown_text_);
    edited_ = false;
}

void ucst_long_scroller::uf_set_max_value(int64_t al_max) {
    il_max_value = std::max<int64_t>(al_max, 0);
}

void ucst_long_scroller::uf_set_step(int16_t ai_step) {
    ii_step = ai_step;
}

int64_t ucst_long_scroller::value() const {
    return il_value;
}

int64_t ucst_long_scroller::max_value() const {
    return il_max_value;
}

int16_t ucst_long_scroller::step() const {
    return ii_step;
}

void ucst_long_scroller::set_modified_handler(modified_handler fn) {
    handler_ = std::move(fn);
}

int32_t ucst_long_scroller::ue_modified(qint64 al_value) {
    return handler_ ? handler_(al_value) : 0;
}

void ucst_long_scroller::sle_value_modified() {
    std::optional<int64_t> entered;
    bool switch_to_hex = false;
    if (cbx_hex->isChecked()) {
        // A short text is padded with zero digits to the eight the hex form
        // shows; a longer one is read as it stands, blanks included.
        const QString trimmed = sle_value->text().trimmed();
        if (trimmed.size() < 8)
            sle_value->setText(trimmed.rightJustified(8, u'0'));
        entered = read_hex_offset(sle_value->text());
    } else {
        entered = read_decimal_offset(sle_value->text());
        // Eight hexadecimal digits, perhaps with blanks after them, that are no
        // decimal number switch the control to hexadecimal.
        const qsizetype trimmed_size = sle_value->text().trimmed().size();
        if (!entered && trimmed_size >= 1 && trimmed_size <= 8) {
            entered = read_hex_offset(sle_value->text());
            switch_to_hex = entered.has_value();
        }
    }
    // The text is read: the padding above is no new change.
    edited_ = false;
    if (!entered) {
        system_beep();
        return;
    }

    const int64_t previous_value = il_value;
    const QString previous_text = shown_text_;
    const bool previous_hex = cbx_hex->isChecked();
    if (switch_to_hex) {
        const QSignalBlocker same_value(cbx_hex);
        cbx_hex->setChecked(true);
    }
    il_value = *entered;
    shown_text_ = sle_value->text();
    const uint64_t set_before = values_set_;
    if (ue_modified(il_value) != 1) {
        system_beep();
        // An owner that showed a value of its own for the refusal (the
        // offset it could not read) keeps it; else the one it had comes
        // back as it was shown.
        if (values_set_ != set_before)
            return;
        il_value = previous_value;
        shown_text_ = previous_text;
        {
            const QSignalBlocker same_value(cbx_hex);
            cbx_hex->setChecked(previous_hex);
        }
        sle_value->setText(previous_text);
        edited_ = false;
    }
}

void ucst_long_scroller::cbx_hex_toggled() {
    uf_set_value(il_value);
}

void ucst_long_scroller::hsb_move_lineleft(Qt::KeyboardModifiers modifiers) {
    if (il_value == 0)
        system_beep();  // already at the start; a Ctrl jump is still announced
    int64_t target = 0;
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        if (ii_step > il_value || (ii_step < 0 && il_value > max_offset + ii_step)) {
            system_beep();
            return;
        }
        target = il_value - ii_step;
    }
    announce_step(target);
}

void ucst_long_scroller::hsb_move_lineright(Qt::KeyboardModifiers modifiers) {
    int64_t target = 0;
    if (modifiers.testFlag(Qt::ControlModifier)) {
        // The start of the last step-long piece before the maximum; without
        // such a piece there is nowhere to jump.
        if (il_max_value < ii_step || (ii_step < 0 && il_max_value > max_offset + ii_step)) {
            system_beep();
            return;
        }
        target = il_max_value - ii_step;
    } else {
        if (ii_step > 0 && il_value > max_offset - ii_step) {
            system_beep();  // no offset lies that far
            return;
        }
        target = il_value + ii_step;
    }
    if (target <= il_value) {
        system_beep();
        return;
    }
    announce_step(target);
}

void ucst_long_scroller::announce_step(int64_t al_target) {
    // A refusal leaves the value as it stands: the previous one, or the one
    // the owner set while it answered.
    if (ue_modified(al_target) == 1)
        uf_set_value(al_target);
    else
        system_beep();
}

bool ucst_long_scroller::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sle_value)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_PageUp:
                hsb_move_lineleft(key->modifiers());
                return true;
            case Qt::Key_PageDown:
                hsb_move_lineright(key->modifiers());
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (edited_)
                    sle_value_modified();
                return false;
            default:
                break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // The edit's own context menu takes the focus only for a while.
        const auto* focus = static_cast<QFocusEvent*>(event);
        if (edited_ && focus->reason() != Qt::PopupFocusReason)
            sle_value_modified();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tarnvik
