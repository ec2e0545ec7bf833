#pragma once

#include <QAction>
#include <QList>
#include <QToolBar>
#include <vector>

namespace tarnvik::test {

// One button a toolbar should show: its item, picture, label and tip, and
// whether a gap stands before it.
struct toolbar_button_case {
    const char* item;
    const char* picture;
    const char* label;
    const char* tip;
    bool gap;
};

// A toolbar's buttons in order, and for each whether a gap (a separator)
// stands before it.
struct toolbar_buttons {
    QList<QAction*> buttons;
    std::vector<bool> gaps;

    explicit toolbar_buttons(const QToolBar& toolbar) {
        bool gap = false;
        for (QAction* action : toolbar.actions()) {
            if (action->isSeparator()) {
                gap = true;
                continue;
            }
            buttons << action;
            gaps.push_back(gap);
            gap = false;
        }
    }
};

}  // namespace tarnvik::test
