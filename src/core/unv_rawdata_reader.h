#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tarnvik {

// Collects the payload of a chain of 512-byte data blocks: from each block the
// used length at bytes 8-9 (at most 502) of payload from byte 10, following
// the link at bytes 4-7 until it is below 1. The tag is not checked. Each
// call opens the file for itself and closes it before it returns.
class unv_rawdata_reader {
public:
    // Appends the payload of the chain that starts at al_offset to alb_data:
    //  1  the chain ended normally, after at least one block;
    // -1  al_offset was below 1; nothing was read;
    // -2  the chain is damaged: it came back to a block it had read (a loop),
    //     or it would read more blocks than the file holds ((file size) / 512
    //     + 1) or more payload than the file's size;
    // -3  a block could not be read (past the end of the file, or no file);
    // -4  a block was not 512 bytes long.
    // On a failure alb_data keeps the payload of the blocks before it.
    int16_t uf_get_data(const QString& as_filename, int32_t al_offset, QByteArray& alb_data) const;
    // The same operation under a second name.
    int16_t uf_get_data_asc(const QString& as_filename, int32_t al_offset,
                            QByteArray& alb_data) const;
    // The same walk with the same checks, except that a first offset below 1
    // reads nothing and returns 1.
    int16_t uf_get_data_pbugg(const QString& as_pbl, int32_t al_offset, QByteArray& abl_data) const;
};

}  // namespace tarnvik
