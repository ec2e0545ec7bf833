#pragma once

#include <QStringList>

namespace tarnvik {

// A window's link to the menu routing service gnv_mnu_srv, held by value in
// the window's member inv_mnu_ifc and so created and destroyed with it. It
// keeps the events the window serves and forwards three moments of the
// window's life to the service: the window was activated (the subscribed
// frame items follow the list), a control of the window got the focus or
// changed its edit state (the Edit and list items follow the control), and
// the window is going (the Edit and list items follow whatever has the focus
// then).
//
// A window takes part by declaring its events once, in lower case, before it
// is first activated (an empty list when it serves none), raising ue_activate
// whenever it becomes the active window, and raising ue_control_getfocus or
// ue_control_edit for focus and edit changes of its controls.
//
// The link holds no reference to its window or to the service: it reaches
// the service through gnv_mnu_srv each time, and does nothing while no service
// exists (before the application's services are open or after they are gone).
class unv_mnu_ifc {
public:
    unv_mnu_ifc() = default;
    // The window is going: the Edit and list items follow the focus once more,
    // when the service still exists.
    ~unv_mnu_ifc();
    // One link per window.
    unv_mnu_ifc(const unv_mnu_ifc&) = delete;
    unv_mnu_ifc& operator=(const unv_mnu_ifc&) = delete;

    // The window's events become `as_event`, whole, as given (duplicates
    // included); an earlier list is replaced, not extended.
    void uf_subscribe_event(QStringList as_event);
    // The window was activated: exactly the subscribed frame items whose event
    // is in is_event (exact, case-sensitive comparison) become enabled.
    void ue_activate();
    // A control of the window got the focus: the Edit and list items are set
    // for the control that has the focus now.
    void ue_control_getfocus();
    // A control's selection or edit state changed: as ue_control_getfocus.
    void ue_control_edit();

    // The names of the events the window serves, as declared; empty until then.
    QStringList is_event;
};

}  // namespace tarnvik
