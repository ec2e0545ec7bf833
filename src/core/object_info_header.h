#pragma once

#include <cstdint>
#include <optional>

#include "base/byte_view.h"
#include "core/library_damage.h"

namespace tarnvik {

// The object-info chain as the library header names it: its first block and
// the length of its payload the header states.
struct object_info_named {
    uint32_t first_block = 0;
    uint32_t length = 0;
};

// The chain the header names, read from the header's bytes (`header`, which
// may be cut short; it lies at file offset `header_at`, the library's start)
// in the form `unicode` gives. None when it names none:
// - a header that does not begin with its tag (the file changed since the
//   library was found there: noted as bad_tag at the header);
// - a header cut before its size (the file ends inside the header, which
//   then cannot be read whole: noted as unreadable_block at the header);
// - a link of 0, which names no block. Real libraries without object info
//   state a length of 0 with it; a length other than 0 is one the header
//   does not hold (noted as bad_length at the header).
// These faults are the header's own, noted in `damage` as the locator notes
// those of the header (damage_walk::location).
std::optional<object_info_named> object_info_of_header(const byte_view& header, int64_t header_at,
                                                       bool unicode, library_damage& damage);

}  // namespace tarnvik
