/*
 * Packs the owner of each block into a byte array beside a list of owner names, and answers from
 * the two which names hold a run of blocks. The constructor and the static makers both fill an
 * object through make, which appends to the names and so expects a fresh object. A query runs from
 * owners through name_of to owner_of, which unpacks one index. The width chosen in make governs
 * both packing and unpacking, so the two must change together.
 */
#include "core/block_owner_index.h"

#include <algorithm>

#include "base/heap_memory.h"
#include "core/s_xref_libentry.h"
#include "core/unv_library.h"
#include "core/xref_owner_text.h"

namespace tarnvik {

block_owner_index::block_owner_index(const std::vector<s_xref_libentry>& names,
                                     const std::vector<uint32_t>& block_owners,
                                     int64_t file_blocks) {
    // With an empty question nothing can stop make, so its answer needs no check.
    make(names, block_owners, file_blocks, {});
}

std::shared_ptr<const block_owner_index> block_owner_index::make_while_still_wanted(
    const std::vector<s_xref_libentry>& names, const std::vector<uint32_t>& block_owners,
    int64_t file_blocks, const std::function<bool()>& still_wanted) {
    // Filled through a non-const pointer and handed out as const; on a no, the pointer frees the
    // half-made index.
    auto index = std::make_shared<block_owner_index>();
    if (!index->make(names, block_owners, file_blocks, still_wanted))
        return nullptr;
    return index;
}

int16_t block_owner_index::load_while_still_wanted(
    unv_library& library, std::shared_ptr<const block_owner_index>& index,
    const std::function<bool(int64_t done, int64_t total)>& progress) {
    std::vector<uint32_t> owners;
    if (const int16_t walked = library.uf_load_block_owners(owners, progress); walked != 1)
        return walked;
    // The index of a million owners takes longer than a read may go without
    // a question: it asks the walk's Cancel as it is made.
    const auto blocks = static_cast<int64_t>(owners.size());
    // The walk is over, so progress is told the full count each time and only its answer matters;
    // without a progress the answer is yes.
    auto made = make_while_still_wanted(library.xref_libentries(), owners,
                                        library.xref_extent().file_blocks,
                                        [&] { return !progress || progress(blocks, blocks); });
    // Null here can only mean that progress said no, hence the same 0 as for a stopped walk; the
    // caller's index stays as it was.
    if (!made)
        return 0;
    index = std::move(made);
    return 1;
}

bool block_owner_index::make(const std::vector<s_xref_libentry>& names,
                             const std::vector<uint32_t>& block_owners, int64_t file_blocks,
                             const std::function<bool()>& still_wanted) {
    // Asked before every slice of each step but its first, so that a small
    // library is never asked; the caller drops the index a no leaves half
    // made.
    const auto go_on = [&](std::size_t at) { return at == 0 || !still_wanted || still_wanted(); };
    names_.reserve(names.size());
    constexpr std::size_t names_per_slice = elements_per_ask<QString>();
    for (std::size_t at = 0; at < names.size(); at += names_per_slice) {
        if (!go_on(at))
            return false;
        const std::size_t end = std::min(names.size(), at + names_per_slice);
        for (std::size_t i = at; i < end; ++i)
            names_.push_back(names[i].s_objectname);
    }
    const std::size_t owners = names_.size();
    // The highest index equals the number of names: 254 names fit one byte, 255 already take two,
    // and 65535 take four.
    width_ = owners < 0xFF ? 1 : owners < 0xFFFF ? 2 : 4;
    blocks_ = std::max(static_cast<int64_t>(block_owners.size()), file_blocks);
    // An index outside the owners names no owner, as in the cross-reference.
    const auto owner_at = [&](std::size_t i) {
        // This bound also keeps each index within the chosen width and within the names that
        // name_of reads.
        const uint32_t j = block_owners[i];
        return j <= owners ? j : uint32_t{0};
    };
    // The blocks past the last owned one are read, not written: a slice of
    // them is a slice of the owners' bytes.
    std::size_t kept = block_owners.size();
    constexpr std::size_t blocks_per_look = elements_per_ask<uint32_t>();
    // Trims unowned blocks from the end: owners 3, 0, 5, 0, 0 among five names keep three blocks.
    // Testing kept first ends the loop at 0 when no block has an owner.
    for (std::size_t looked = 0; kept > 0 && owner_at(kept - 1) == 0; --kept)
        if (++looked % blocks_per_look == 0 && !go_on(looked))
            return false;
    const auto width = static_cast<std::size_t>(width_);
    const std::size_t blocks_per_slice = std::max<std::size_t>(1, bytes_per_ask / width);
    // Reserved once, so the resize of each slice neither moves the bytes nor fills more than that
    // slice between two questions.
    packed_.reserve(kept * width);
    for (std::size_t at = 0; at < kept; at += blocks_per_slice) {
        if (!go_on(at))
            return false;
        const std::size_t end = std::min(kept, at + blocks_per_slice);
        packed_.resize(end * width);
        for (std::size_t i = at; i < end; ++i) {
            const uint32_t owner = owner_at(i);
            uint8_t* to = packed_.data() + i * width;
            // Low byte first: owner 300 in two bytes is stored as 0x2C, 0x01.
            for (std::size_t k = 0; k < width; ++k)
                to[k] = static_cast<uint8_t>(owner >> (8 * k));
        }
    }
    kept_ = static_cast<int64_t>(kept);
    return true;
}

uint32_t block_owner_index::owner_of(int64_t b) const {
    // Blocks past the packed ones have no owner. Only the upper end is tested, so b must be at
    // least 1.
    if (b > kept_)
        return 0;
    const uint8_t* at =
        packed_.data() + static_cast<std::size_t>(b - 1) * static_cast<std::size_t>(width_);
    uint32_t owner = 0;
    for (int k = 0; k < width_; ++k)
        owner |= static_cast<uint32_t>(at[k]) << (8 * k);
    return owner;
}

const QString* block_owner_index::name_of(int64_t b) const {
    const uint32_t j = owner_of(b);
    return j == 0 ? nullptr : &names_[j - 1];
}

QString block_owner_index::owners(int64_t first, int64_t count) const {
    // Passes the file's block count, not the packed one, so that unowned blocks behind the last
    // owned one still count as in the file.
    return xref_owner_text(first, count, blocks_, [this](int64_t b) { return name_of(b); });
}

QString block_owner_index::owners(int64_t first, int64_t count, int64_t max_names) const {
    return xref_owner_text(
        first, count, blocks_, [this](int64_t b) { return name_of(b); }, max_names);
}

std::size_t block_owner_index::memory_bytes() const {
    // Counts capacity rather than size, since reserved room is held too.
    std::size_t bytes = packed_.capacity() + names_.capacity() * sizeof(QString);
    for (const auto& name : names_)
        bytes += static_cast<std::size_t>(name.capacity()) * sizeof(QChar);
    return bytes;
}

}  // namespace tarnvik
