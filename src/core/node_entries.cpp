#include "core/node_entries.h"

namespace tarnvik {

bool entry_outgrows_its_chain(uint32_t first_block, int64_t size, int64_t comment_length,
                              encoding form) {
    return comment_length * char_width(form) > size || (first_block == 0 && size > 0);
}

bool name_ends_at_its_length(const byte_view& name, encoding form) {
    const qsizetype width = char_width(form);
    if (name.size() < width || name.size() % width != 0)
        return false;
    for (qsizetype at = 0; at < name.size(); at += width) {
        bool nul = true;
        for (qsizetype i = 0; i < width; ++i)
            nul = nul && name.u8(at + i).value_or(0) == 0;
        if (nul != (at + width == name.size()))
            return false;
    }
    return true;
}

library_damage node_entry_damage(const byte_view& node, encoding form, int64_t at) {
    namespace format = library_format;
    const format::entry_layout& layout = format::entry_of(form != encoding::ansi);
    const int16_t count = node.i16(format::node_entry_count_at).value_or(0);
    // Where the node's records end by its free byte count, unsigned: in every
    // real node block the scan of its records ends exactly there.
    const int64_t end = format::node_size - node.u16(format::node_space_left_at).value_or(0);
    library_damage damage;
    const auto note = [&](damage_kind kind) { damage.note(kind, at, damage_walk::node_tree); };
    // Where the record behind the last one listed begins.
    qsizetype record = format::node_first_entry_at;
    int records = 0;
    // The reading stops at the record whose name cuts the list; otherwise it
    // ends at a position without the tag.
    const bool cut = read_node_entries<false>(node, form, [&](const node_entry& entry) {
        const qsizetype name_at = entry.at + layout.name();
        if (!name_lies_in_node(node, name_at, entry.name_length)) {
            note(damage_kind::bad_length);
            return true;
        }
        // Listed, with the name as stored; the records behind it are read
        // from where its stated length ends.
        if (!name_ends_at_its_length(node.slice(name_at, entry.name_length), form))
            note(damage_kind::name_not_ended);
        // Listed whole: the records behind it are read on. Its fields lie
        // before its name, whole in the node.
        if (entry_outgrows_its_chain(entry.first_block, entry.size, entry.comment_length, form))
            note(damage_kind::size_without_chain);
        ++records;
        record = name_at + entry.name_length;
        return false;
    });
    // The list ends at a position without the tag: a record the count
    // names, or one before the stated end, is lost there. Records past both
    // are none: the node's list ends where it should.
    if (!cut) {
        if (records < count)
            note(damage_kind::entry_without_tag);
        else if (record < end)
            note(damage_kind::entries_end_early);
        // Records read whole past the stated end are listed: the node
        // states its free bytes wrong.
        if (record > end)
            note(damage_kind::entries_past_free);
    }
    // Records read whole past the count are listed: the node states its
    // count wrong.
    if (records > count)
        note(damage_kind::count_short);
    return damage;
}

}  // namespace tarnvik
