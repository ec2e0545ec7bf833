#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/library_damage.h"

namespace tarnvik {

// Collects the payload of a chain of 512-byte data blocks: from each block the
// used length at bytes 8-9 (at most 502) of payload from byte 10, following
// the link at bytes 4-7 until it is below 1. The tag is not checked (a block
// without "DAT*" is read all the same and noted as damage). Each call opens
// the file for itself and closes it before it returns.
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
    int16_t uf_get_data(const QString& as_filename, int64_t al_offset, QByteArray& alb_data) const;
    // An entry's data: the chain that starts at al_offset read as the entry
    // whose directory record states al_size bytes (its comment first, then
    // its data), into alb_data (emptied first). 1 when the chain holds that
    // entry whole: every block before the last full, exactly al_size bytes,
    // and no damage met on the way (a block without "DAT*" or with a bad
    // length too); -2 when it does not, or for the failures of uf_get_data
    // its code; alb_data is then empty and damage() names the block.
    int16_t uf_get_entry_data(const QString& as_filename, int64_t al_offset, int32_t al_size,
                              QByteArray& alb_data) const;
    // A chain whose payload the block that names it states as al_size bytes
    // (the object-info chain, whose length the library header states), read
    // with the checks of an entry's chain and appended to alb_data as
    // uf_get_data appends: 1 only when the chain holds that payload whole and
    // no damage was met on the way; -2 for any damage the walk noted and went
    // on past (a block without "DAT*" or with a bad length too), or for the
    // failures of uf_get_data its code. damage() names the block; what was
    // appended then is no payload to show.
    int16_t uf_get_sized_data(const QString& as_filename, int64_t al_offset, int64_t al_size,
                              QByteArray& alb_data) const;
    // The same operation under a second name.
    int16_t uf_get_data_asc(const QString& as_filename, int64_t al_offset,
                            QByteArray& alb_data) const;
    // The same walk with the same checks, except that a first offset below 1
    // reads nothing and returns 1.
    int16_t uf_get_data_pbugg(const QString& as_pbl, int64_t al_offset, QByteArray& abl_data) const;

    // The first damage the last call met (see core/library_damage.h): none
    // for a chain read whole and sound, and for a first offset below 1. It is
    // noted in the walk and at the origin set below: by default an entry's
    // chain whose first link nobody names, so that a first block that lies
    // outside the file is noted at its own offset.
    const library_damage& damage() const { return damage_; }
    // The block that names the chains read next and the walk they belong to,
    // such as the header for the object-info chain, and the walk a fault of
    // the first link is told in when that block is not one of the walk's own
    // (see damage_note::origin_walk).
    void set_damage_origin(int64_t offset, damage_walk walk,
                           damage_walk origin_walk = damage_walk::none) {
        origin_ = offset;
        walk_ = walk;
        origin_walk_ = origin_walk;
    }

private:
    // uf_get_data, for an entry of that size when one is given.
    int16_t collect(const QString& as_filename, int64_t al_offset, QByteArray& alb_data,
                    std::optional<int64_t> entry_size) const;

    mutable library_damage damage_;
    int64_t origin_ = -1;
    damage_walk walk_ = damage_walk::entry_chain;
    damage_walk origin_walk_ = damage_walk::none;
};

}  // namespace tarnvik
