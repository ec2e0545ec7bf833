#pragma once

#include "core/unv_node.h"

namespace tarnvik {

// The node parser for Unicode libraries. Its entries differ from the ANSI
// ones only in the version (four UTF-16LE characters, 8 bytes) and the name
// (UTF-16LE, ended by a zero character): first data block at entry offset
// 12, size 16, time 20, comment length 24, name length 26, name 28.
// The form is all it states: uf_parse and uf_parse_xref read the entries in
// the form the parser gives.
class unv_node_w : public unv_node {
protected:
    encoding form() const override { return encoding::utf16le; }
};

}  // namespace tarnvik
