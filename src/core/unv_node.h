#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/text_codec.h"
#include "core/s_libentry.h"
#include "core/s_xref_libentry.h"

namespace tarnvik {

// Collects the node blocks of one walk over an ANSI library and turns their
// "ENT*" records into object list rows or cross-reference owners. It reads no
// file: the walk hands it the blocks. Also maps an entry name's extension to
// the object kind and file type texts the object list shows.
//
// Node block: "NOD*", left, parent and right links (32-bit), free bytes, the
// offsets of the last and first names, the entry count, 8 unused bytes, then
// from offset 32 the entries one after another. An ANSI entry: "ENT*", four
// version characters, first data block, size and time (32-bit), comment
// length and name length (16-bit), then the zero-terminated name.
class unv_node {
public:
    unv_node() = default;
    virtual ~unv_node() = default;

    // Forgets all collected nodes.
    void uf_reset();
    // Appends bytes to the node started last; nothing before the first node.
    void uf_add_block(const QByteArray& ablb_block);
    // Starts a new node with these bytes.
    void uf_first_block(const QByteArray& albl_block);

    // Appends one owner per entry of every collected node after the rows the
    // array holds, each with its own 1-based index, its name and the block
    // number of its first data block (its unsigned offset / 512 + 1; 0 for
    // offset 0). The entries are those uf_parse lists, read alike (see
    // read_node_entries in core/node_entries.h), so that every owner is a row
    // of the object list, also on a damaged node. Returns the number of nodes
    // plus 1.
    int32_t uf_parse_xref(std::vector<s_xref_libentry>& astr_xref_libentry) const;
    // Writes one row per entry of every collected node, in node order and the
    // stored order within a node, from the array's first row on: the array
    // grows as needed and rows past the last one written stay as they were.
    // Fills the name, kind and file type, comment length, node time, size,
    // first block offset and version number. A node's entries are read as
    // read_node_entries reads them (core/node_entries.h): while the position
    // holds "ENT*", up to an entry whose name length is below 1 or whose name
    // runs past the node's bytes. Returns 1.
    int16_t uf_parse(std::vector<s_libentry>& astr_libentry) const;
    // Told now and then while the rows are made how many node blocks are
    // made into rows and how many there are; false, the Cancel, stops the
    // making (see unv_library::walk_progress).
    using parse_progress = std::function<bool(int64_t done, int64_t total)>;
    // uf_parse in the parser's form that asks `progress` before the first
    // node, as it counts the records for the rows' room (told 0 nodes made)
    // and as it makes the rows, before every rows_per_ask records more and
    // sooner once the time of a question has come (see base/ask_pace.h),
    // and tells all of all at the end: a library of a million entries takes seconds to be made into
    // rows, and a Cancel must not wait for them. 1 when every node was read; 0 when `progress`
    // stopped it: the rows written so far are then in the array, the others as they were.
    int16_t parse_rows_while_still_wanted(std::vector<s_libentry>& astr_libentry,
                                          const parse_progress& progress) const;
    // uf_parse_xref in the parser's form that asks `progress` before every
    // rows_per_ask owners after the first (a small library is not asked),
    // and sooner once the time of a question has come (see base/ask_pace.h),
    // and as the array moves into more room (see
    // room_for_one_more_while_still_wanted in base/heap_memory.h): what
    // uf_parse_xref returns, or 0 when `progress` stopped it, with the
    // owners appended so far in the array (none when it stopped a move).
    int32_t parse_owners_while_still_wanted(std::vector<s_xref_libentry>& astr_xref_libentry,
                                            const parse_progress& progress) const;
    // How many rows (owners) are made at most between two questions. A row
    // costs some microseconds (its local time, its texts): a thousand of
    // them take a few milliseconds of the thread's time, but at times a
    // hundred, and so the time asks too.
    static constexpr std::size_t rows_per_ask = 1024;

    // The numeric kind code of the name's extension (sources 1-13, compiled
    // forms 101-113, 0 for anything else).
    int32_t uf_get_objecttype(const QString& as_objectname) const;
    // Sets the kind and file type texts of the name's extension (the text after
    // the last ".", or the whole name when it has none; letter case counts).
    // Always returns 0.
    int32_t uf_get_objecttypeinfo(const QString& as_objectname, QString& as_objecttype,
                                  QString& as_filetype) const;

    // The number of nodes collected and the bytes of node i (1-based; empty
    // outside 1 to the count).
    int32_t uf_node_count() const { return ii_cnt; }
    QByteArray uf_node(int32_t ai_index) const;

protected:
    // The form of the entries the parser reads: all that a parser of another
    // form states (unv_node_w).
    virtual encoding form() const { return encoding::ansi; }

    std::vector<QByteArray> iblb_node;
    // Both counters are 32 bits wide so that no number of nodes wraps them.
    int32_t ii_cnt = 0;
    int32_t ii_actual_node = 0;
};

}  // namespace tarnvik
