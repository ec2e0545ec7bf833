#pragma once

#include <QString>

#include "controls/typed_control.h"

class QWidget;

namespace tarnvik {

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
