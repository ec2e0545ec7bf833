#include "core/unv_library_info_w.h"

namespace tarnvik {

int32_t unv_library_info_w::uf_parse_scc(const std::optional<QByteArray>& abl_data,
                                         std::vector<s_scc_info>& astr_scc_info) const {
    if (!abl_data)
        return -1;
    const QByteArray& data = *abl_data;
    int64_t ll_pos = 5;
    while (ll_pos < data.size()) {
        s_scc_info lstr_scc;
        lstr_scc.s_objectname = read_utf16_text(data, ll_pos);
        lstr_scc.s_version = read_utf16_text(data, ll_pos);
        astr_scc_info.push_back(std::move(lstr_scc));
    }
    return 1;
}

}  // namespace tarnvik
