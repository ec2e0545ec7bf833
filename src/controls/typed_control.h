#pragma once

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

}  // namespace tarnvik
