#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text_codec.h"
#include "core/library_damage.h"
#include "core/s_libentry.h"
#include "core/s_pb_direntry.h"

namespace tarnvik {

// Reads a library file directly, by file number or by name: finds where the
// library starts and its form, collects data chains, finds one named entry
// by walking the node tree, lists the whole directory with source and
// compiled entries merged and their source-control versions, and reads the
// header's time and comment. Holds no state between calls; never writes.
//
// The operations that take a file name open and close it within the call;
// those that take a file number (see base/file_access.h) work on the
// caller's open file and position it before every read. Chain and node walks
// end at a block they have already visited and are bounded by the file's size
// (see core/library_walk.h), so a damaged library never makes them run long
// or collect more than the file holds.
class n_pb_pblraw {
public:
    n_pb_pblraw();

    // The number of records read into astr_pb_direntry (emptied first); 0 when
    // the file holds no library, -1 when it cannot be opened. Source-control
    // versions are read only for a library that begins its file.
    int16_t of_librarydirectory(const QString& as_filename,
                                std::vector<s_pb_direntry>& astr_pb_direntry) const;

    // The payload of the chain that starts at al_offset, into abl_data
    // (emptied first): the number of bytes, or -1 when a block cannot be
    // positioned to or read, or the chain is damaged: it comes back to a block
    // already read, or reads more blocks ((file size) / 512 + 1) or more
    // payload (the file's size) than the file holds. abl_data then keeps what
    // came before. The named form accepts a short last block (a file cut
    // inside it) and uses only the bytes read; the handle forms demand whole
    // 512-byte blocks; the bounded form stops after al_maxbytes bytes.
    int32_t of_readrawdata(const QString& as_filename, int32_t al_offset,
                           QByteArray& abl_data) const;
    int32_t of_readrawdata(int16_t ai_filenum, int32_t al_offset, QByteArray& abl_data) const;
    int32_t of_readrawdata(int16_t ai_filenum, int32_t al_offset, QByteArray& abl_data,
                           int32_t al_maxbytes) const;

    // Stores versions from the object-info chain that the header at file
    // offset 0 names into the matching records. 0 when no chain is named, 1
    // when one is (whether or not it held source-control records). A chain
    // that is damaged or does not hold the length the header states gives no
    // version; its damage is noted (see damage()), as is a header cut short
    // or one that names no chain but states a length for it (see
    // object_info_of_header).
    int16_t of_readsccinfo(int16_t ai_filenum, encoding ae_encoding,
                           std::vector<s_pb_direntry>& astr_pb_direntry) const;

    // 1 with the library start and form when the open file holds a library
    // (see locate_library); -1, with both outputs unchanged, when it does not.
    int16_t of_readhdrinfo(int16_t ai_filenum, int64_t& al_liboffset, encoding& ae_encoding) const;

    // Merges every entry of one node block into the records.
    void of_parsenode(int16_t ai_filenum, const QByteArray& abl_node, encoding ae_encoding,
                      std::vector<s_pb_direntry>& astr_pb_direntry) const;
    // The same for every node block of the tree below al_nodeoffset: a node's
    // own entries, then its left subtree, then its right subtree.
    void of_readnode(int16_t ai_filenum, encoding ae_encoding, int32_t al_nodeoffset,
                     std::vector<s_pb_direntry>& astr_pb_direntry) const;

    // At most al_length characters (and at most 512) stored at al_offset; the
    // empty text when nothing can be read there.
    QString of_readstring(int16_t ai_filenum, int32_t al_offset, int32_t al_length,
                          encoding ae_encoding) const;

    // Merges one entry (its whole stored name with extension) into the
    // records: 1, or -1 for a missing or blank name.
    int16_t of_insertorupdateentry(std::vector<s_pb_direntry>& astr_pb_direntry,
                                   const std::optional<QString>& as_objectname,
                                   const std::optional<QDateTime>& adt_datetime, int32_t al_size,
                                   int32_t al_offset, const QString& as_comment) const;

