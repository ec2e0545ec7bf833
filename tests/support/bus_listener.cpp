// A screen reader's listener on the accessibility bus, as a program of its
// own: it hears the change events of every progress bar and of the group
// that holds it, and on each reads back over the bus, as a screen reader
// does, the bar's value and maximum and the group's words. One line a read:
//   heard <ms> <event> | <value> | <maximum> | <busy> | <words>
// and "shown"/"hidden" as a group that holds a bar shows and hides. It prints
// "listening" once it listens, and ends when its input closes.
#include <atspi/atspi.h>
#include <glib-unix.h>
#include <cstdio>
#include <string>

namespace {

gint64 started_us = 0;

// The bar among the few children of a group of controls; none in an object
// of many children (a list of rows and columns), whose children are not
// asked for.
AtspiAccessible* bar_of(AtspiAccessible* group) {
    constexpr gint most_controls = 16;
    const gint children = atspi_accessible_get_child_count(group, nullptr);
    if (children > most_controls)
        return nullptr;
    for (gint i = 0; i < children; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(group, i, nullptr);
        if (child == nullptr)
            continue;
        if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_PROGRESS_BAR)
            return child;
        g_object_unref(child);
    }
    return nullptr;
}

std::string name_of(AtspiAccessible* object) {
    // Read over the bus, not from what an earlier event left in the cache.
    atspi_accessible_clear_cache(object);
    gchar* name = atspi_accessible_get_name(object, nullptr);
    std::string words = name != nullptr ? name : "";
    g_free(name);
    return words;
}

void on_event(AtspiEvent* event, void*) {
    AtspiAccessible* group = nullptr;
    AtspiAccessible* bar = nullptr;
    if (atspi_accessible_get_role(event->source, nullptr) == ATSPI_ROLE_PROGRESS_BAR) {
        bar = static_cast<AtspiAccessible*>(g_object_ref(event->source));
        group = atspi_accessible_get_parent(event->source, nullptr);
    } else if ((bar = bar_of(event->source)) != nullptr) {
        group = static_cast<AtspiAccessible*>(g_object_ref(event->source));
    } else if (AtspiAccessible* parent = atspi_accessible_get_parent(event->source, nullptr)) {
        if ((bar = bar_of(parent)) != nullptr)
            group = parent;
        else
            g_object_unref(parent);
    }
    if (bar == nullptr || group == nullptr) {
        if (bar)
            g_object_unref(bar);
        if (group)
            g_object_unref(group);
        return;
    }
    const double ms = double(g_get_monotonic_time() - started_us) / 1000.0;
    const std::string type = event->type;
    if (type == "object:state-changed:showing" && event->source == group) {
        std::printf("%s %.1f %s\n", event->detail1 ? "shown" : "hidden", ms,
                    ATSPI_OBJECT(group)->path);
    } else {
        AtspiValue* value = atspi_accessible_get_value_iface(bar);
        const double now = value ? atspi_value_get_current_value(value, nullptr) : -1;
        const double maximum = value ? atspi_value_get_maximum_value(value, nullptr) : -1;
        if (value)
            g_object_unref(value);
        AtspiStateSet* states = atspi_accessible_get_state_set(bar);
        const bool busy = states && atspi_state_set_contains(states, ATSPI_STATE_BUSY);
        if (states)
            g_object_unref(states);
        std::printf("heard %.1f %s | %g | %g | %d | %s | %s\n", ms, type.c_str(), now, maximum,
                    busy ? 1 : 0, ATSPI_OBJECT(group)->path, name_of(group).c_str());
    }
    std::fflush(stdout);
    g_object_unref(bar);
    g_object_unref(group);
}

gboolean on_input(gint fd, GIOCondition, gpointer loop) {
    char buffer[256];
    if (read(fd, buffer, sizeof buffer) > 0)
        return G_SOURCE_CONTINUE;
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

}  // namespace

int main() {
    started_us = g_get_monotonic_time();
    if (atspi_init() < 0) {
        std::printf("no bus: libatspi did not start\n");
        return 2;
    }
    AtspiEventListener* listener = atspi_event_listener_new(&on_event, nullptr, nullptr);
    for (const char* type :
         {"object:property-change:accessible-value", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:state-changed:busy",
          "object:state-changed:showing"}) {
        GError* error = nullptr;
        if (!atspi_event_listener_register(listener, type, &error)) {
            std::printf("no bus: %s\n", error != nullptr ? error->message : type);
            return 2;
        }
    }
    // The registry answers: the accessibility bus is there, not the session
    // bus that libatspi falls back on.
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* error = nullptr;
    atspi_accessible_get_child_count(desktop, &error);
    g_object_unref(desktop);
    if (error != nullptr) {
        std::printf("no bus: %s\n", error->message);
        return 2;
    }
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_unix_fd_add(0, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), &on_input, loop);
    std::printf("listening\n");
    std::fflush(stdout);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    g_object_unref(listener);
    atspi_exit();
    return 0;
}
