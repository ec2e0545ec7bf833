#include "core/node_entries.h"

namespace tarnvik {

bool entry_outgrows_its_chain(uint32_t first_block, int64_t size, int64_t comment_length,
                              encoding form) {
    return comment_length * char_width(form) > size || (first_block == 0 && size > 0);
}

library_damage node_entry_damage(const byte_view& node, encoding form, int64_t at) {
    namespace format = library_format;
    const format::entry_layout& layout = format::entry_of(form != encoding::ansi);
    const int16_t count = node.i16(format::node_entry_count_at).value_or(0);
    library_damage damage;
    const auto note = [&](damage_kind kind) { damage.note(kind, at, damage_walk::node_tree); };
    qsizetype record = format::node_first_entry_at;
    for (int i = 1; i <= count; ++i) {
        // The list ends at either of these: nothing behind it is read.
        if (!node.has_tag(record, format::entry_tag)) {
            note(damage_kind::entry_without_tag);
            break;
        }
        const int16_t name_length = node.i16(record + layout.name_length()).value_or(0);
        if (name_length < 1 || !node.contains(record + layout.name(), name_length)) {
            note(damage_kind::bad_length);
            break;
        }
        // Listed whole: the records behind it are read on.
        if (entry_outgrows_its_chain(node.u32(record + layout.first_block).value_or(0),
                                     node.i32(record + layout.size()).value_or(0),
                                     node.i16(record + layout.comment_length()).value_or(0), form))
            note(damage_kind::size_without_chain);
        record += layout.name() + name_length;
    }
    return damage;
}

}  // namespace tarnvik
