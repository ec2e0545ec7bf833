#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnvik {

struct s_xref_libentry;

// The owners of a library file's 512-byte blocks, kept compact for as long as
// a program run may ask about them: the owners' names once, and per block
// only the index of its owner, in as few bytes as the number of owners needs
// (one, two or four). A library of 1 GiB thus costs 2 to 8 MiB, where its
// cross-reference records cost ten times that.
class block_owner_index {
public:
    block_owner_index() = default;
    // The owners `names` (index j at j-1) of the blocks whose owner indexes
    // `block_owners` holds (block b at b-1; 0 or an index outside the owners
    // names none), as unv_library::uf_load_block_owners gives them, in a file
    // of `file_blocks` blocks (at least as many as `block_owners` holds): the
    // blocks past those have no owner, and those past the file's end are
    // read over it. Only the blocks up to the last one with an owner are
    // kept, so that the index of a library in a huge file (a sparse one, or
    // one with much behind the library) costs what the library does.
    block_owner_index(const std::vector<s_xref_libentry>& names,
                      const std::vector<uint32_t>& block_owners, int64_t file_blocks = 0);

    // The owners of `count` blocks from block `first` on, as the
    // cross-reference names them (see core/xref_owner_text.h).
    QString owners(int64_t first, int64_t count) const;
    // The same with at most `max_names` names, the rest counted at the end.
    QString owners(int64_t first, int64_t count, int64_t max_names) const;

    int64_t block_count() const { return blocks_; }
    // The bytes the index holds on the heap, names included.
    std::size_t memory_bytes() const;

private:
    // The owner's name of block b (1-based), null for none.
    const QString* name_of(int64_t b) const;
    // The owner index of block b (1-based), 0 for none.
    uint32_t owner_of(int64_t b) const;

    std::vector<QString> names_;
    std::vector<uint8_t> packed_;  // the indexes of width_ bytes each of the first blocks
    int width_ = 1;
    int64_t blocks_ = 0;  // of the file
    int64_t kept_ = 0;    // the blocks packed_ holds: up to the last with an owner
};

}  // namespace tarnvik
