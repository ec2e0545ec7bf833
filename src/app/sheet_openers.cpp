#include "sheet_openers.h"

#include <map>

namespace tarnvik {

namespace {

std::map<sheet_kind, sheet_openers::opener>& registry() {
    static std::map<sheet_kind, sheet_openers::opener> openers;
    return openers;
}

}  // namespace

void sheet_openers::set(sheet_kind kind, opener fn) {
    if (fn)
        registry()[kind] = std::move(fn);
    else
        registry().erase(kind);
}

bool sheet_openers::has(sheet_kind kind) {
    return registry().count(kind) != 0;
}

bool sheet_openers::open(sheet_kind kind, w_lib_frame& frame, const QString& name) {
    const auto found = registry().find(kind);
    if (found == registry().end())
        return false;
    const opener fn = found->second;  // the opener may register others meanwhile
    fn(frame, name);
    return true;
}

}  // namespace tarnvik
