#pragma once

// What a screen reader on Linux reads as a combo box's choice: the items of
// the box's drop-down list (its first accessible child) that are selected,
// by their names, joined with ", ". Qt's bridge tells it of a new choice and
// it reads them.

#include <QAccessible>
#include <QStringList>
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

}  // namespace tarnvik::test
