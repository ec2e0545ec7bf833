#pragma once

#include "core/unv_library_info.h"

namespace tarnvik {

// The object-info parser of a Unicode library: its source-control texts are
// UTF-16LE with a two-byte zero after each.
class unv_library_info_w : public unv_library_info {
public:
    int32_t uf_parse_scc(const std::optional<QByteArray>& abl_data,
                         std::vector<s_scc_info>& astr_scc_info) const override;
};

}  // namespace tarnvik
