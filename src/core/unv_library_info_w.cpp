/*
 * Runs the inherited pair loop with two-byte characters; uf_parse and uf_pos stay single-byte.
 */
#include "core/unv_library_info_w.h"

namespace tarnvik {

int32_t unv_library_info_w::uf_parse_scc(const std::optional<QByteArray>& abl_data,
                                         std::vector<s_scc_info>& astr_scc_info) const {
    return parse_scc(abl_data, astr_scc_info, encoding::utf16le);
}

}  // namespace tarnvik
