#pragma once

#include "core/unv_node.h"

namespace tarnvik {

// The node parser for Unicode libraries. Its entries differ from the ANSI
// ones only in the version (four UTF-16LE characters, 8 bytes) and the name
// (UTF-16LE, ended by a zero character): first data block at entry offset
// 12, size 16, time 20, comment length 24, name length 26, name 28.
class unv_node_w : public unv_node {
public:
    int32_t uf_parse_xref(std::vector<s_xref_libentry>& astr_xref_libentry) const override;
    int16_t uf_parse(std::vector<s_libentry>& astr_libentry) const override;

protected:
    encoding form() const override { return encoding::utf16le; }
};

}  // namespace tarnvik
