#pragma once

#include <QString>
#include <cstdint>
#include <optional>

class QIODevice;

namespace tarnvik {

struct library_damage;

// Where a library lies inside a file and which form it has.
struct library_location {
    int64_t offset = 0;    // file offset of the library's "HDR*" block
    bool unicode = false;  // the Unicode form (UTF-16LE texts) rather than ANSI
};

// Finds the library in a library file (PBL, PBD, PKL), an executable or DLL
// with a library appended, or a signed one, trying in this order:
//  1. "HDR*" at offset 0 (eight bytes suffice);
//  2. "TRL*" in the last 512 bytes, whose field at offset 4 names the start;
//  3. in a signed file, "TRL*" 512 bytes before the certificate table that the
//     PE header's security entry names (e_lfanew + 152, read only when that
//     field lies wholly inside the first 512 bytes).
// A start counts only when "HDR*" is read there; the byte at start + 5 is 0
// in the Unicode form. None when the file holds no library. The device must
// be open for reading and random access; its position is left anywhere.
//
// A trailer that names a start outside the file, or one where no "HDR*"
// stands, is damage: it is noted in `damage` when one is given (the trailer's
// offset for the link, the named start for the missing tag). So is a library
// whose file ends before its root node block begins: its header cannot be
// read whole (noted at the start; the location is still given). A file without
// "HDR*" or "TRL*" where they are looked for is no library, not a damaged one.
std::optional<library_location> locate_library(QIODevice& file, library_damage* damage = nullptr);
// The same for a named file, opened and closed within the call.
std::optional<library_location> locate_library(const QString& filename,
                                               library_damage* damage = nullptr);

}  // namespace tarnvik
