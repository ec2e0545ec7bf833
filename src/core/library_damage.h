#pragma once

#include <QString>
#include <cstdint>

namespace tarnvik {

// What a walk over a library met where the file did not hold what the format
// promises. The readers keep their result codes; a damaged library still gives
// what can be read, and this record says why that may be less than the whole.
enum class damage_kind {
    none,
    loop,               // a link back to a block the walk has read before
    link_past_end,      // a link to a block that does not lie inside the file
    block_past_end,     // the first block of a walk that no block links to lies past the end
    link_before_start,  // a link below 0
    unreadable_block,   // a block inside the file that cannot be read whole
    bad_tag,            // a block without the tag it must begin with
    // A block a walk reads as one of its own (a chain's data block, a node
    // block of the tree, the library header a trailer names) that is another
    // kind of block, or the middle of one: the link that leads there names
    // what is not there. Noted at that block, as a block without its tag is,
    // and named by what stands there (see block_met in core/library_walk.h).
    header_met,   // the library header ("HDR*")
    bitmap_met,   // a block of the free-block bitmap ("FRE*")
    node_met,     // a node block ("NOD*")
    data_met,     // a data block ("DAT*")
    trailer_met,  // the trailer of an appended library ("TRL*")
    inside_node,  // a place behind a node block's start, within its 3,072 bytes
    inside_data,  // a place off the grid of blocks, inside a data block
    // An entry record that a node block's count states and that does not
    // begin with its tag: a count past the records held, or a record
    // overwritten. The node block, whose own tag is sound, holds the fault.
    entry_without_tag,
    // A node block's records that end, at a place without "ENT*", before the
    // end its free byte count states (3,072 less the free bytes, where the
    // records of every real node block end): the records behind that place,
    // which its count no longer names, are lost to the list.
    entries_end_early,
    // A node block whose records run past the end its free byte count states.
    // Each is read and listed: the node, not a record, is at fault.
    entries_past_free,
    // A node block whose count states fewer entries than the records it holds
    // to its stated end (a negative count among them). Each is listed.
    count_short,
    // An entry record whose name does not end with one NUL character at its
    // stated length: a length that cuts the name short or runs past it, or a
    // NUL inside it. The row keeps the name as stored, which is not the
    // entry's whole name; and the records behind it are read from where the
    // stated length says they begin.
    name_not_ended,
    bad_length,  // a stated length the block or record cannot hold
    // An entry record of a node block's count that states a size no chain of
    // its own can hold: a comment that runs past the size, or bytes with no
    // first block to hold them. The record is read whole and listed; the
    // node block, which states the size, holds the fault.
    size_without_chain,
    bound_reached,  // more blocks than the file has room for
    shared_block,   // a data block that two entries' chains both name
    // An entry's chain that does not hold the bytes its entry states (or the
    // object-info chain the length its header states): real libraries fill
    // every block but a chain's last and stop at the size.
    not_full,     // a data block that links on with less than a full block of payload
    chain_short,  // the last data block of a chain that holds fewer bytes than its entry's size
    chain_long,   // the data block that takes a chain past its entry's size
};

// The walk that met the damage.
enum class damage_walk {
    none,
    // finding the library: its trailer and header, the header's own fields
    // (the object-info chain it names) among them
    location,
    node_tree,    // the tree of node blocks
    entry_chain,  // an entry's chain of data blocks
    object_info,  // the chain of object-info blocks the header names
    // the library header's link to the object-info chain: a first block it
    // names that the file does not hold is the header's fault
    object_info_link,
};

// The first damage an operation met. The offset is the file offset of the
// block that holds the fault: for a link (a loop, a link outside the file, the
// bound reached by following it), the block that holds the link, and for the
// first block of a walk, the block that names it (the library's header for the
// root node block and the object-info chain, the node block for an entry's
// chain); for a block that cannot be read whole, has no tag or states a bad
// length, that block itself, and so for a walk's first block that lies past
// the end when no block that names it is known; for a data block that a
// second entry's chain names, that block; for a chain that does not hold its
// entry's size, the block where that shows (one that links on not full, the
// chain's last, or the one that passes the size).
struct library_damage {
    damage_kind kind = damage_kind::none;
    int64_t offset = 0;
    damage_walk walk = damage_walk::none;
    // Whether a damage met after the first left entries out of a list made
    // by the walk where the first did not (see leaves_entries_out), such as a
    // record listed whole that states a size no chain holds, and behind it,
    // in the same node block or another, a record without its tag or a node
    // block that links past the end. Only the first damage is told, but
    // whether the list is whole is a fact of its own, kept from the record
    // through its node to the library.
    bool later_leaves_entries_out = false;

    bool sound() const { return kind == damage_kind::none; }
    // Keeps the first damage: a later one is often only a consequence. What
    // a later one leaves out of a list is kept beside it.
    void note(damage_kind what, int64_t at, damage_walk where);
    // The first damage of the two, this one when both hold one, and what
    // either left out of a list.
    void note(const library_damage& other);
    bool operator==(const library_damage&) const = default;
};

// What the damage was met in: a list built from a walk over the library, or
// one object read on its own (an export, an object's dump).
enum class damage_context { list, object };

// The sentence the user reads about a damaged library, such as "The library is
// damaged: the list may be incomplete (node block at 0x0001F400 links past the
// end of the file)" for a list and "The library is damaged (data block at
// 0x0001F400 links past the end of the file)" for an object; empty for a sound
// one.
QString damage_message(const library_damage& damage, damage_context where = damage_context::list);

// Whether a list made by walking the library's node tree may lack entries
// for this damage, the first or one met after it: a fault of the library's
// location or of its node tree leaves out what lies behind it. A record
// listed whole that states a size no chain can hold (size_without_chain)
// leaves nothing out, nor does a fault of an entry's chain, whose row the
// list keeps, or of the object-info chain.
bool leaves_entries_out(const library_damage& damage);

}  // namespace tarnvik
