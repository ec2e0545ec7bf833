#include "core/unv_rawdata_reader.h"

#include "core/library_format.h"
#include "core/library_walk.h"
#include "core/unv_block_reader.h"

namespace tarnvik {

int16_t unv_rawdata_reader::uf_get_data(const QString& as_filename, int64_t al_offset,
                                        QByteArray& alb_data) const {
    return collect(as_filename, al_offset, alb_data, std::nullopt);
}

int16_t unv_rawdata_reader::uf_get_entry_data(const QString& as_filename, int64_t al_offset,
                                              int32_t al_size, QByteArray& alb_data) const {
    alb_data.clear();
    const int16_t result = uf_get_sized_data(as_filename, al_offset, al_size, alb_data);
    if (result != 1)
        alb_data.clear();
    return result;
}

int16_t unv_rawdata_reader::uf_get_sized_data(const QString& as_filename, int64_t al_offset,
                                              int64_t al_size, QByteArray& alb_data) const {
    const int16_t result = collect(as_filename, al_offset, alb_data, al_size);
    // Whatever the walk took past, the payload of a damaged chain is not the
    // one its size was stated for.
    return result == 1 && !damage_.sound() ? int16_t{-2} : result;
}

int16_t unv_rawdata_reader::collect(const QString& as_filename, int64_t al_offset,
                                    QByteArray& alb_data, std::optional<int64_t> entry_size) const {
    damage_ = {};
    if (al_offset < 1)
        return -1;
    unv_block_reader lnv_block_reader;
    lnv_block_reader.uf_set_filename(as_filename);
    int16_t li_failure = -3;
    const auto read = [&](int64_t at, QByteArray& block) {
        // Let go of the last block first, so that the reader refills its own
        // buffer in place.
        block.clear();
        block = lnv_block_reader.uf_read_block(at);
        if (block.size() < 4) {
            li_failure = -3;
            return false;
        }
        if (block.size() != library_format::block_size) {
            li_failure = -4;
            return false;
        }
        return true;
    };
    // Each block's used length, clipped to the block (one that reads negative
    // belongs to a damaged block and contributes nothing).
    const auto take = [&](QByteArrayView payload, int64_t) {
        alb_data.append(payload);
        return true;
    };
    const damage_note note{&damage_, walk_, origin_, origin_walk_};
    switch (walk_chain(al_offset, chain_bounds_of(lnv_block_reader.file_length()), read, take, note,
                       entry_size)) {
        case chain_end::complete:
            return 1;
        case chain_end::damaged:
            return -2;
        case chain_end::unreadable:
            break;
    }
    return li_failure;
}

int16_t unv_rawdata_reader::uf_get_data_asc(const QString& as_filename, int64_t al_offset,
                                            QByteArray& alb_data) const {
    return uf_get_data(as_filename, al_offset, alb_data);
}

int16_t unv_rawdata_reader::uf_get_data_pbugg(const QString& as_pbl, int64_t al_offset,
                                              QByteArray& abl_data) const {
    damage_ = {};
    if (al_offset < 1)
        return 1;
    return uf_get_data(as_pbl, al_offset, abl_data);
}

}  // namespace tarnvik
