/*
 * Adapts the inherited row parsing to two-byte characters through the character size and the text
 * decoding.
 */
#include "core/unv_entity_w.h"

#include "base/byte_view.h"
#include "base/text_codec.h"

namespace tarnvik {

unv_entity_w::unv_entity_w() {
    il_charsize = 2;
}

unv_entity_w::unv_entity_w(const unv_pbversion& anv_pbversion) : unv_entity(anv_pbversion) {
    il_charsize = 2;
}

QString unv_entity_w::getblobstring(const QByteArray& abl_data, int32_t al_offset,
                                    int32_t al_len) const {
    // Widened before doubling: a length of 2^30 would overflow 32 bits.
    return decode_utf16le(mid1(abl_data, al_offset, static_cast<int64_t>(al_len) * 2));
}

}  // namespace tarnvik
