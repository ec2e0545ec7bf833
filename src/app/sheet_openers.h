#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <typeindex>

namespace tarnvik {

class block_dump_owner;
class w_lib_frame;

// The sheets a file can open in. Each sheet's code registers how it opens one.
enum class sheet_kind {
    library,    // the library object list (w_s_library_dump)
    filemon,    // the FileMon log view (w_s_filemon)
    blockdump,  // the block dump (w_s_blockdump)
    editor,     // the text editor (w_lib_notepad)
    search,     // the object search (w_lib_search_objects); the name is empty
};

// What one view opens from another: each request names the view and carries
// what it is opened with.
struct view_source_request {  // an editor sheet showing a text
    QString text;
    QString title;
};
struct xref_view_request {  // cross-reference view of a library
    QString path;
};
struct node_view_request {  // node view of a library
    QString path;
};
// Offsets count bytes from the start of the file, 64 bits wide: a library
// appended to a large file lies beyond what 32 bits reach.
struct dump_object_request {  // hex view of an entry
    QString path;
    QString name;
    int64_t offset = 0;  // the entry's first data block
    int32_t size = 0;
};
struct dump_block_request {  // block dump at an offset
    QString path;
    int64_t offset = 0;
    // The list that asks: it keeps its one block dump window and the reader
    // it shares with it. Null opens a window of its own.
    block_dump_owner* requester = nullptr;
};
struct new_editor_request {};  // File/New: an empty editor sheet

// The registry of sheet openers, by kind and by request type. An opener opens
// its sheet in the frame (OpenSheet) and, when that worked, hands it the name
// or the request, exactly as the caller would call the sheet's own functions.
// A kind or a request without an opener opens nothing, and the user is told
// that its view is not available.
class sheet_openers {
public:
    using opener = std::function<void(w_lib_frame& frame, const QString& name)>;

    // Registers `fn` for `kind`, replacing an earlier one; an empty function
    // removes it.
    static void set(sheet_kind kind, opener fn);
    // Opens a sheet of `kind` for `name`: true when an opener was registered.
    // Without one, says so in a message box that names the view.
    static bool open(sheet_kind kind, w_lib_frame& frame, const QString& name);
    static bool has(sheet_kind kind);

    // Registers `fn` for requests of type `Request`, replacing an earlier one;
    // an empty function removes it.
    template <class Request>
    static void set_request(std::function<void(w_lib_frame&, const Request&)> fn) {
        if (!fn) {
            set_typed(typeid(Request), nullptr);
            return;
        }
        set_typed(typeid(Request), [fn = std::move(fn)](w_lib_frame& frame, const void* request) {
            fn(frame, *static_cast<const Request*>(request));
        });
    }
    template <class Request>
    static bool has_request() {
        return has_typed(typeid(Request));
    }
    // Opens the view for `request`. When no view is registered for it, says so
    // in a message box that names the view and returns false.
    template <class Request>
    static bool open_request(w_lib_frame& frame, const Request& request) {
        return open_typed(typeid(Request), frame, &request);
    }

private:
    using typed_opener = std::function<void(w_lib_frame& frame, const void* request)>;
    static void set_typed(std::type_index type, typed_opener fn);
    static bool has_typed(std::type_index type);
    static bool open_typed(std::type_index type, w_lib_frame& frame, const void* request);
};

}  // namespace tarnvik
