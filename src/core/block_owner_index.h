#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tarnvik {

struct s_xref_libentry;
class unv_library;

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

    // The same index, made with `still_wanted()` asked before every slice of
    // its work (bytes_per_ask of names or of blocks, see base/heap_memory.h)
    // but the first of its names and of its blocks: the index of a library of a million entries is
    // written in fresh memory for a hundred milliseconds and more, after
    // the walk's last question, and a read's Cancel must not wait for it.
    // Null when an answer is no: nothing of the index is kept.
    static std::shared_ptr<const block_owner_index> make_while_still_wanted(
        const std::vector<s_xref_libentry>& names, const std::vector<uint32_t>& block_owners,
        int64_t file_blocks, const std::function<bool()>& still_wanted);

    // The index of the library `library` has located, as FileMon reads it:
    // its blocks' owners (unv_library::uf_load_block_owners), then their
    // index made as make_while_still_wanted makes it, the walk's `progress`
    // asked as it is made too, told every block read. What
    // uf_load_block_owners returns (1, 0 when `progress` stopped it, -1),
    // or 0 when `progress` stopped the index; `index` is set on 1 only.
    static int16_t load_while_still_wanted(
        unv_library& library, std::shared_ptr<const block_owner_index>& index,
        const std::function<bool(int64_t done, int64_t total)>& progress = {});

    // The owners of `count` blocks from block `first` on, as the
    // cross-reference names them (see core/xref_owner_text.h).
    QString owners(int64_t first, int64_t count) const;
    // The same with at most `max_names` names, the rest counted at the end.
    QString owners(int64_t first, int64_t count, int64_t max_names) const;

    int64_t block_count() const { return blocks_; }
    // The bytes the index holds on the heap, names included.
    std::size_t memory_bytes() const;

private:
    // Makes the index of the constructor's arguments, asking as
    // make_while_still_wanted says; false when an answer was no.
    bool make(const std::vector<s_xref_libentry>& names, const std::vector<uint32_t>& block_owners,
              int64_t file_blocks, const std::function<bool()>& still_wanted);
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
