#pragma once

#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

class unv_dw_base_srv;
class unv_dw_grid_srv;
class unv_dw_sort_srv;

// The list control under every list of the program: keeps the list services
// attached to it (created by class name, owned by the control), forwards its
// mouse, click, timer and focus events to them, newest first, and serves the
// list commands of the menus (ue_* events, fired by name).
class udw_base : public dw_control {
    Q_OBJECT
public:
    static constexpr int32_t success = 1;
    static constexpr int32_t failure = -1;

    explicit udw_base(QWidget* parent = nullptr);
    ~udw_base() override;

    // Creates a service of class `as_servicename`, attaches it and binds it to
    // this list. Null when no list service has that class name.
    unv_dw_base_srv* of_createservice(const QString& as_servicename);
    // The first attached service whose class name equals `as_servicename`
    // exactly; null when there is none.
    unv_dw_base_srv* of_getservice(const QString& as_servicename) const;
    // The window that holds the list: 1, or -1 (null) when there is none.
    int16_t of_getparent(QWidget*& aw_parent) const;

    // A place where a view keeps this list's column-width service (the FileMon
    // view's own, unattached one among them); the control never reads it.
    QPointer<unv_dw_grid_srv> inv_dw_grid_srv;
    // Owns a service a view keeps in inv_dw_grid_srv without attaching it.
    void keep_service(std::unique_ptr<unv_dw_base_srv> service);

    // ---- list commands, fired by name from the menus ----
    Q_INVOKABLE virtual void ue_saveas();
    Q_INVOKABLE virtual void ue_sortdlg();
    Q_INVOKABLE virtual void ue_filterdlg();
    Q_INVOKABLE virtual void ue_printpreview();
    Q_INVOKABLE virtual void ue_reload();
    Q_INVOKABLE virtual void ue_font_small();
    Q_INVOKABLE virtual void ue_font_medium();
    Q_INVOKABLE virtual void ue_font_large();

    // ---- forwarded events ----
    int32_t itemfocuschanged(int32_t row, const dwobject& dwo) override;
    int32_t rowfocuschanged(int32_t currentrow) override;
    int32_t rowfocuschanging(int32_t currentrow, int32_t newrow) override;
    int32_t timer() override;
    int32_t clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    int32_t rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    int32_t buttonclicked(int32_t row, int32_t actionreturncode, const dwobject& dwo) override;
    int32_t dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    int32_t mousemove(uint32_t flags, int xpos, int ypos) override;
    // Not forwarded: the focus goes to the window, the column under the
    // pointer becomes current.
    int32_t rbuttondown(int xpos, int ypos, int32_t row, const dwobject& dwo) override;

    const std::vector<std::unique_ptr<unv_dw_base_srv>>& services() const { return inv_dw_srv; }

private:
    std::vector<std::unique_ptr<unv_dw_base_srv>> inv_dw_srv;
    std::vector<std::unique_ptr<unv_dw_base_srv>> kept_;
};

}  // namespace tarnvik
