/*
 * Holds one function that opens the print preview and calls it on request.
 */
#include "lists/preview_opener.h"

#include <QString>
#include <utility>

#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

// The function-local static is built on first use, so set also works when called from another
// file's static initialiser.
preview_opener::opener& registered() {
    static preview_opener::opener fn;
    return fn;
}

}  // namespace

void preview_opener::set(opener fn) {
    registered() = std::move(fn);
}

bool preview_opener::has() {
    return static_cast<bool>(registered());
}

bool preview_opener::open(QObject& datasource) {
    if (!registered()) {
        message_box(QStringLiteral("Print Preview"),
                    QStringLiteral("The print preview is not available."));
        return false;
    }
    const opener fn = registered();  // the opener may register another meanwhile
    fn(datasource);
    return true;
}

}  // namespace tarnvik
