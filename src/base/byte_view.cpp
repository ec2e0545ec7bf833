/*
 * Compares tags and cuts ranges of bytes within checked bounds; a range that starts outside the
 * bytes gives an empty result, not a failure.
 */
#include "base/byte_view.h"

#include <algorithm>

namespace tarnvik {

bool byte_view::has_tag(qsizetype at, std::string_view tag) const {
    const auto n = static_cast<qsizetype>(tag.size());
    return contains(at, n) && std::equal(tag.begin(), tag.end(), bytes_.data() + at);
}

byte_view byte_view::slice(qsizetype at, qsizetype n) const {
    if (at < 0 || at >= size() || n < 1)
        return byte_view();
    return byte_view(bytes_.sliced(at, std::min(n, size() - at)));
}

byte_view byte_view::from(qsizetype at) const {
    if (at < 0 || at >= size())
        return byte_view();
    return byte_view(bytes_.sliced(at));
}

QByteArray mid1(QByteArrayView bytes, int64_t pos, int64_t n) {
    if (pos < 1 || pos > bytes.size() || n < 1)
        return {};
    const int64_t at = pos - 1;
    // With 10 bytes, pos 8 and n 5, at is 7 and the count is cut to 3. Comparing n with what is
    // left avoids an overflow in at + n.
    return bytes.sliced(at, std::min<int64_t>(n, bytes.size() - at)).toByteArray();
}

QByteArray mid1(QByteArrayView bytes, int64_t pos) {
    if (pos < 1 || pos > bytes.size())
        return {};
    return bytes.sliced(pos - 1).toByteArray();
}

}  // namespace tarnvik
