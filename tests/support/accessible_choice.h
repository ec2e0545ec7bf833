#pragma once

// What a screen reader on Linux reads as a combo box's choice: the items of
// the box's drop-down list (its first accessible child) that are selected,
// by their names, joined with ", ". Qt's bridge tells it of a new choice and
// it reads them.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QStringList>
#include <QTest>
#include <string>

namespace tarnvik::test {

inline std::string selected_in_list(QAccessibleInterface& box) {
    QStringList selected;
    QAccessibleInterface* list = box.child(0);
    if (list == nullptr)
        return {};
    for (int i = 0; i < list->childCount(); ++i)
        if (QAccessibleInterface* item = list->child(i); item != nullptr && item->state().selected)
            selected << item->text(QAccessible::Name);
    return selected.join(QStringLiteral(", ")).toStdString();
}

// Opens and shuts the list of `box`, which has the focus and chooses
// `choice`, by the keys a user has for it, and checks after each key what a
// screen reader is told: that the list is open while it is, and the box's
// choice as value and as the list's selected item once it is shut, which a
// list shut with Escape leaves as it was and Return makes the item below it,
// `next`.
inline void expect_told_through_its_list(QComboBox& box, const std::string& choice,
                                         const std::string& next) {
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(told, nullptr);
    struct Step {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool open;
        std::string value;  // checked once the list is shut
    };
    const Step steps[] = {
        {"F4 opens", Qt::Key_F4, Qt::NoModifier, true, {}},
        {"Down moves in the open list", Qt::Key_Down, Qt::NoModifier, true, {}},
        {"Escape shuts it, choosing nothing", Qt::Key_Escape, Qt::NoModifier, false, choice},
        {"Alt+Down opens", Qt::Key_Down, Qt::AltModifier, true, {}},
        {"Down moves in the open list", Qt::Key_Down, Qt::NoModifier, true, {}},
        {"Return chooses the item moved to", Qt::Key_Return, Qt::NoModifier, false, next},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The keys reach the list while it is open, the box while it is shut.
        QWidget* to = box.view()->isVisible() ? static_cast<QWidget*>(box.view()) : &box;
        QTest::keyClick(to, step.key, step.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return box.view()->isVisible() == step.open; }));
        const QAccessible::State state = told->state();
        EXPECT_EQ(bool(state.expanded), step.open);
        EXPECT_EQ(bool(state.collapsed), !step.open);
        if (step.open)
            continue;
        EXPECT_EQ(told->text(QAccessible::Value).toStdString(), step.value);
        EXPECT_EQ(selected_in_list(*told), step.value);
    }
}

}  // namespace tarnvik::test
