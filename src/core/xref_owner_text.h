#pragma once

#include <QString>
#include <cstdint>
#include <limits>

namespace tarnvik {

// The text that names the owners of a range of 512-byte blocks, as the
// cross-reference list and the FileMon log view show it: the owners of
// `count` blocks from block `first` on (1-based, as the cross-reference
// numbers them), in block order and joined by "; ". A name is left out while
// it equals the name appended last, blocks without an owner add nothing, and
// every block past the last of the `blocks` there are adds "read over EOF?"
// (at most 32,767 times: a range far past the end is no reason to build a
// text of megabytes). Empty for a first block outside 1..blocks or a count
// below 1.
//
// `owner_of(block)` answers the owner's name of a block within 1..blocks as
// a pointer, null for a block without an owner. The callers keep their own
// tables; the rules live only here.
template <class OwnerOf>
QString xref_owner_text(int64_t first, int64_t count, int64_t blocks, OwnerOf&& owner_of) {
    QString result;
    if (first < 1 || first > blocks)
        return result;
    // The separator stands only between names, not before the first one.
    const auto append = [&](const QString& name) {
        if (!result.isEmpty())
            result += QStringLiteral("; ");
        result += name;
    };
    const QString no_name;
    const QString* last_name = &no_name;
    int64_t b = first;
    for (int64_t i = 0; i < count; ++i, ++b) {
        if (b > blocks) {
            if (b - blocks > std::numeric_limits<int16_t>::max())
                break;
            append(QStringLiteral("read over EOF?"));
            continue;
        }
        const QString* name = owner_of(b);
        if (name == nullptr)
            continue;
        if (*name != *last_name) {
            append(*name);
            last_name = name;
        }
    }
    return result;
}

}  // namespace tarnvik
