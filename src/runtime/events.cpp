/*
 * Fires methods of a QObject by name through Qt's meta-object system. The public overloads differ
 * only in argument and connection type: the trigger ones call directly, the post ones through the
 * target's event queue. Both go through fire, which has find_event look up the method at run time
 * and gives -1 when that finds none.
 */
#include "events.h"

#include <QMetaMethod>
#include <QObject>
#include <optional>

namespace tarnvik {

namespace {

// The newest declaration of `name` taking exactly `args` (none or one of that
// type), signals excluded.
std::optional<QMetaMethod> find_event(const QObject* target, const char* name,
                                      std::optional<QMetaType> arg) {
    if (target == nullptr || name == nullptr)
        return std::nullopt;
    const QMetaObject* meta = target->metaObject();
    const QByteArrayView wanted(name);
    // Method indices start with the outermost base class, so counting down meets a derived class's
    // redeclaration before the one it hides.
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal || method.name() != wanted)
            continue;
        // The types must be identical, with no conversion tried: an int32_t argument passes over a
        // method that takes a bool.
        if (!arg ? method.parameterCount() == 0
                 : method.parameterCount() == 1 && method.parameterMetaType(0) == *arg)
            return method;
    }
    return std::nullopt;
}

int32_t fire(QObject* target, const char* name, Qt::ConnectionType type) {
    const auto method = find_event(target, name, std::nullopt);
    if (!method)
        return -1;
    method->invoke(target, type);
    return 1;
}

template <class T>
int32_t fire(QObject* target, const char* name, Qt::ConnectionType type, const T& arg) {
    const auto method = find_event(target, name, QMetaType::fromType<T>());
    if (!method)
        return -1;
    // The name comes from the meta type, so an int32_t goes out as "int". For a queued call Qt
    // copies the value, so `arg` need not outlive this call.
    method->invoke(target, type, QArgument<T>(QMetaType::fromType<T>().name(), arg));
    return 1;
}

}  // namespace

int32_t trigger_event(QObject* target, const char* name) {
    return fire(target, name, Qt::DirectConnection);
}

int32_t trigger_event(QObject* target, const char* name, int32_t arg) {
    return fire(target, name, Qt::DirectConnection, arg);
}

int32_t trigger_event(QObject* target, const char* name, bool arg) {
    return fire(target, name, Qt::DirectConnection, arg);
}

int32_t trigger_event(QObject* target, const char* name, const QString& arg) {
    return fire(target, name, Qt::DirectConnection, arg);
}

int32_t post_event(QObject* target, const char* name) {
    return fire(target, name, Qt::QueuedConnection);
}

int32_t post_event(QObject* target, const char* name, int32_t arg) {
    return fire(target, name, Qt::QueuedConnection, arg);
}

int32_t post_event(QObject* target, const char* name, bool arg) {
    return fire(target, name, Qt::QueuedConnection, arg);
}

int32_t post_event(QObject* target, const char* name, const QString& arg) {
    return fire(target, name, Qt::QueuedConnection, arg);
}

}  // namespace tarnvik
