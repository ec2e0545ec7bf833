#include "input_hold.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tarnvik {

namespace {

int holds = 0;

// What the user gives a window by mouse, keyboard, pen, touch or a drop.
bool is_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

input_hold::input_hold(QWidget& held, QWidget& open)
    : owner_(held.window()), root_(held.window()), open_(&open) {
    for (QWidget* w = root_; w != nullptr; w = w->parentWidget())
        root_ = w->window();
    ++holds;
    // The application's filter sees every event before its window and
    // widget do, the key that would start a shortcut among them.
    QCoreApplication::instance()->installEventFilter(this);
}

input_hold::~input_hold() {
    --holds;
}

bool input_hold::active() {
    return holds > 0;
}

input_hold::side input_hold::side_of(QObject* object) const {
    if (object->isWidgetType()) {
        for (QWidget* w = static_cast<QWidget*>(object); w != nullptr; w = w->parentWidget()) {
            if (w == open_)
                return side::open;
            if (w == root_)
                return side::held;
        }
        return side::outside;
    }
    if (object->isWindowType()) {
        const QWindow* const open = open_ ? open_->windowHandle() : nullptr;
        const QWindow* const root = root_ ? root_->windowHandle() : nullptr;
        for (QWindow* w = static_cast<QWindow*>(object); w != nullptr;
             w = w->parent(QWindow::IncludeTransients)) {
            if (w == open)
                return side::open;
            if (w == root)
                return side::held;
        }
    }
    return side::outside;
}

bool input_hold::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close && watched == open_ && event->spontaneous()) {
        // The window system closes the progress (Alt+F4 over it): the user
        // closes the window it shows over, which goes once the job is done.
        event->ignore();
        if (owner_)
            QTimer::singleShot(0, owner_.data(), [owner = owner_] {
                if (owner)
                    owner->close();
            });
        return true;
    }
    if (!is_input(type) || side_of(watched) != side::held)
        return false;
    if (type == QEvent::ShortcutOverride)
        event->accept();  // the key is the held widget's, and goes no further: no shortcut
    return true;
}

}  // namespace tarnvik
