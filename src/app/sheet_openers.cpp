/*
 * Keeps two tables of functions that open views, one keyed by sheet kind and one by request type,
 * and calls the entry that matches. A key without an entry ends in a message box and false. The
 * tables serve the whole process without a lock, so registering and opening belong on one thread.
 */
#include "sheet_openers.h"

#include <map>

#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

// Built at the first call, so registering an opener does not depend on the order in which static
// objects are set up.
std::map<sheet_kind, sheet_openers::opener>& registry() {
    static std::map<sheet_kind, sheet_openers::opener> openers;
    return openers;
}

// typed_opener is private to sheet_openers, so its member functions pass the type in as a
// parameter.
template <class Opener>
std::map<std::type_index, Opener>& typed_registry() {
    static std::map<std::type_index, Opener> openers;
    return openers;
}

// The title and the name of the view that a kind or a request opens, as the
// user is told when it is not there.
struct view_names {
    const char16_t* title;
    const char16_t* view;
};

view_names names_of(sheet_kind kind) {
    switch (kind) {
        case sheet_kind::library:
            return {u"File Open", u"library view"};
        case sheet_kind::filemon:
            return {u"File Open", u"FileMon log view"};
        case sheet_kind::blockdump:
            return {u"File Open", u"block dump view"};
        case sheet_kind::editor:
            return {u"File Open", u"editor"};
        case sheet_kind::search:
            return {u"Search Objects", u"object search"};
    }
    return {u"Open", u"requested view"};
}

// A type_index cannot be a switch label, hence the chain. A request type not listed here can still
// be opened; only its message is general.
view_names names_of(std::type_index type) {
    if (type == typeid(view_source_request))
        return {u"View Source", u"source view"};
    if (type == typeid(xref_view_request))
        return {u"XRef", u"cross-reference view"};
    if (type == typeid(node_view_request))
        return {u"XNOD", u"node view"};
    if (type == typeid(dump_object_request))
        return {u"Dump Object", u"object dump view"};
    if (type == typeid(dump_block_request))
        return {u"Dump Block", u"block dump view"};
    if (type == typeid(new_editor_request))
        return {u"New", u"editor"};
    return {u"Open", u"requested view"};
}

void say_not_available(const view_names& names) {
    message_box(QString::fromUtf16(names.title),
                QStringLiteral("The %1 is not available.").arg(QString::fromUtf16(names.view)));
}

}  // namespace

// An empty function is never stored, so an entry that open finds can be called.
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
    if (found == registry().end()) {
        say_not_available(names_of(kind));
        return false;
    }
    const opener fn = found->second;  // the opener may register others meanwhile
    fn(frame, name);
    return true;
}

void sheet_openers::set_typed(std::type_index type, typed_opener fn) {
    auto& openers = typed_registry<typed_opener>();
    if (fn)
        openers.insert_or_assign(type, std::move(fn));
    else
        openers.erase(type);
}

bool sheet_openers::has_typed(std::type_index type) {
    return typed_registry<typed_opener>().count(type) != 0;
}

// The stored wrapper casts request back unchecked, so it must point to an object of the very type
// that type names. It stays the caller's object: an opener that needs it after returning must copy
// it.
bool sheet_openers::open_typed(std::type_index type, w_lib_frame& frame, const void* request) {
    const auto& openers = typed_registry<typed_opener>();
    const auto found = openers.find(type);
    if (found == openers.end()) {
        say_not_available(names_of(type));
        return false;
    }
    const typed_opener fn = found->second;  // the opener may register others meanwhile
    fn(frame, request);
    return true;
}

}  // namespace tarnvik
