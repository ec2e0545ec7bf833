#pragma once

// Makes a window the active one as the program does: asks the window system
// for it and waits until Qt hears that the window system gave it. Qt's own
// idea of the active window is never forced, so a test sees whether the
// window system agreed; on a loaded machine its answer comes some turns of
// the event loop later, and a test that typed before it would type into the
// window that was active before.
//
//   ASSERT_TRUE(test::make_active(*frame));

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <string>

namespace tarnvik::test {

namespace make_active_detail {

inline std::string told(const QWidget* window) {
    if (window == nullptr)
        return "no window";
    return std::string(window->metaObject()->className()) + " \"" +
           window->windowTitle().toStdString() + '"';
}

}  // namespace make_active_detail

// The top-level window of `widget` takes the activation; fails, naming the
// window and the one active instead, when the window system never gives it.
[[nodiscard]] inline ::testing::AssertionResult make_active(QWidget& widget) {
    QWidget* const window = widget.window();
    if (!window->isVisible())
        return ::testing::AssertionFailure()
               << make_active_detail::told(window) << " cannot become active: it is not shown";
    window->activateWindow();
    if (QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << make_active_detail::told(window)
                                         << " never became the active window; the active one is "
                                         << make_active_detail::told(QApplication::activeWindow());
}

}  // namespace tarnvik::test
