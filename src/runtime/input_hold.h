#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tarnvik {

// Holds the user's input from a window, from the windows that hold it and
// from every window they hold, while a job shows its progress in a window of
// its own, which alone (with what it holds) takes input: as a window-modal
// progress does, but for the window system's close. Qt drops a close asked of
// a window that a modal one blocks, without a word, so that a click on the
// frame's close box during the job would be lost; here the close reaches the
// window, whose close_hold keeps it for after the job. A close the window
// system asks of the progress window itself (Alt+F4 over it) is a close of
// the window it shows over, kept the same way: Cancel stops the job.
class input_hold : public QObject {
public:
    // `held` is a widget of the window the job works for; `open` is the
    // job's progress window, a window held by it.
    input_hold(QWidget& held, QWidget& open);
    ~input_hold() override;
    input_hold(const input_hold&) = delete;
    input_hold& operator=(const input_hold&) = delete;

    // Whether any hold is in place: what comes to the held windows from
    // outside meanwhile (a file handed over) waits for it, as for a modal
    // window.
    static bool active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class side { outside, held, open };
    side side_of(QObject* object) const;

    QPointer<QWidget> owner_;  // the window the progress shows over
    QPointer<QWidget> root_;   // the outermost window that holds it
    QPointer<QWidget> open_;
};

}  // namespace tarnvik
