#include "core/unv_block_reader.h"

#include <QFileInfo>
#include <cerrno>

#include "base/regular_file.h"
#include "core/library_format.h"

namespace tarnvik {

QByteArray unv_block_reader::uf_read_block(int64_t al_offset) {
    return read_block_at(al_offset);
}

QByteArray unv_block_reader::uf_read_block_or_tail(int64_t al_offset) {
    // The open file reads ahead: blocks near the last one read would come from
    // that buffer, blocks farther away from the file, so a dump of a library
    // saved meanwhile would mix old and new bytes. An open per block shown
    // costs a few system calls, nothing a user scrolling would notice.
    file_.close();
    return read_block_at(al_offset, true);
}

bool unv_block_reader::open_file() {
    if (file_.isOpen())
        return true;
    file_.setFileName(is_filename);
    errno = 0;
    if (is_filename.isEmpty() || !open_regular_file(file_)) {
        // The check or the open that refused the name left the system's reason.
        const int error = errno;
        system_error_ = error != 0 ? qt_error_string(error) : QString();
        return false;
    }
    il_filelength = QFileInfo(is_filename).size();
    return true;
}

int64_t unv_block_reader::file_length() {
    return open_file() ? il_filelength : 0;
}

QByteArray unv_block_reader::read_block_at(int64_t offset, bool tail_allowed) {
    failure_ = read_failure::none;
    system_error_.clear();
    const auto fail = [this](read_failure why) {
        failure_ = why;
        return QByteArray();
    };
    if (!open_file())
        return fail(read_failure::not_opened);
    if (offset < 0 || offset > il_filelength)
        return fail(read_failure::outside_file);
    // A block that cannot lie whole inside the length taken at the open is
    // refused before reading, so a huge block size never becomes a huge buffer;
    // where a tail is wanted, the bytes up to the end are read instead.
    uint64_t wanted = il_blocksize;
    const auto left = static_cast<uint64_t>(il_filelength - offset);
    if (wanted > left) {
        if (!tail_allowed || left == 0)
            return fail(read_failure::outside_file);
        wanted = left;
    }
    if (!file_.seek(offset)) {
        system_error_ = file_.errorString();
        return fail(read_failure::system_error);
    }
    iblb_current.resize(static_cast<qsizetype>(wanted));
    const int64_t count = file_.read(iblb_current.data(), static_cast<qint64>(wanted));
    if (count != static_cast<int64_t>(wanted)) {
        iblb_current.truncate(std::max<int64_t>(count, 0));
        if (count >= 0)
            return fail(read_failure::short_read);
        system_error_ = file_.errorString();
        return fail(read_failure::system_error);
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
