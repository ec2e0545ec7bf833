#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>

class QKeyEvent;
class QProgressBar;
class QPushButton;

namespace tarnvik {

class elided_label;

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
    // and the bar stands at its start.
    void begin(const QString& label);
    // How far the read is: `done` of `total` bytes.
    void set_read(int64_t done, int64_t total);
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

    elided_label* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool making_ = false;
};

}  // namespace tarnvik
