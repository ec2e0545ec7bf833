/*
 * Both parsers hand their output vector and the UTF-16LE form to shared parsing routines,
 * returning the result unchanged.
 */
#include "core/unv_node_w.h"

namespace tarnvik {

int32_t unv_node_w::uf_parse_xref(std::vector<s_xref_libentry>& astr_xref_libentry) const {
    return parse_owners(astr_xref_libentry, encoding::utf16le);
}

int16_t unv_node_w::uf_parse(std::vector<s_libentry>& astr_libentry) const {
    return parse_rows(astr_libentry, encoding::utf16le);
}

}  // namespace tarnvik
