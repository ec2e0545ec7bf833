#pragma once

#include <QString>
#include <cstdint>
#include <utility>

#include "base/byte_view.h"
#include "base/text_codec.h"
#include "core/library_damage.h"
#include "core/library_format.h"

namespace tarnvik {

// One "ENT*" record of a node block as the object list reads it.
struct node_entry {
    qsizetype at = 0;          // where its "ENT*" lies in the node block
    uint32_t first_block = 0;  // a file offset, unsigned as every link
    int32_t size = 0;
    uint32_t time = 0;  // seconds since 1970 UTC; 0 for none
    int16_t comment_length = 0;
    int16_t name_length = 0;
    QString name;  // empty for a name length below 1
};

// Whether a record's name, at `name_at` in the node, has a length of 1 or
// more and lies whole in the node's bytes: only then does a next record
// begin behind it.
inline bool name_lies_in_node(const byte_view& node, qsizetype name_at, int16_t name_length) {
    return name_length >= 1 && node.contains(name_at, name_length);
}

// The one reading of a node block's entry records, which the object list
// shows and the check that listed entries are still there (see
// n_pb_pblraw::of_entries_as_listed) compares with, so that every row the list
// shows is also one the check finds.
//
// Calls visit(entry) for each record from offset 32 on while the position
// holds "ENT*": the count at offset 20 does not bound the scan, real
// libraries hold records past it. A field cut by the node's end reads as the
// bytes that are there (the first block, low byte first) or 0 (the others);
// a name is cut to the node's bytes. The record whose name length is below 1
// or whose name runs past the node is the last one read: the next position
// would not move on, or lies outside the node. Nothing outside the node's
// bytes is read. Stops when visit returns true, and returns whether it did.
// With `Names` false the names are not decoded (left empty): the same
// records, counted at a fraction of the cost.
template <bool Names = true, typename Visit>
bool read_node_entries(const byte_view& node, encoding form, Visit&& visit) {
    namespace format = library_format;
    const format::entry_layout& layout = format::entry_of(form != encoding::ansi);
    qsizetype at = format::node_first_entry_at;
    while (node.has_tag(at, format::entry_tag)) {
        node_entry entry;
        entry.at = at;
        const byte_view first_block = node.slice(at + layout.first_block, 4);
        for (qsizetype i = first_block.size() - 1; i >= 0; --i)
            entry.first_block = entry.first_block * 256u + *first_block.u8(i);
        entry.size = node.i32(at + layout.size()).value_or(0);
        entry.time = node.u32(at + layout.time()).value_or(0);
        entry.comment_length = node.i16(at + layout.comment_length()).value_or(0);
        entry.name_length = node.i16(at + layout.name_length()).value_or(0);
        const qsizetype name_at = at + layout.name();
        if (Names && entry.name_length > 0)
            entry.name = decode_text(node.slice(name_at, entry.name_length).bytes(), form);
        if (visit(std::as_const(entry)))
            return true;
        if (!name_lies_in_node(node, name_at, entry.name_length))
            break;
        at = name_at + entry.name_length;
    }
    return false;
}

// Whether an entry record states a size that no chain of its own can hold:
// a comment that runs past the size (which counts the comment, and so holds
// it whole), or bytes with no first block to hold them. Its node block then
// states a length it does not hold (size_without_chain), whatever the blocks
// hold.
bool entry_outgrows_its_chain(uint32_t first_block, int64_t size, int64_t comment_length,
                              encoding form);

// Whether an entry's name field of its stated length ends with exactly one
// NUL character (w zero bytes: 2 in the Unicode form) and holds none before
// it, as every name of a real library does.
bool name_ends_at_its_length(const byte_view& name, encoding form);

// The damage of one node block's entry records, which lies at file offset
// `at`, as the reading above lists them, noted at that block in the walk of
// the node tree. The records end where the free byte count at offset 16
// says (3,072 less it) and the count at offset 20 names each of them; the
// reading above bounds itself by neither. What cuts the node's list: a
// position without "ENT*" before the count is reached (entry_without_tag:
// the node block itself begins with its tag) or, past the count, before the
// stated end (entries_end_early: a count lowered hides a record lost behind
// it), or a name whose stated length is below 1 or runs past the node
// (bad_length). A name that does not end with one NUL at its stated length
// (name_not_ended) is listed as stored, which is not the entry's name, and
// the records behind it are read from where that length puts them. Records
// listed whole past the stated end (entries_past_free) or past the count
// (count_short) leave nothing out, and neither does an entry whose size its
// chain cannot hold (size_without_chain; see entry_outgrows_its_chain). The
// first fault is the one told, and one behind it that cuts the node's list
// is kept beside it (see library_damage::later_leaves_entries_out), so that
// whether the list is whole is known of the node as of every record.
library_damage node_entry_damage(const byte_view& node, encoding form, int64_t at);

}  // namespace tarnvik
