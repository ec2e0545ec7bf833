#pragma once

#include "core/unv_entity.h"

namespace tarnvik {

// The entry information reader for Unicode libraries: comments and
// DataWindow source texts are UTF-16LE, two bytes a character. Block tags and
// compiled headers are single-byte text as in the ANSI form.
class unv_entity_w : public unv_entity {
public:
    unv_entity_w();
    explicit unv_entity_w(const unv_pbversion& anv_pbversion);

    // al_len characters are 2 x al_len bytes, decoded as UTF-16LE.
    QString getblobstring(const QByteArray& abl_data, int32_t al_offset,
                          int32_t al_len) const override;
};

}  // namespace tarnvik
