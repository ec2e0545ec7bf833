#pragma once

#include <QFrame>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <cstdint>

class QKeyEvent;
class QPushButton;

namespace tarnvik {

class elided_label;

// The panel's bar. While it tells no share (a range of 0 to 0) it is told to
// a screen reader as busy, its value the word for it and its numbers 0 (Qt's
// own bar would tell -1 in a range of 0 to 0). Otherwise it is told as Qt
// tells a bar.
class load_progress_bar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;
    bool busy() const { return minimum() == 0 && maximum() == 0; }
    // What a screen reader says it is while it is busy.
    static QString busy_text() { return QStringLiteral("Busy"); }
};

// The progress of a list's load, shown over the list that loads: what is
// read (one line; a long path loses its middle on screen), a bar, and
// Cancel. The list's accessible interface lists the panel among its
// children, so that a screen reader reads its words and the bar's value
// and presses Cancel. It belongs to that list alone and keeps no other
// window from the user: the frame, its menus and the other sheets answer
// while it shows. Cancel works by mouse and by keys (Tab reaches it, Space,
// Return or Enter presses it; Esc on the list cancels too, see udw_library_list).
class list_load_progress : public QFrame {
    Q_OBJECT
public:
    // Over `list`, whose child it is; hidden until shown.
    explicit list_load_progress(QWidget& list);

    // A new load: the text says `label` (one line, for a screen reader too)
    // and the bar stands at its start. A read that goes through its file in
    // several steps, each counted from 0, names in `steps` what each reads,
    // in order: the text then says "<label>: <what the step reads>", so that
    // the bar that starts again does so under words of its own.
    void begin(const QString& label, const QStringList& steps = {});
    // How far the read is: `done` of `total` in its step `step` (1, 2 ...);
    // a step past those named is told as the last. A step that follows
    // another ends that one first: its bar is shown full.
    void set_read(int64_t done, int64_t total, int step = 1);
    // The read has ended and the rows are being made: the text says `label`
    // and the bar tells no share.
    void set_making(const QString& label);
    // Places the panel in the middle of the list, as it is now.
    void place();
    // Gives Cancel the focus.
    void focus_cancel();

signals:
    void cancel_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void set_text(const QString& label);
    // The load's words in its step `step`.
    QString step_text(int step) const;

    elided_label* label_;
    load_progress_bar* bar_;
    QPushButton* cancel_;
    bool making_ = false;
    QString label_text_;  // the load's words, before any step is named
    QStringList steps_;   // what each step of the read reads
    int step_ = 1;
};

}  // namespace tarnvik
