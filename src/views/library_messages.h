#pragma once

#include <QString>

namespace tarnvik {

struct library_damage;

// The words the library views use when a file does not give them a library.
// Every text names the file.

// A file in which no library was found: one that cannot be read, or one that
// holds none.
QString no_library_text(const QString& as_filename);

// A library whose walk met damage: the damage report's own sentence under
// the file's name; empty for a sound library.
QString damaged_library_text(const QString& as_filename, const library_damage& damage);

}  // namespace tarnvik
