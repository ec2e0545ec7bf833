#pragma once

#include <QString>
#include <cstdint>

class QObject;

namespace tarnvik {

// Events fired by name, as menus and windows of the run time fire them. An
// event is a Q_INVOKABLE member (or slot) of the target's class or one of its
// bases, without arguments or with one argument of the type passed.

// Runs event `name` on `target` now. 1 when the target has the event, whatever
// the event does; -1 when it has none or there is no target.
int32_t trigger_event(QObject* target, const char* name);
int32_t trigger_event(QObject* target, const char* name, int32_t arg);
int32_t trigger_event(QObject* target, const char* name, bool arg);
int32_t trigger_event(QObject* target, const char* name, const QString& arg);
// A literal would become a bool: pass a QString.
int32_t trigger_event(QObject* target, const char* name, const char* arg) = delete;

// Queues event `name` on `target`; it runs once control returns to the event
// loop, and not at all when the target is gone by then. 1 when the target has
// the event, -1 otherwise. Events posted to one target run in the order posted.
int32_t post_event(QObject* target, const char* name);
int32_t post_event(QObject* target, const char* name, int32_t arg);
int32_t post_event(QObject* target, const char* name, bool arg);
int32_t post_event(QObject* target, const char* name, const QString& arg);
int32_t post_event(QObject* target, const char* name, const char* arg) = delete;

}  // namespace tarnvik
