#include "core/unv_rawdata_reader.h"

#include <unordered_set>

#include "base/byte_view.h"
#include "core/unv_block_reader.h"

namespace tarnvik {

namespace {

constexpr qsizetype block_size = 512;
constexpr qsizetype payload_at = 10;
constexpr qsizetype payload_max = 502;

}  // namespace

int16_t unv_rawdata_reader::uf_get_data(const QString& as_filename, int32_t al_offset,
                                        QByteArray& alb_data) const {
    unv_block_reader lnv_block_reader;
    lnv_block_reader.uf_set_filename(as_filename);
    int16_t li_ret = -1;
    int32_t ll_offset = al_offset;
    std::unordered_set<int32_t> ll_offset_read;
    while (ll_offset >= 1) {
        if (!ll_offset_read.insert(ll_offset).second)
            return -2;
        const QByteArray block = lnv_block_reader.uf_read_block(ll_offset);
        if (block.size() < 4)
            return -3;
        if (block.size() != block_size)
            return -4;
        const byte_view view(block);
        const int32_t next = *view.i32(4);
        // A used length that reads negative belongs to a damaged block and
        // contributes nothing.
        const int16_t used = *view.i16(8);
        alb_data.append(block.constData() + payload_at,
                        std::clamp<qsizetype>(used, 0, payload_max));
        li_ret = 1;
        ll_offset = next;
    }
    return li_ret;
}

int16_t unv_rawdata_reader::uf_get_data_asc(const QString& as_filename, int32_t al_offset,
                                            QByteArray& alb_data) const {
    return uf_get_data(as_filename, al_offset, alb_data);
}

int16_t unv_rawdata_reader::uf_get_data_pbugg(const QString& as_pbl, int32_t al_offset,
                                              QByteArray& abl_data) const {
    if (al_offset < 1)
        return 1;
    return uf_get_data(as_pbl, al_offset, abl_data);
}

}  // namespace tarnvik