    // 1 with the library's form, header time (none for 0) and header comment;
    // -1 otherwise, leaving adt_date and as_comment unchanged.
    int16_t of_libraryinfo(const QString& as_filename, encoding& ae_encoding,
                           std::optional<QDateTime>& adt_date, QString& as_comment) const;

    // The local date-time of a Unix time; none for 0.
    std::optional<QDateTime> of_unix2localdatetime(uint32_t aul_unixdate) const;

    // Looks up the entry named as_objectname (exact, with its extension):
    //  1  found; abl_data holds the entry's data, its chain's payload after
    //     the comment;
    //  0  the file holds no library, or no entry has that name;
    // -1  the file cannot be opened, or the entry's chain cannot be read whole
    //     (a block that cannot be read, a loop, more blocks or payload than the
    //     library's part of the file holds), does not hold the entry's size
    //     (see walk_chain), met any other damage on the way (a block without
    //     "DAT*" or with a bad length), or the entry states a size no chain of
    //     its own holds (see entry_outgrows_its_chain: noted at its node block).
    // abl_data changes only on 1.
    int16_t of_getbinarydata(const QString& as_filename,
                             const std::optional<QString>& as_objectname,
                             QByteArray& abl_data) const;

    // Whether the library in the named file still holds every listed entry
    // as its list shows it: an entry of the same name (exact, with its
    // extension) with the same first data block, size and time as the
    // listed record (ul_offset, l_size, dt_node). The library is located
    // again and its node tree walked once, up to the last entry found; a
    // node's entries are read as the object list reads them (see
    // core/node_entries.h), also those past the node's count; no data block
    // is read. So an action on listed entries sees that the file
    // was rewritten since it was listed before it reads data at the offsets
    // of the list.
    //  1  every listed entry is there as listed (also for an empty list);
    //  0  the file holds no library, or a listed entry is missing or differs;
    // -1  the file cannot be opened.
    // With `listed_damage`, the first damage of a listed entry's own record
    // found on the way, whatever the result: a size that no chain of its own
    // holds (see entry_outgrows_its_chain: size_without_chain at its node
    // block), a comment that runs past it, which would take the entry's
    // data, or bytes with no first block to hold them; or a name that does
    // not end with one NUL at its stated length (name_not_ended), which is
    // not the entry's whole name.
    int16_t of_entries_as_listed(const QString& as_filename,
                                 const std::vector<s_libentry>& astr_listed,
                                 library_damage* listed_damage = nullptr) const;

    // 1 with the entry's first data block, size and local time when one entry
    // of the node block abl_node has the name; 0 otherwise (outputs unchanged).
    int16_t of_findinnode(int16_t ai_filenum, const QByteArray& abl_node, encoding ae_encoding,
                          const std::optional<QString>& as_objectname, int32_t& al_offset,
                          int32_t& al_size, std::optional<QDateTime>& adt_modified) const;
    // The same for the tree below al_nodeoffset, in walk order; the first
    // match wins and no node block is read after it.
    int16_t of_readnodeandfind(int16_t ai_filenum, encoding ae_encoding, int32_t al_nodeoffset,
                               const std::optional<QString>& as_objectname, int32_t& al_offset,
                               int32_t& al_size, std::optional<QDateTime>& adt_modified) const;

    // The first damage met (see core/library_damage.h) since the last
    // operation that takes a file name, or since clear_damage: the operations
    // on an open file add to the record as it is. A chain read from an offset
    // the caller names alone is noted at that offset when its first link is
    // at fault. None for a sound library.
    const library_damage& damage() const { return damage_; }
    void clear_damage() const { damage_ = {}; }

private:
    // of_readnode with the damage of the walk noted from `origin` on (the
    // block that names the root; below 0 for none).
    void read_tree(int16_t file, encoding form, int64_t root, int64_t origin,
                   std::vector<s_pb_direntry>& records) const;

    mutable library_damage damage_;
    // Pairs of a source extension and its compiled partner's extension.
    std::array<QString, 26> is_knowntypes;
};

}  // namespace tarnvik
