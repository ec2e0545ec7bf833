#include "core/object_info_header.h"

#include "core/library_format.h"

namespace tarnvik {

std::optional<object_info_named> object_info_of_header(const byte_view& header, bool unicode,
                                                       library_damage& damage) {
    namespace format = library_format;
    const format::header_fields& fields = format::header_of(unicode);
    // The header lies at the file's start, the offset its faults are told at.
    constexpr int64_t header_at = 0;
    if (header.size() < fields.size) {
        damage.note(damage_kind::unreadable_block, header_at, damage_walk::location);
        return std::nullopt;
    }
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
