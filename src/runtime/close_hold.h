#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace tarnvik {

// Keeps a widget, and every widget and window that holds it, from closing
// while it lives: a job that reads them between turns of the event loop (a
// PDF or print job) would read freed memory if one closed and was deleted
// under it. A close asked for meanwhile is refused and asked again, in the
// same order, once the hold ends, so that the window closes (or asks its own
// questions) when the job is done: a sheet closed during the job closes
// after it, and an exit during the job ends the program after it.
class close_hold : public QObject {
public:
    explicit close_hold(QWidget& widget);
    ~close_hold() override;
    close_hold(const close_hold&) = delete;
    close_hold& operator=(const close_hold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> held_;
    std::vector<QPointer<QWidget>> refused_;
};

}  // namespace tarnvik
