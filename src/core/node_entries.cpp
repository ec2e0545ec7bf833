#include "core/node_entries.h"

namespace tarnvik {

damage_kind node_entry_damage(const byte_view& node, encoding form) {
    namespace format = library_format;
    const format::entry_layout& layout = format::entry_of(form != encoding::ansi);
    const int16_t count = node.i16(format::node_entry_count_at).value_or(0);
    qsizetype at = format::node_first_entry_at;
    for (int i = 1; i <= count; ++i) {
        if (!node.has_tag(at, format::entry_tag))
            return damage_kind::entry_without_tag;
        const int16_t name_length = node.i16(at + layout.name_length()).value_or(0);
        if (name_length < 1 || !node.contains(at + layout.name(), name_length))
            return damage_kind::bad_length;
        const int64_t comment_bytes =
            int64_t{node.i16(at + layout.comment_length()).value_or(0)} * char_width(form);
        if (comment_bytes > node.i32(at + layout.size()).value_or(0))
            return damage_kind::bad_length;
        at += layout.name() + name_length;
    }
    return damage_kind::none;
}

}  // namespace tarnvik
