#include "events.h"

#include <QMetaMethod>
#include <QObject>
#include <optional>

namespace tarnvik {

namespace {

std::optional<QMetaMethod> find_event(const QObject* target, const char* name) {
    if (target == nullptr || name == nullptr)
        return std::nullopt;
    const QMetaObject* meta = target->metaObject();
    const QByteArrayView wanted(name);
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal || method.parameterCount() != 0)
            continue;
        if (method.name() == wanted)
            return method;
    }
    return std::nullopt;
}

int32_t fire(QObject* target, const char* name, Qt::ConnectionType type) {
    const auto method = find_event(target, name);
    if (!method)
        return -1;
    method->invoke(target, type);
    return 1;
}

}  // namespace

int32_t trigger_event(QObject* target, const char* name) {
    return fire(target, name, Qt::DirectConnection);
}

int32_t post_event(QObject* target, const char* name) {
    return fire(target, name, Qt::QueuedConnection);
}

}  // namespace tarnvik
