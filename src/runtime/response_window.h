#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

namespace tarnvik {

// A modal dialog with a title bar and a close box, in the dialogs' font, that
// hands one string back to its opener when it closes:
// the text a button closes it with, or "cancel" when it closes any other way
// (its Cancel button, Esc, the close box, Alt+F4).
class response_window : public QDialog {
    Q_OBJECT
public:
    explicit response_window(QWidget* parent = nullptr);

    // The string handed back; "cancel" until a button closes the dialog with
    // another.
    const QString& string_parm() const { return string_parm_; }
    // Closes the dialog, handing back `as_return`.
    void close_with_return(const QString& as_return);

    // Runs `dialog` until it has closed and gives its string. The dialog runs
    // in its own modal loop unless a test has installed a runner, which
    // drives the dialog itself and returns once it has closed it.
    using runner = std::function<void(response_window&)>;
    static QString open_response(response_window& dialog);
    // Installs `run` for every dialog opened from now on; an empty runner
    // restores the modal loop.
    static void set_runner(runner run);

protected:
    // The window's size and a control's place, in window units.
    void set_size_units(int width, int height);
    static void place(QWidget* control, int x, int y, int width, int height);
    // A field of five positions, each one digit: no sign, no separator.
    static QLineEdit* new_digits_field(QWidget* parent);
    // The "Cancel" button at the given place: it closes the dialog handing
    // back "cancel", and Enter on another control does not press it.
    QPushButton* new_cancel_button(int x, int y, int width, int height);

private:
    QString string_parm_ = QStringLiteral("cancel");
};

}  // namespace tarnvik
