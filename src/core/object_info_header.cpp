/*
 * Takes the object-info link and length out of the header's bytes, testing tag, then size, then
 * link, so that a failed test returns before later fields are read.
 */
#include "core/object_info_header.h"

#include "core/library_format.h"

namespace tarnvik {

std::optional<object_info_named> object_info_of_header(const byte_view& header, int64_t header_at,
                                                       bool unicode, library_damage& damage) {
    namespace format = library_format;
    const format::header_fields& fields = format::header_of(unicode);
    // A header too short to show its tag is cut, as one cut inside its fields.
    if (header.size() >= format::tag_size && !header.has_tag(0, format::header_tag)) {
        damage.note(damage_kind::bad_tag, header_at, damage_walk::location);
        return std::nullopt;
    }
    // A header shorter than its tag skips the test above and is noted here, as unreadable rather
    // than as a bad tag.
    if (header.size() < fields.size) {
        damage.note(damage_kind::unreadable_block, header_at, damage_walk::location);
        return std::nullopt;
    }
    // Both reads are dereferenced untested, which relies on the size check above.
    const object_info_named named{*header.u32(fields.object_info_chain),
                                  *header.u32(fields.object_info_size)};
    if (named.first_block == 0) {
        if (named.length != 0)
            damage.note(damage_kind::bad_length, header_at, damage_walk::location);
        return std::nullopt;
    }
    return named;
}

}  // namespace tarnvik
