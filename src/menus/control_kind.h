#pragma once

#include <QString>

class QWidget;

namespace tarnvik {

// The run time's kinds of control, as code that treats controls by kind tells
// them apart (the run time's TypeOf).
enum class control_kind {
    single_line_edit,
    multi_line_edit,
    edit_mask,
    drop_down_list_box,
    datawindow,
    rich_text_edit,
    user_object,
    other,
};

// A control class that answers the kind query itself instead of being judged
// by its Qt class (the run time's overridable `typeof`). A widget implements
// it beside its QWidget base.
class typed_control {
public:
    virtual ~typed_control() = default;
    virtual control_kind typeof() const = 0;

protected:
    typed_control() = default;
    typed_control(const typed_control&) = default;
    typed_control& operator=(const typed_control&) = default;
};

// The control that the user means when `focus` has the keyboard focus: the
// widget the run time's GetFocus would have answered. Qt gives the focus to
// inner widgets that the run time never saw as controls of their own:
// - anything inside a list (`dw_control`: its edit field's line edit or combo
//   box, its viewport) belongs to the list;
// - anything inside a control that answers its kind itself (`typed_control`)
//   or inside the source editor (`u_scilexer`, its viewport) belongs to it;
// - the inner line edit of an editable combo box belongs to the combo box;
// - the viewport of a multi-line edit belongs to the edit.
// The search stops at the window the widget lies in. Null for null.
QWidget* logical_control(QWidget* focus);

// The kind of a control (a logical control, see above): its own answer when
// it is a typed_control; a list for every dw_control; a user object for the
// source editor's class; an edit mask for a line edit with an input mask,
// else a single-line edit; a multi-line edit for the plain and rich Qt text
// edits; a drop-down list box for a combo box; `other` for the rest and for
// null.
control_kind type_of(const QWidget* control);

// Whether `control` is the source editor the Edit menu serves: a `u_scilexer`
// placed under the control name "uo_editor". The name alone or the class
// alone is not enough.
bool is_source_editor(const QWidget* control);

// The kind's name as the run time spells it ("SingleLineEdit!"), for messages
// and test traces.
QString control_kind_name(control_kind kind);

}  // namespace tarnvik
