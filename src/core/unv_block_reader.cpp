#include "core/unv_block_reader.h"

#include <QFileInfo>

#include "base/regular_file.h"
#include "core/library_format.h"

namespace tarnvik {

QByteArray unv_block_reader::uf_read_block(int32_t al_offset) {
    return read_block_at(al_offset);
}

bool unv_block_reader::open_file() {
    if (file_.isOpen())
        return true;
    file_.setFileName(is_filename);
    if (is_filename.isEmpty() || !open_regular_file(file_))
        return false;
    il_filelength = QFileInfo(is_filename).size();
    return true;
}

int64_t unv_block_reader::file_length() {
    return open_file() ? il_filelength : 0;
}

QByteArray unv_block_reader::read_block_at(int64_t offset) {
    if (!open_file())
        return {};
    if (offset < 0 || offset > il_filelength)
        return {};
    // A block that cannot lie whole inside the length taken at the open is
    // refused before reading, so a huge block size never becomes a huge buffer.
    if (il_blocksize > static_cast<uint64_t>(il_filelength - offset))
        return {};
    if (!file_.seek(offset))
        return {};
    iblb_current.resize(il_blocksize);
    const int64_t count = file_.read(iblb_current.data(), il_blocksize);
    if (count != static_cast<int64_t>(il_blocksize)) {
        iblb_current.truncate(std::max<int64_t>(count, 0));
        return {};
    }
    return iblb_current;
}

int16_t unv_block_reader::uf_read_block(unv_file_block* anv_file_block) {
    if (!anv_file_block || anv_file_block->il_offset < 0)
        return -1;
    anv_file_block->iblb_data =
        read_block_at(int64_t{anv_file_block->il_offset} * library_format::block_size);
    return anv_file_block->iblb_data.isEmpty() ? -1 : 1;
}

void unv_block_reader::uf_set_filename(const QString& as_filename) {
    if (as_filename == is_filename)
        return;
    file_.close();
    is_filename = as_filename;
}

QString unv_block_reader::uf_get_filename() const {
    return is_filename;
}

void unv_block_reader::uf_set_blocksize(int32_t al_bocksize) {
    il_blocksize = static_cast<uint32_t>(al_bocksize);
}

}  // namespace tarnvik
