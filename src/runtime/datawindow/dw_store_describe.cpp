#include "dw_store.h"

namespace tarnvik {

QString dw_store::Describe(const QString& request) {
    return describe_one(request.trimmed());
}

QString dw_store::describe_one(const QString& path) {
    (void)path;
    return QStringLiteral("!");
}

QString dw_store::Modify(const QString& command) {
    (void)command;
    return QStringLiteral("Modify is not available yet");
}

QString dw_store::modify_assign(const QString&, const QString&) { return {}; }
QString dw_store::modify_create(const QString&, const std::vector<dw_syntax_attr>&) { return {}; }
QString dw_store::modify_destroy(const QString&) { return {}; }

}  // namespace tarnvik
