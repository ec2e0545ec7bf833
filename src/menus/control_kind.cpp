/*
 * Finds the control a focused widget belongs to and names its kind. Focus often lies in an inner
 * widget, so logical_control climbs the parents to the control that stands for it; type_of
 * classifies such a control by its class, and control_kind_name turns the kind into text. The
 * order of the tests decides the result in both lookups. No state is kept, and a null widget gets
 * an answer too.
 */
#include "control_kind.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "editor/u_scilexer.h"
#include "runtime/class_name.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

// A control that owns every widget inside it: the list, a control that
// answers its kind itself, and the source editor's class.
bool owns_its_inside(const QWidget* widget) {
    return qobject_cast<const dw_control*>(widget) != nullptr ||
           dynamic_cast<const typed_control*>(widget) != nullptr ||
           qobject_cast<const QsciScintillaBase*>(widget) != nullptr;
}

}  // namespace

QWidget* logical_control(QWidget* focus) {
    if (focus == nullptr)
        return nullptr;
    // Only remembered, not returned at once: an owning control further up wins, so a combo box
    // inside a list yields the list.
    QComboBox* combo = nullptr;
    for (QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
        if (owns_its_inside(widget))
            return widget;
        if (combo == nullptr && widget != focus)
            combo = qobject_cast<QComboBox*>(widget);
        // Checked after the tests above, so a window can itself be the owner, but the climb never
        // leaves it.
        if (widget->isWindow())
            break;
    }
    if (combo != nullptr)
        return combo;
    // With focus on a text edit's viewport, the edit itself is returned, which type_of recognises.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(focus->parentWidget());
        area != nullptr && area->viewport() == focus)
        return area;
    return focus;
}

control_kind type_of(const QWidget* control) {
    if (control == nullptr)
        return control_kind::other;
    // Asked first, so a control's own answer overrides what its Qt base class would give below.
    if (const auto* typed = dynamic_cast<const typed_control*>(control))
        return typed->typeof();
    if (qobject_cast<const dw_control*>(control) != nullptr)
        return control_kind::datawindow;
    // The source editor's class, like every custom user object.
    if (qobject_cast<const QsciScintillaBase*>(control) != nullptr)
        return control_kind::user_object;
    // The mask is read at each call, so setting or clearing it changes the kind.
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return line->inputMask().isEmpty() ? control_kind::single_line_edit
                                           : control_kind::edit_mask;
    if (qobject_cast<const QPlainTextEdit*>(control) != nullptr ||
        qobject_cast<const QTextEdit*>(control) != nullptr)
        return control_kind::multi_line_edit;
    if (qobject_cast<const QComboBox*>(control) != nullptr)
        return control_kind::drop_down_list_box;
    return control_kind::other;
}

// False for null: the cast fails before class_name is reached.
bool is_source_editor(const QWidget* control) {
    return qobject_cast<const u_scilexer*>(control) != nullptr &&
           class_name(control) == QStringLiteral("uo_editor");
}

QString control_kind_name(control_kind kind) {
    switch (kind) {
        case control_kind::single_line_edit:
            return QStringLiteral("SingleLineEdit!");
        case control_kind::multi_line_edit:
            return QStringLiteral("MultiLineEdit!");
        case control_kind::edit_mask:
            return QStringLiteral("EditMask!");
        case control_kind::drop_down_list_box:
            return QStringLiteral("DropDownListBox!");
        case control_kind::datawindow:
            return QStringLiteral("DataWindow!");
        case control_kind::rich_text_edit:
            return QStringLiteral("RichTextEdit!");
        case control_kind::user_object:
            return QStringLiteral("UserObject!");
        case control_kind::other:
            break;
    }
    // Also reached by a value outside the enumeration.
    return QStringLiteral("other");
}

}  // namespace tarnvik
