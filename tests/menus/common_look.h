#pragma once

#include <gtest/gtest.h>
#include <QFont>
#include <QList>
#include <QWidget>

#include "runtime/tahoma_font.h"

namespace tarnvik::test {

// Every widget given shows the menus' common look: Tahoma (or what stands in
// for it) at 8 points, of normal weight.
inline void expect_common_look(const QList<const QWidget*>& widgets) {
    const QFont look = tahoma_font();
    for (const QWidget* widget : widgets) {
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(widget->metaObject()->className());
        EXPECT_EQ(widget->font().family(), look.family());
        EXPECT_EQ(widget->font().pointSize(), 8);
        EXPECT_EQ(widget->font().weight(), QFont::Normal);
    }
}

}  // namespace tarnvik::test
