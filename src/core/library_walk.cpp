/*
 * Computes the limits that keep chain walks finite and reads whole node blocks from files open
 * under a number.
 */
#include "core/library_walk.h"

#include <QFile>

#include "base/file_access.h"

namespace tarnvik {

namespace format = library_format;

// A start past the end counts as no library bytes: size 100 with start 300 gives 1 block, payload
// 100.
chain_bounds chain_bounds_of(int64_t file_size, int64_t library_start) {
    const int64_t bytes = std::max<int64_t>(file_size, 0);
    const int64_t library_bytes = std::max<int64_t>(bytes - std::max<int64_t>(library_start, 0), 0);
    return {library_bytes / format::block_size + 1, bytes};
}

chain_bounds chain_bounds_of_file(int16_t file, int64_t library_start) {
    const QFile* device = file_device(file);
    return chain_bounds_of(device ? device->size() : 0, library_start);
}

int64_t open_file_size(int16_t file) {
    const QFile* device = file_device(file);
    return device ? device->size() : 0;
}

// A failed seek skips the read, which would otherwise take bytes from another position.
bool read_node_block(int16_t file, int64_t at, QByteArray& block) {
    return file_seek(file, at) == at &&
           file_read(file, block, format::node_size) == format::node_size;
}

}  // namespace tarnvik
