#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QProgressBar>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class QKeyEvent;
class QPushButton;
class QShowEvent;
class QTimer;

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
    // and the bar stands at its start, once the panel shows (nothing is told
    // of a panel that never shows). A read that goes through its file in
    // several steps, each counted from 0, names in `steps` what each reads,
    // in order: the text then says "<label>: <what the step reads>", so that
    // the bar that starts again does so under words of its own.
    void begin(const QString& label, const QStringList& steps = {});
    // How far the read is: `done` of `total` in its step `step` (1, 2 ...),
    // and every step up to `ended` (0 for none) has ended; a step past those
    // named is told as the last. Each ended step is shown in turn, its words
    // with its bar full, for step_dwell_ms and until the bar has been painted
    // so, before the next step's words: however briefly the work spent in a
    // step, and whenever the window looked at it, a screen reader that reads
    // the bar back after its change hears the step end.
    void set_read(int64_t done, int64_t total, int step, int ended);
    // The read has ended and the rows are being made: once every ended step
    // has been shown full, the text says `label` and the bar tells no share.
    void set_making(const QString& label);
    // The work has ended: the panel shows nothing more of it, the steps it
    // had yet to show left untold, and stands as it is until it is hidden,
    // with the list's end (see udw_library_list).
    void work_ended();
    // Places the panel in the middle of the list, as it is now.
    void place();
    // Gives Cancel the focus.
    void focus_cancel();

    // How long an ended step shows full at the least, in milliseconds. A
    // screen reader hears of a change by an event on the accessibility bus
    // that carries no value, and asks the bar for it in a call the window's
    // event loop answers: two trips over the bus and the reader's own queue
    // of events, a few milliseconds on a quiet machine and some tens on a
    // busy one. A fifth of a second covers them several times over, and is
    // two of the window's looks at the work (see udw_library_list): a step
    // shows full as long as any share of it does. The work does not wait for
    // it: only what the panel shows comes later, by this much for each step
    // that ended, and the list's end replaces the panel whatever it still had
    // to show (see udw_library_list).
    static constexpr int step_dwell_ms = 200;
    // How long an ended step waits for its paint at the most, in
    // milliseconds: a window that is shown but paints nothing holds the next
    // step's words no longer.
    static constexpr int longest_unpainted_ms = 2000;

signals:
    void cancel_requested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void set_text(const QString& label);
    // The load's first words and its bar at its start.
    void show_begun();
    // The load's words in its step `step`.
    QString step_text(int step) const;
    // Shows what comes next, unless an ended step still stands for its time:
    // the next ended step full, else the making of the rows, else the step
    // under way.
    void show_next();
    // The ended step that shows now stands for its time, until it has been
    // painted.
    void start_dwell();
    // Whether the ended step that shows has stood long enough, painted.
    bool dwell_over() const;

    elided_label* label_;
    load_progress_bar* bar_;
    QPushButton* cancel_;
    QTimer* dwell_;              // an ended step stands its least time, then waits for its paint
    QElapsedTimer dwell_clock_;  // since the ended step that shows began to stand
    QString label_text_;         // the load's words, before any step is named
    QStringList steps_;          // what each step of the read reads
    // What the work told last: its step under way and how far it is in it,
    // the last step it ended, and the making's words once it makes the rows.
    int64_t done_ = 0;
    int64_t total_ = 0;
    int step_ = 1;
    int ended_ = 0;
    std::optional<QString> making_;
    // What shows: whether the load's first words were set (which wait for
    // the panel's showing: a panel that never shows tells nothing), the last
    // ended step shown full (0 for none), whether it stands for its time now,
    // whether the bar was painted since, whether the making shows, and
    // whether the work has ended.
    bool begun_ = false;
    int shown_ended_ = 0;
    bool dwelling_ = false;
    bool dwell_time_over_ = false;
    bool painted_ = false;
    bool showing_making_ = false;
    bool work_ended_ = false;
};

}  // namespace tarnvik
