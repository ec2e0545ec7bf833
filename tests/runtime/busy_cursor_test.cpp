#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "runtime/busy_cursor.h"

namespace tarnvik {

namespace {

// The shape over the application now; none when no cursor is set.
std::optional<Qt::CursorShape> shape() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (cursor == nullptr)
        return std::nullopt;
    return cursor->shape();
}

}  // namespace

TEST(busy_cursor, shows_the_wait_cursor_while_any_guard_lives) {
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        const busy_cursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            const busy_cursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr) << "the outer guard still holds it";
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(busy_cursor, a_modal_window_shows_the_arrow_until_it_closes) {
    ASSERT_EQ(shape(), std::nullopt);
    {
        const busy_cursor busy;
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        EXPECT_EQ(shape(), Qt::ArrowCursor) << "the dialog waits for the user";
        {
            // Work the dialog starts shows the wait cursor again, then the arrow.
            const busy_cursor inner;
            EXPECT_EQ(shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(shape(), Qt::ArrowCursor);
        dialog.hide();
        EXPECT_EQ(shape(), Qt::WaitCursor) << "the work goes on";
        // Shown again, the arrow again; destroyed while shown, the arrow goes.
        auto window = std::make_unique<QWidget>();
        window->setWindowModality(Qt::WindowModal);
        window->show();
        EXPECT_EQ(shape(), Qt::ArrowCursor);
        window.reset();
        EXPECT_EQ(shape(), Qt::WaitCursor);
        // A window that is not modal leaves the wait cursor.
        QWidget tool;
        tool.show();
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(shape(), std::nullopt);
    // Without a busy cursor a modal window sets none.
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    EXPECT_EQ(shape(), std::nullopt);
    dialog.hide();
    EXPECT_EQ(shape(), std::nullopt);
}

TEST(busy_cursor, a_message_box_opened_from_busy_work_shows_the_arrow) {
    std::optional<Qt::CursorShape> while_open;
    {
        const busy_cursor busy;
        QMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"));
        // The box is inspected and closed from the event loop it runs.
        QTimer::singleShot(0, &box, [&] {
            while_open = shape();
            box.accept();
        });
        box.open();
        for (int i = 0; i < 50 && box.isVisible(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(while_open, Qt::ArrowCursor);
    EXPECT_EQ(shape(), std::nullopt);
}

}  // namespace tarnvik
