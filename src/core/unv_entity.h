#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/library_damage.h"
#include "core/s_libentry.h"
#include "core/s_xref_block.h"
#include "core/s_xref_libentry.h"
#include "core/unv_pbversion.h"

namespace tarnvik {

class n_pb_datetime;

// Completes the object list rows of an ANSI library from the start of each
// entry's data chain: version, system class, modification and regeneration
// times, comment and block count. Also stamps the owners of the cross-reference
// onto the blocks of their chains.
//
// A data block: "DAT*", the next block's offset (32-bit), the bytes used
// (16-bit), then from offset 10 its part of the chain's payload. The payload
// holds the comment first, then the object's data. A compiled class's data
// begins with its version code, its system class id at 4 (32 for version code
// 79) and its two times at 12 and 16; a compiled DataWindow's with its header
// text such as "PDW1250". Without a comment these are the offsets 10, 14 (42),
// 22 and 26 of the first block.
class unv_entity {
public:
    // Makes sure the process's version names and system class table exist,
    // and uses them.
    unv_entity();
    // Uses the given version names and system classes, which must outlive the
    // reader.
    explicit unv_entity(const unv_pbversion& anv_pbversion);
    virtual ~unv_entity() = default;

    // For every owner, in ascending order of index, writes its index into the
    // block rows of the chain that starts at its first block and follows
    // l_next_block: a block reached by several chains ends with the highest
    // index. A chain ends at block number 0, at a number outside the block
    // rows and where it comes back to a block it has passed. Adds no rows.
    // With `still_wanted`, asked every few thousand blocks (see
    // walk_owner_chains), false from it, the Cancel, stops the walk where it
    // is. Returns 1, or 0 when the Cancel stopped it.
    int32_t uf_build_xref_information(std::vector<s_xref_libentry>& astr_xref_libentry,
                                      std::vector<s_xref_block>& astr_xref_block,
                                      const std::function<bool()>& still_wanted = {}) const;

    // Reads the first data block of every row with a first block offset from
    // the open file ai_filenum (see base/file_access.h) and fills the row's
    // version, system class, times, comment and i_blocks (1). Where the
    // comment, or the header or release text behind it, runs past the first
    // block, the chain is followed as far as they need: it ends at a link of
    // 0, a block that cannot be read or is no data block, a block read before
    // and the bounds of the file (see core/library_walk.h). A row whose offset
    // is 0, cannot be read or does not hold "DAT*" gets i_blocks 0 and keeps
    // its other fields. Fields beyond the bytes read count as absent. Adds or
    // removes no rows.
    //
    // The rows' chains are the walks of one load (core/library_walk.h's
    // chain_reads): no block is read twice in a call, and all rows together
    // read no more blocks than one chain of the file may; what the load keeps
    // follows the blocks it reads, never the file's length. Every row's first
    // block is its own before any chain is walked: rows that name one first
    // block are all shown as damaged, as a row whose block cannot be read
    // (i_blocks 0), and a chain that runs into a block another row's chain
    // took, first block or not, ends there. With `damage`, the first damage
    // the rows' walks met in what they read is noted there as walk
    // entry_chain (see walk_chain): the first block two rows name, the bound
    // of the file reached, a block past the end of the file or cut by it (a
    // library cut short), a block read that is no data block, a link back to
    // a block the row's chain read, a chain that does not hold its entry's
    // size as far as it was read.
    // With `row_damage`, one record per row: a block named by two rows where
    // the row's chain met one (its data is then not its own alone), else
    // none.
    //
    // With `progress`, it is told that no row was read yet as the records of
    // `row_damage` are written, between every bytes_per_ask of them (see
    // base/heap_memory.h), and as the rows' first blocks are claimed, before
    // the first claim and before every claims_per_ask more (see
    // core/first_block_claims.h); then before the first row and before every
    // 256 more how many rows were read of how many, and at the end all of
    // all; false, the Cancel (see unv_library::walk_progress), stops the
    // reading there, leaving the rows not reached as they came.
    void uf_parse_entry_information(
        int16_t ai_filenum, std::vector<s_libentry>& astr_libentry,
        library_damage* damage = nullptr, std::vector<library_damage>* row_damage = nullptr,
        const std::function<bool(int64_t done, int64_t total)>& progress = {}) const;
    // The bytes the last uf_parse_entry_information read from the file.
    int64_t bytes_read() const { return bytes_read_; }

    // The text of al_len characters at the 1-based byte position al_offset,
    // cut at the end of the bytes and at the first NUL character.
    virtual QString getblobstring(const QByteArray& abl_data, int32_t al_offset,
                                  int32_t al_len) const;

    // The version names and system class table of the process, loaded at
    // first use.
    static const unv_pbversion& snv_pbversion();

protected:
    // Fills one row from the start of its chain's payload: the bytes read
    // behind the first block's header, and those of the next blocks when the
    // row needed them.
    void parse_entry_data(const QByteArray& payload, s_libentry& entry,
                          const n_pb_datetime& datetime) const;

    int32_t il_charsize = 1;  // bytes per character of the library's text

private:
    const unv_pbversion* pbversion_;
    mutable int64_t bytes_read_ = 0;
};

}  // namespace tarnvik
