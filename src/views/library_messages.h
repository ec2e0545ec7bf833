#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "core/library_damage.h"

namespace tarnvik {

class unv_library;

// The words the library views use when a file does not give them a library.
// Every text names the file.

// "cannot be read" under the file's name, followed by `reason` (the
// system's words) where there is one.
QString cannot_be_read_text(const QString& as_filename, const QString& reason);

// Why the file cannot be read at all, under its name: it does not exist, or
// it cannot be read, followed by the system's reason ("Permission denied").
// Empty when neither holds.
QString unreadable_file_text(const QString& as_filename);

// A file in which no library was found: one that cannot be read, or one that
// holds none.
QString no_library_text(const QString& as_filename);

// A library whose walk met damage: the damage report's own sentence under
// the file's name; empty for a sound library.
QString damaged_library_text(const QString& as_filename, const library_damage& damage);

// The libraries whose read in a search met damage, whether or not they gave
// rows, in the order given: the first few each under its file's name with the
// first damage its load met, then how many more there are; empty for none.
struct damaged_library {
    QString filename;
    library_damage damage;
};
QString damaged_libraries_text(const std::vector<damaged_library>& libraries);

// Why an entry gives no data although the library is sound: its record
// names no first data block (a size of 0 needs none). Said on a line of its
// own under the words that the entry could not be read, in the form of the
// damage reports ("The entry holds no data (...)").
QString no_data_text();

// A library file that no longer holds an entry as its list shows it: the
// file was rewritten since it was listed, and Reload reads it again.
QString changed_library_text(const QString& as_filename);

// A library that starts at `library_start` of its file (an executable's
// appended one), off the grid of 512-byte blocks that the cross-reference
// counts from the file's start: its blocks are not the ones listed, which
// show none of its tags or owners. Empty for a library on the grid.
QString off_grid_library_text(const QString& as_filename, int64_t library_start);

// A cross-reference that lists only the first `held` of the `file_blocks`
// whole blocks of the file: the rest lie past the links' reach (the first
// 4 GiB), or, with `memory`, past what memory holds.
QString unlisted_blocks_text(const QString& as_filename, int64_t held, int64_t file_blocks,
                             bool memory);

// A list of the file's `listed` ("blocks", "entries") that memory could not
// hold: the list is empty.
QString beyond_memory_text(const QString& as_filename, const QString& listed);

// Tells the user what a library list's load of `library` (its result `rc`)
// left to say, in a message box titled "Library": a failed load names the
// file and why (with the damage report's words where the walk met damage), a
// damaged library says so once; a sound load says nothing.
void report_library_load(const unv_library& library, int16_t rc);

}  // namespace tarnvik
