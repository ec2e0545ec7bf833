#pragma once

#include <QByteArray>
#include <vector>

#include "core/library_format.h"
#include "support/library_writer/library_writer.h"

namespace tarnvik::test {

// The whole node blocks of a written library, in the order of the writer's
// plan (the root first).
inline std::vector<QByteArray> node_blocks(const QByteArray& file, const library_layout& layout) {
    std::vector<QByteArray> blocks;
    for (const written_node& node : layout.nodes)
        blocks.push_back(file.mid(node.offset, library_format::node_size));
    return blocks;
}

inline std::vector<QByteArray> node_blocks(const library_writer& writer) {
    library_layout layout;
    const QByteArray file = writer.build(&layout);
    return node_blocks(file, layout);
}

}  // namespace tarnvik::test
