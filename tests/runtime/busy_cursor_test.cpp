#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <optional>

#include "runtime/busy_cursor.h"

namespace tarnvik {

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

}  // namespace tarnvik
