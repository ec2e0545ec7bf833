#include "activation_return.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace tarnvik {

namespace {

QPointer<activation_return>& current() {
    static QPointer<activation_return> watch;
    return watch;
}

// The windows a user works in and closes: not a menu, a completer's list or
// a tooltip, which Qt closes itself and which never took the activation
// from Qt's view of the program.
bool is_user_window(const QWidget& widget) {
    if (!widget.isWindow() || widget.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (widget.windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:
            return false;
    }
}

// The widget whose window `window` is, among the program's windows.
const QWidget* widget_of(const QWindow& window) {
    for (const QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == &window)
            return widget;
    return nullptr;
}

// The window a popup was opened from: its parent's, else that of the
// control it stands for (a completer's list has no parent).
const QWidget* popup_owner(const QWidget& popup) {
    if (const QWidget* parent = popup.parentWidget())
        return parent->window();
    return popup.focusProxy() != nullptr ? popup.focusProxy()->window() : nullptr;
}

QWidget* shown_or_null(QWidget* window) {
    return window != nullptr && window->isVisible() ? window : nullptr;
}

}  // namespace

activation_return::activation_return(QApplication& app) : QObject(&app) {
    app.installEventFilter(this);
    // Once Qt has heard of the window system's activation, its own view is
    // the one to follow again.
    connect(&app, &QGuiApplication::focusWindowChanged, this, [this] { handed_to_ = nullptr; });
}

void activation_return::watch(QApplication& app) {
    if (current() == nullptr || current()->parent() != &app)
        current() = new activation_return(app);
}

void activation_return::activate(QWidget& window) {
    window.activateWindow();
    if (current() != nullptr && QApplication::activeWindow() != &window)
        current()->handed_to_ = &window;
}

QWidget* activation_return::active_window() {
    if (QWidget* active = shown_or_null(QApplication::activeWindow()))
        return active;
    return current() != nullptr ? shown_or_null(current()->handed_to_) : nullptr;
}

bool activation_return::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Qt lets go of a window as its active one as it starts to hide it, and
    // says so before the window's Hide: the window held the activation as it
    // went. Where a menu's drop-down had the window system's focus (the
    // command that closes the window came from it), Qt has no focus window
    // left by then to tell it.
    if (type == QEvent::WindowDeactivate) {
        if (widget->isWindow() && widget->isHidden() && is_user_window(*widget))
            active_as_hidden_ = widget;
        return false;
    }
    if (type != QEvent::Show && type != QEvent::Hide)
        return false;
    // A window minimised or given back by the window system is the same
    // window still: only what the program shows and hides opens and goes.
    if (event->spontaneous() || !is_user_window(*widget))
        return false;
    if (type == QEvent::Show)
        opened(*widget);
    else if (!widget->isVisible())
        went(*widget);
    return false;
}

void activation_return::opened(QWidget& window) {
    // Every window that went was met at its hide; one deleted unseen leaves
    // an entry without an opener to look after.
    openers_.erase(std::remove_if(openers_.begin(), openers_.end(),
                                  [&](const auto& entry) {
                                      return entry.first == &window || entry.second.isNull();
                                  }),
                   openers_.end());
    QWidget* opener = active_window();
    if (opener != nullptr && opener != &window)
        openers_.emplace_back(&window, opener);
}

void activation_return::went(QWidget& window) {
    const bool was_active = std::exchange(active_as_hidden_, nullptr) == &window;
    QPointer<QWidget> opener;
    const auto entry = std::find_if(openers_.begin(), openers_.end(),
                                    [&](const auto& e) { return e.first == &window; });
    if (entry != openers_.end()) {
        opener = entry->second;
        openers_.erase(entry);
    }
    QWidget* back = shown_or_null(opener);
    if (back == nullptr && window.parentWidget() != nullptr)
        back = shown_or_null(window.parentWidget()->window());
    // Only while the program holds the activation through the window that
    // goes, or still through the one it goes back to: a window hidden before
    // the window system activated it may have that activation on its way,
    // which would take it from the window under it. Another window of the
    // program, or another program, keeps it.
    if (back == nullptr || !(was_active || holds(window) || holds(*back)))
        return;
    // Its popups go with it first: while one is open Qt holds on to its view
    // of the active window and would not hear of the one handed it.
    for (QWidget* popup = QApplication::activePopupWidget();
         popup != nullptr && popup_owner(*popup) == &window;) {
        popup->close();
        QWidget* const next = QApplication::activePopupWidget();
        popup = next != popup ? next : nullptr;
    }
    // The window system's activation: where no window manager runs, Qt sets
    // the input focus itself. Qt hears of it later, so the window is known
    // as the one handed it until then.
    back->activateWindow();
    handed_to_ = back;
}

bool activation_return::holds(const QWidget& window) const {
    // Qt forgets a hiding window as its active widget window before the
    // window is hidden, but keeps the window system's focus window until it
    // hears otherwise.
    const QWindow* const focus = QGuiApplication::focusWindow();
    const QWindow* const own = window.windowHandle();
    if (QApplication::activeWindow() == &window || (own != nullptr && focus == own))
        return true;
    // A popup of its own open as it closes (a completer's list) holds the
    // window system's activation for it.
    if (focus != nullptr && focus->type() == Qt::Popup) {
        const QWidget* popup = widget_of(*focus);
        return popup != nullptr && popup_owner(*popup) == &window;
    }
    // Handed the activation, while Qt's view still names a window that has
    // gone, or nothing once that window is deleted.
    return handed_to_ == &window && (focus == nullptr || !focus->isVisible());
}

}  // namespace tarnvik
