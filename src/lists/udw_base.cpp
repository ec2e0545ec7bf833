/*
 * Gives a list control its attached services, its menu commands and its event handling. Services
 * are created by name and owned in inv_dw_srv in the order of attachment, which decides who hears
 * an event first. The handlers built on forward pass the event to the services and then return the
 * answer of dw_control; clicked lets a service end the event, and rbuttondown does not involve the
 * services at all.
 */
#include "lists/udw_base.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "lists/preview_opener.h"
#include "lists/unv_dw_base_srv.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "runtime/window_state.h"

namespace tarnvik {

udw_base::udw_base(QWidget* parent) : dw_control(parent) {
    resize(units_to_pixels(QSize(686, 400)));
    set_live_scroll(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

// Defined here, where unv_dw_base_srv is a complete type, as unique_ptr needs to delete the
// services.
udw_base::~udw_base() = default;

// ---- services ----

unv_dw_base_srv* udw_base::of_createservice(const QString& as_servicename) {
    std::unique_ptr<unv_dw_base_srv> service = unv_dw_base_srv::create_service(as_servicename);
    if (!service)
        return nullptr;
    // The move leaves the local pointer empty, so the service is fetched back from the vector. The
    // raw pointer stays good when the vector grows, because only the unique_ptrs move. A second
    // call with the same name attaches a second service.
    inv_dw_srv.push_back(std::move(service));
    unv_dw_base_srv* created = inv_dw_srv.back().get();
    created->of_set_requestor(this);
    return created;
}

unv_dw_base_srv* udw_base::of_getservice(const QString& as_servicename) const {
    if (as_servicename.isNull())
        return nullptr;
    // The comparison is exact, including case, and of two services with one name the earlier
    // attached is returned.
    for (const auto& service : inv_dw_srv) {
        if (service && service->class_name() == as_servicename)
            return service.get();
    }
    return nullptr;
}

int16_t udw_base::of_getparent(QWidget*& aw_parent) const {
    // The caller's pointer is written in both cases, so after a failure it is null and not its old
    // value.
    aw_parent = parent_window(this);
    return aw_parent != nullptr ? int16_t(success) : int16_t(failure);
}

// Takes ownership only: a service in kept_ is not in inv_dw_srv, so it gets no forwarded events
// and of_getservice does not find it.
void udw_base::keep_service(std::unique_ptr<unv_dw_base_srv> service) {
    if (service)
        kept_.push_back(std::move(service));
}

// ---- list commands ----

void udw_base::ue_saveas() {
    // A file that cannot be written is named with the system's reason; a
    // cancelled dialog says nothing.
    if (SaveAs() == -1 && !store().save_failure().isEmpty())
        message_box(QStringLiteral("Save As"), store().save_failure(), msg_icon::stop_sign);
}

void udw_base::ue_sortdlg() {
    // Any answer but 1 skips both the sort and the notice to the services; the focus returns to
    // the list either way.
    if (SetSort(std::nullopt) == 1) {
        Sort();
        // The services that show the sort order learn of the new criteria.
        for (const auto& service : inv_dw_srv) {
            if (service)
                service->sort_changed();
        }
    }
    setFocus();
}

void udw_base::ue_filterdlg() {
    if (SetFilter(std::nullopt) == 1)
        Filter();
    setFocus();
}

// The preview shows a copy of this list; asked again, the open preview comes
// to the front with the rows copied anew.
void udw_base::ue_printpreview() {
    preview_opener::open(*this);
}

void udw_base::ue_reload() {}

void udw_base::ue_font_small() {
    // The size is changed through the zoom of the whole list, not through the fonts of its
    // columns.
    Modify(QStringLiteral("datawindow.zoom=100"));
}

void udw_base::ue_font_medium() {
    Modify(QStringLiteral("datawindow.zoom=110"));
}

void udw_base::ue_font_large() {
    Modify(QStringLiteral("datawindow.zoom=120"));
}

// ---- forwarded events: newest service first ----

template <class Call>
static void forward(const std::vector<std::unique_ptr<unv_dw_base_srv>>& services, Call call) {
    // A handler called from here must not attach a service to the same list: push_back may
    // reallocate the vector and invalidate the iterator.
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        if (*it)
            call(**it);
    }
}

int32_t udw_base::itemfocuschanged(int32_t row, const dwobject& dwo) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.itemfocuschanged(row, dwo); });
    return dw_control::itemfocuschanged(row, dwo);
}

int32_t udw_base::rowfocuschanged(int32_t currentrow) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.rowfocuschanged(currentrow); });
    return dw_control::rowfocuschanged(currentrow);
}

int32_t udw_base::rowfocuschanging(int32_t currentrow, int32_t newrow) {
    // No service can refuse the row change, since the lambda drops its answer; only the result of
    // dw_control is returned.
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.rowfocuschanging(currentrow, newrow); });
    return dw_control::rowfocuschanging(currentrow, newrow);
}

int32_t udw_base::timer() {
    forward(inv_dw_srv, [](unv_dw_base_srv& s) { s.timer(); });
    return dw_control::timer();
}

int32_t udw_base::clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    // A service that answers 1 claims the click: those attached before it do
    // not get it.
    for (auto it = inv_dw_srv.rbegin(); it != inv_dw_srv.rend(); ++it) {
        // With A, B and C attached in that order, C is asked first; if B then answers 1, A is not
        // asked and the list returns 1.
        if (*it && (*it)->clicked(xpos, ypos, row, dwo) == 1)
            return 1;
    }
    // Unlike the handlers built on forward, this one does not call the dw_control version.
    return 0;
}

int32_t udw_base::rbuttonup(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.rbuttonup(xpos, ypos, row, dwo); });
    return dw_control::rbuttonup(xpos, ypos, row, dwo);
}

int32_t udw_base::buttonclicked(int32_t row, int32_t actionreturncode, const dwobject& dwo) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.buttonclicked(row, actionreturncode, dwo); });
    return dw_control::buttonclicked(row, actionreturncode, dwo);
}

int32_t udw_base::dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.dwnmousemove(xpos, ypos, row, dwo); });
    return dw_control::dwnmousemove(xpos, ypos, row, dwo);
}

int32_t udw_base::mousemove(uint32_t flags, int xpos, int ypos) {
    forward(inv_dw_srv, [&](unv_dw_base_srv& s) { s.mousemove(flags, xpos, ypos); });
    return dw_control::mousemove(flags, xpos, ypos);
}

int32_t udw_base::rbuttondown(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    QWidget* window = nullptr;
    // Without a window there is nothing to activate, and the clicked column is not made current
    // either.
    if (of_getparent(window) != 1)
        return dw_control::rbuttondown(xpos, ypos, row, dwo);
    // The window that holds the list becomes the active one: a sheet inside
    // the frame's area, or a window of its own.
    if (auto* sheet = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        if (QMdiArea* area = sheet->mdiArea())
            area->setActiveSubWindow(sheet);
    } else {
        window->activateWindow();
    }
    // Only a column becomes current; a click on another object leaves the current column alone.
    // This precedes the base handler, which therefore runs with the new column set.
    if (dwo.type() == u"column")
        SetColumn(dwo.name());
    return dw_control::rbuttondown(xpos, ypos, row, dwo);
}

}  // namespace tarnvik
