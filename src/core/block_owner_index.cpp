#include "core/block_owner_index.h"

#include <algorithm>

#include "core/s_xref_libentry.h"
#include "core/xref_owner_text.h"

namespace tarnvik {

block_owner_index::block_owner_index(const std::vector<s_xref_libentry>& names,
                                     const std::vector<uint32_t>& block_owners,
                                     int64_t file_blocks) {
    names_.reserve(names.size());
    for (const auto& owner : names)
        names_.push_back(owner.s_objectname);
    const std::size_t owners = names_.size();
    width_ = owners < 0xFF ? 1 : owners < 0xFFFF ? 2 : 4;
    blocks_ = std::max(static_cast<int64_t>(block_owners.size()), file_blocks);
    // An index outside the owners names no owner, as in the cross-reference.
    const auto owner_at = [&](std::size_t i) {
        const uint32_t j = block_owners[i];
        return j <= owners ? j : uint32_t{0};
    };
    std::size_t kept = block_owners.size();
    while (kept > 0 && owner_at(kept - 1) == 0)
        --kept;
    kept_ = static_cast<int64_t>(kept);
    packed_.assign(kept * static_cast<std::size_t>(width_), 0);
    for (std::size_t i = 0; i < kept; ++i) {
        const uint32_t owner = owner_at(i);
        uint8_t* at = packed_.data() + i * static_cast<std::size_t>(width_);
        for (int k = 0; k < width_; ++k)
            at[k] = static_cast<uint8_t>(owner >> (8 * k));
    }
}

uint32_t block_owner_index::owner_of(int64_t b) const {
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
    return xref_owner_text(first, count, blocks_, [this](int64_t b) { return name_of(b); });
}

QString block_owner_index::owners(int64_t first, int64_t count, int64_t max_names) const {
    return xref_owner_text(
        first, count, blocks_, [this](int64_t b) { return name_of(b); }, max_names);
}

std::size_t block_owner_index::memory_bytes() const {
    std::size_t bytes = packed_.capacity() + names_.capacity() * sizeof(QString);
    for (const auto& name : names_)
        bytes += static_cast<std::size_t>(name.capacity()) * sizeof(QChar);
    return bytes;
}

}  // namespace tarnvik
