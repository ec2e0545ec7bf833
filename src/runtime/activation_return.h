#pragma once

#include <QObject>
#include <QPointer>
#include <utility>
#include <vector>

class QApplication;
class QWidget;

namespace tarnvik {

// Every window of the program that goes (a message box, a file dialog, a
// response window, the list's sort and filter, Find and Replace, a job's
// progress, a preview) hands the activation back to the window that was
// active as it opened, or else to its parent window, and Qt's focus goes
// with it. A window manager gives it back in its own time, where one runs;
// where none does, nothing would, and the keys the user types next would
// reach no window. A window that closes while a popup of its own is open
// (the completer under a file dialog's name field) would leave it nowhere
// too.
//
// The activation is handed back only while the program holds it through
// the window that goes: the user who went to another program while a job
// ran keeps that program when the job's progress closes. The watch sees
// every window of the application show and hide, so a window needs nothing
// of its own for it; it is started once for the application.
class activation_return : public QObject {
public:
    // Starts the watch over the windows of `app`: at most one per application.
    static void watch(QApplication& app);

    // Asks the window system to activate `window`, as the program does for
    // itself (its frame as it starts, or brought forward for a file handed
    // over). Until Qt hears of it, `window` counts as the active one: a
    // message shown before the window system answers (a notice at the start)
    // is the window's own, and gives the activation back to it as it closes.
    static void activate(QWidget& window);

    // The window that holds the activation, or the one the program has
    // handed it to while the window system has not yet told Qt so; null when
    // no window of the program holds it. A window that has gone counts no
    // more: the dialog the next dialog shows over.
    static QWidget* active_window();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit activation_return(QApplication& app);

    void opened(QWidget& window);
    void went(QWidget& window);
    // Whether `window` holds the activation as Qt knows it, or was handed it.
    bool holds(const QWidget& window) const;

    // Each window shown with the window active as it opened.
    std::vector<std::pair<const QWidget*, QPointer<QWidget>>> openers_;
    // The window the activation was handed to, until Qt tells of a change.
    QPointer<QWidget> handed_to_;
    // The window that Qt let go of as the active one as it began to hide it,
    // until its Hide arrives.
    QPointer<QWidget> active_as_hidden_;
};

}  // namespace tarnvik
