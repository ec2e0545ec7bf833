#include "core/node_entries.h"

namespace tarnvik {

bool entry_outgrows_its_chain(uint32_t first_block, int64_t size, int64_t comment_length,
                              encoding form) {
    return comment_length * char_width(form) > size || (first_block == 0 && size > 0);
}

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
        if (entry_outgrows_its_chain(node.u32(at + layout.first_block).value_or(0),
                                     node.i32(at + layout.size()).value_or(0),
                                     node.i16(at + layout.comment_length()).value_or(0), form))
            return damage_kind::size_without_chain;
        at += layout.name() + name_length;
    }
    return damage_kind::none;
}

}  // namespace tarnvik
