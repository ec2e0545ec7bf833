#pragma once

#include <QString>
#include <functional>

namespace tarnvik {

class w_lib_frame;

// The sheets a file can open in. Each sheet's code registers how it opens one.
enum class sheet_kind {
    library,    // the library object list (w_s_library_dump)
    filemon,    // the FileMon log view (w_s_filemon)
    blockdump,  // the block dump (w_s_blockdump)
    editor,     // the text editor (w_lib_notepad)
    search,     // the object search (w_lib_search_objects); the name is empty
};

// The registry of sheet openers, by kind. An opener opens its sheet in the
// frame (OpenSheet) and, when that worked, hands it the name, exactly as the
// frame's file opener would call the sheet's own functions. A kind without an
// opener opens nothing.
class sheet_openers {
public:
    using opener = std::function<void(w_lib_frame& frame, const QString& name)>;

    // Registers `fn` for `kind`, replacing an earlier one; an empty function
    // removes it.
    static void set(sheet_kind kind, opener fn);
    // Opens a sheet of `kind` for `name`: true when an opener was registered.
    static bool open(sheet_kind kind, w_lib_frame& frame, const QString& name);
    static bool has(sheet_kind kind);
};

}  // namespace tarnvik
