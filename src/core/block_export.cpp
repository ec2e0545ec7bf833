#include "core/block_export.h"

#include <QFile>

#include "base/byte_view.h"
#include "base/regular_file.h"
#include "core/library_format.h"
#include "core/unv_rawdata_reader.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// `length` bytes at `offset` of the open file; fewer where the file ends.
QByteArray read_at(QFile& file, int64_t offset, int64_t length) {
    if (offset < 0 || !file.seek(offset))
        return {};
    return file.read(length);
}

}  // namespace

block_export read_block_export(const QString& as_filename, int64_t al_offset) {
    block_export result;
    QFile file(as_filename);
    if (al_offset < 0 || !open_regular_file(file))
        return result;
    const QByteArray tag = read_at(file, al_offset, format::tag_size);
    const byte_view head(tag);
    if (head.has_tag(0, format::data_tag)) {
        file.close();
        result.what = block_export::kind::chain;
        unv_rawdata_reader reader;
        const int16_t rc = reader.uf_get_data(as_filename, al_offset, result.bytes);
        result.damage = reader.damage();
        // The read goes on past a block without its tag or with a length it
        // cannot hold: its record, not its result, says that the chain is
        // not the one stored.
        if (rc != 1 || !result.damage.sound()) {
            result.bytes.clear();
            return result;
        }
        result.result = 1;
        return result;
    }
    const bool node = head.has_tag(0, format::node_tag);
    result.what = node ? block_export::kind::node : block_export::kind::block;
    const int64_t length = node ? format::node_size : format::block_size;
    QByteArray bytes = read_at(file, al_offset, length);
    if (bytes.size() != length)
        return result;
    result.bytes = std::move(bytes);
    result.result = 1;
    return result;
}

}  // namespace tarnvik
