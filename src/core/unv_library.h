#pragma once

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/s_libdir_object.h"
#include "core/s_libentry.h"
#include "core/s_xnod_block.h"
#include "core/s_xref_block.h"
#include "core/s_xref_libentry.h"

class QIODevice;
namespace tarnvik {

class unv_long;
class unv_node;
class unv_pbtypes;

// One file that may hold a PowerBuilder library (PBL, PBD, PKL, or an
// executable or DLL with a library appended) and what the analyses made of
// it: the object list, the block cross-reference and the node listing.
//
// The object keeps no file open between calls: every operation opens the file
// by name, read only and shared, and closes it before it returns. Each walk
// locates the library again, so it sees the file as it is at that moment.
// Walks over node trees and chains read each block at most once and no more
// blocks than the file has room for (see core/library_walk.h); a damaged
// library gives what can be read, never a hang.
//
// All library objects share one object type table and one value object; the
// first object created makes them, the last one destroyed frees them, under a
// lock: objects may be made and freed on several threads. Each object is used
// by one thread at a time.
class unv_library {
public:
    // Told now and then during a walk over the whole file how many of its
    // bytes the walk has read and how many it reads in all; it answers
    // whether the walk is still wanted, and false, the Cancel, stops the
    // walk. Called on the walk's thread. A load goes through its file in
    // steps, each counted from 0 (a list shows a step's bar anew): each step
    // that ends whole is told last as done, its total of its total, so that
    // its bar reaches its end before the next one starts.
    //
    // One Cancel, asked the same way everywhere: "still wanted?", false to
    // stop. It comes in three forms, for three kinds of loop:
    // - this answer, in the walks over a file, which have a progress to tell
    //   (also unv_node::parse_progress and the entries' read of unv_entity);
    // - a still_wanted() with nothing to tell, in the loops after a walk that
    //   stamp owners on the blocks it read (walk_owner_chains); the
    //   cross-reference asks it of the walk's progress, told as done;
    // - the store's interrupt (runtime/datawindow/dw_interrupt.h), in the
    //   rows' fill and sort, which throw rather than return through the
    //   store's many loops.
    // They meet in a list's load job (udw_library_list), where the one
    // Cancel flag answers the progress and opens the store's interrupt scope.
    using walk_progress = std::function<bool(int64_t done, int64_t total)>;

    unv_library();
    virtual ~unv_library();
    unv_library(const unv_library&) = delete;
    unv_library& operator=(const unv_library&) = delete;

    // --- file, location and form
    QString uf_get_filename() const { return is_filename; }
    // Takes the name (also when it holds no library) and locates the library:
    // 1 when one was found, -1 otherwise.
    int16_t uf_set_filename(const QString& as_filename);
    bool uf_isunicode() const { return ib_unicode; }
    // Finds the library's start and form; a start counts only when "HDR*" is
    // read there. Sets the start and form only when a library is found.
    bool uf_load_lib_info();
    // A new, empty node parser of the current form. Always 1.
    int16_t uf_reset_node();
    // The older location on a file the caller has opened (see
    // base/file_access.h): 1 with the start in a_l_lib_offset when "HDR*"
    // begins the file (the start then unchanged) or a "TRL*" block ends it
    // and 512 bytes can be read at the start it names; -1 otherwise.
    int16_t uf_load_lib_offset_obsolete(int16_t a_i_filenum, int64_t& a_l_lib_offset) const;

    // --- object list by node walk
    // Every entry of the library, node by node in pre-order (a node, its left
    // subtree, its right subtree), completed from each entry's first data
    // block, handed to astr_rows with every row's file name set to the name
    // given to uf_set_filename: the object keeps no copy, so that a list of a
    // million entries is neither held twice nor copied, and entry_damage()
    // holds the damage per row of astr_rows.
    // 1: astr_rows is replaced (empty for a library without entries); -1
    // when the file holds no library or cannot be opened: astr_rows, the
    // object list and the node parser are left as they were. 0 when
    // `progress` stopped the load: astr_rows and the object list are then
    // empty, no damage is noted, and the rows the walk had made are set
    // aside (see take_stopped_rows). It is told before the node walk and
    // after every 64 node blocks, with the bytes of the node blocks read of
    // the file's size (the most the walk may read), and the size of the size
    // at its end; then before the first entry read and before every 256
    // more, with the entries read and their count, and the count of the
    // count at the end.
    //
    // Between the node walk and the entries' read the rows are made of the
    // node blocks, told before the first, every unv_node::rows_per_ask
    // records counted for the rows' room (none made) and every
    // unv_node::rows_per_ask rows made, and sooner where the time of a
    // question has come (see base/ask_pace.h), with the node blocks made
    // into rows and their count, and the count of the count at the end.
    int16_t uf_load_library_dump_fast(std::vector<s_libentry>& astr_rows,
                                      const walk_progress& progress = {});
    // The same walk for the object search, told and stopped by `progress` as
    // uf_load_library_dump_fast is, and its rows handed over as there: only
    // their file names are left empty (the search gives each row its path as
    // it lists it). 1, -1 or 0 as uf_load_library_dump_fast.
    int16_t uf_librarydirectory(std::vector<s_libentry>& astr_directory,
                                const walk_progress& progress = {});
    // Hands the node block at al_offset of the open file and every node block
    // below it to the node parser, in pre-order. A block that cannot be read
    // whole or is not "NOD*" ends its branch; links below 1 are not followed;
    // a block already read in this call is not read again, and the walk ends
    // after as many node blocks as the file has room for side by side. A node
    // whose entry records end before its count (a record without "ENT*", a
    // bad name length) is noted as damage, as the walk's own faults are.
    void uf_load_node(int16_t ai_filenum, int64_t al_offset);

    // --- block cross-reference
    // One record per whole 512-byte block of the file, counted from 1 at file
    // offset 0, with its tag, place in its node, links (as block numbers) and
    // owner; the owners are the tags "HDR*", "FRE*", "NOD*" and "TRL*" in the
    // order they occur, then the library's entries, each stamped along its
    // chain of data blocks. Both arrays are emptied first. 1 when the walk
    // ran, -1 for an empty name, a file that does not open or no library; 0
    // when `progress`, told after every megabyte, stopped it: both arrays are
    // then empty and no damage is noted. Its steps (the blocks' scan with the
    // owners stamped on them, the walk of the node tree, the entries'
    // chains) each end told whole.
    //
    // The walk ends where links end, at the first 4 GiB of the file, or
    // sooner at the limit of records set_xref_block_limit gives; what it kept
    // of the file is xref_extent(). Its records grow with the blocks read:
    // nothing is set aside for what the file's length promises.
    //
    // What the walk meets is noted as the object list's load notes it (see
    // damage()): a node whose entry records do not hold its count, a node
    // the file ends inside, and what the walks of the node tree from the
    // library's root and of the whole chain of every entry it reaches meet,
    // as the entry actions read a chain (see note_entry_chains). The blocks
    // are counted from the file's start: a library appended off the grid of
    // 512-byte blocks (see lib_offset) does not lie on them.
    int16_t uf_load_library_xref(const walk_progress& progress = {});
    // The owners uf_load_library_xref gives the blocks, without its block
    // records: the owners in xref_libentries(), and in `owners` per block
    // (block b at b-1) its owner's index, 0 for none. xref_blocks() is left
    // empty. 1, or -1 as uf_load_library_xref; 0 when `progress` stopped it
    // (`owners` and the owners then empty). FileMon, which reads it, shows no
    // damage: the entries' chains are not walked for theirs, and damage()
    // tells only what the blocks' scan and the node tree from the root meet.
    int16_t uf_load_block_owners(std::vector<uint32_t>& owners, const walk_progress& progress = {});

    // How much of the file the last cross-reference or owners walk kept: the
    // whole blocks the file has, the first `held` of them that the walk
    // kept, and why it kept no more.
    struct xref_extent_info {
        enum class cut {
            none,        // every whole block of the file
            link_reach,  // the blocks past the first 4 GiB, which no link reaches
            limit,       // the blocks past the limit of records
        };
        int64_t file_blocks = 0;
        int64_t held = 0;
        cut why = cut::none;
    };
    const xref_extent_info& xref_extent() const { return xref_extent_; }
    // The most blocks the cross-reference and owners walks keep; the blocks
    // past them are not read. The caller sets it from the memory it can give
    // each block's records; by default as many as links reach.
    void set_xref_block_limit(int64_t blocks) { xref_block_limit_ = std::max<int64_t>(blocks, 0); }
    // Lets go of the cross-reference's records and owners, with their room:
    // after a walk whose records memory could not hold.
    void release_xref();
    // The index of the owner named as_blocktype, appended with al_block as
    // its first block when there is none yet.
    int32_t uf_add_xref_object(const QString& as_blocktype, int32_t al_block);
    // Copies the block records and the owners into the arrays given; a null
    // pointer is skipped. Always 1.
    int16_t uf_get_xref_data(std::vector<s_xref_block>* adw_xref_block,
                             std::vector<s_xref_libentry>* adw_xref_libentry) const;
    // The names of the owners of ai_size blocks from al_block on, in block
    // order and joined by "; ": a name is left out while it equals the name
    // appended last, blocks without owner add nothing, and every block past
    // the last one adds "read over EOF?" (at most 32,767 times). Empty for a
    // first block outside the cross-reference or a count below 1.
    QString uf_get_xref_info(int32_t al_block, int32_t ai_size) const;

    // --- node listing
    // One record per node block, in pre-order from the root; emptied first.
    // 1 when the walk ran, -1 for an empty name, a file that does not open or
    // no library; 0 when `progress`, told before the walk and every 64 node
    // blocks with the bytes of the node blocks read of the file's size (the
    // most the walk may read), stopped it: the records are then empty and no
    // damage is noted.
    int16_t uf_load_library_xnod(const walk_progress& progress = {});
    // Appends the records of the node block at al_offset of the open file and
    // of every node block below it, in pre-order; like uf_load_node, each
    // block is read at most once per call, and what the walk meets is noted
    // as uf_load_node notes it, a node whose entry records end before its
    // count too. False when `progress` stopped it.
    bool uf_read_nodx(int16_t ai_filenum, int64_t al_offset, const walk_progress& progress = {});
    // Copies the node listing into the array given; nothing for a null
    // pointer. Always 1.
    int16_t uf_get_xnod_data(std::vector<s_xnod_block>* adw_xnod_block) const;

    // --- object-info chain
    // Appends the payload of the object-info chain that the library header
    // names, read where the library starts (behind the program in an
    // executable; a PBL's check-out or source-control records):
    //  1  the chain was read to its end, sound, and holds the payload the
    //     header states;
    // -1  the header cannot be read whole, or names no chain (a header cut
    //     short, or one that names no chain but states a length for it, is
    //     damage: damage() names it, see object_info_of_header);
    // -2  the chain is damaged: it comes back to a block it read, passes the
    //     file's bound, or met any damage of an entry's chain on the way (see
    //     unv_rawdata_reader::uf_get_sized_data; damage() names it, and what
    //     was appended is no payload to show);
    // -3  a block of the chain cannot be read whole (likewise).
    int16_t uf_load_blocks_of_object_info(QByteArray& abl_rawdata) const;

    // --- object list by kind, and the header comment
    // The library's objects kind after kind, in the order of the object type
    // table, each row marked with the table row of its kind, from the
    // directory text of each kind (see uf_library_directory). A line that does
    // not hold exactly name, date and comment (a comment with a tab or a line
    // break) is not imported; the kinds where that happens are listed in
    // ai_mismatched_kinds. Both arrays are replaced.
    // 1 when every line was imported; -1 when a kind's lines were not all
    // imported, or the file holds no library (no rows then).
    int16_t uf_populate_objects(std::vector<s_libdir_object>& astr_objects,
                                std::vector<int16_t>& ai_mismatched_kinds) const;
    // The directory text of one kind (its libdirtype, 1 to 10): one line per
    // object of that kind, "name<TAB>modified<TAB>comment<LF>", the name
    // without extension, the time as "yyyy-MM-dd hh:mm:ss" (empty for none).
    // An object is its source entry, or its compiled entry where the library
    // holds no source of that name (a PBD). Empty when the file holds no
    // library or no object of the kind.
    QString uf_library_directory(int16_t ai_libdirtype) const;
    // The comment in the header of the library held in the named file, read
    // in the library's form and ended by its zero character or the field's
    // 256 characters; "" when the file does not open or holds no library.
    QString uf_get_pblcomment(const QString& as_pbl) const;

    // --- damage
    // The first damage that the last operation met (see core/library_damage.h):
    // the object list, the cross-reference, the node listing, the object-info
    // chain and the lists by kind each start a new record; uf_set_filename and
    // uf_load_lib_info note a damaged location, uf_load_node and uf_read_nodx
    // what their walk meets, into the record as it is. None for a sound
    // library, and for a file that holds no library at all.
    const library_damage& damage() const { return damage_; }

    // --- products of the last walks
    // The rows a stopped walk of the object list had made (see
    // uf_load_library_dump_fast), set aside rather than freed in the walk:
    // a million rows take a while to free, which their owner does where it
    // likes, off the threads a user waits on. The object keeps none after.
    std::vector<s_libentry> take_stopped_rows() { return std::exchange(stopped_rows_, {}); }
    // Per row of the rows the object list's walk handed over
    // (uf_load_library_dump_fast or uf_librarydirectory), the block two entries' chains name where
    // the row's chain met one (its data is then not its own alone), else none.
    const std::vector<library_damage>& entry_damage() const { return istr_entry_damage; }
    const std::vector<s_xref_block>& xref_blocks() const { return istr_xref_block; }
    const std::vector<s_xref_libentry>& xref_libentries() const { return istr_xref_libentry; }
    const std::vector<s_xnod_block>& xnod_blocks() const { return istr_xnod_block; }
    const unv_node* node_parser() const { return inv_node.get(); }
    int64_t lib_offset() const { return il_lib_offset; }
    bool file_is_valid() const { return ib_fileisvalid; }

    // The shared part: the number of library objects alive and the object
    // type table they share (null while none is alive).
    static int32_t instance_count() { return si_instance_cnt; }
    static const unv_pbtypes* shared_pbtypes() { return inv_pbtypes.get(); }

private:
    // The node walk and entry information behind the object list, into rows;
    // -1 when the file holds no library or does not open, 0 when `progress`
    // stopped it (no rows then, and no damage noted).
    int16_t walk_objects(std::vector<s_libentry>& astr_rows, const walk_progress& progress = {});
    // The walk of uf_load_library_dump_fast and uf_librarydirectory, its rows
    // handed to astr_rows with their file names empty; the object keeps none.
    // 1, -1 or 0 as uf_load_library_dump_fast.
    int16_t hand_over_objects(std::vector<s_libentry>& astr_rows, const walk_progress& progress);
    // Notes, as the object list's damage, a last block of the file that a
    // cut left short: a partial block behind the library's whole ones that
    // begins as a data or node block, or is too short to tell.
    void note_cut_last_block(int16_t ai_filenum);
    // What a chain walk looks at in each block the cross-reference's scan
    // read (see unv_library_xref.cpp).
    struct scanned_block;
    // Walks the node tree from the library's root as the object list does,
    // checking each node's entry records as it does (on the grid of the
    // library, wherever that lies in the file), and with `scanned` the whole
    // chain of every entry of the node blocks it reaches as the entry
    // actions read an entry's data, all of them walks of one load; notes the
    // first damage met in damage(), and the file cut inside its last block
    // (note_cut_last_block). The blocks the scan read (`scanned`, block b at
    // b-1) are not read again; without `scanned` no chain is walked. An
    // entry that only a node block the tree does not reach names is none of
    // the library's: a block it shares with an entry of the library is no
    // damage. False when `progress`, asked every megabyte of blocks, stopped
    // it.
    bool note_entry_chains(const std::vector<scanned_block>* scanned,
                           const walk_progress& progress);
    // uf_load_node, told of its progress (see uf_load_library_dump_fast):
    // false when `progress` stopped the walk.
    bool load_node_tree(int16_t ai_filenum, int64_t al_offset, const walk_progress& progress);
    // The one walk of a node tree behind every view (walk_nodes from the node
    // block at al_offset of the open file): each node's entry records are
    // checked for its count, at the library's own offsets, and what the walk
    // meets is noted in damage(); visit(offset, block) sees every node block.
    // Told before the first node block and after every 64 of them the bytes
    // of the node blocks read of the file's size (the most it may read).
    // False when `progress` stopped it.
    bool walk_node_tree(int16_t ai_filenum, int64_t al_offset,
                        const std::function<void(int64_t offset, const QByteArray& block)>& visit,
                        const walk_progress& progress);
    // uf_load_lib_info on `file`, open on this object's file, or on the file
    // opened by name when there is none.
    bool load_lib_info(QIODevice* file);
    // The object list of the file on a library object of its own, so that
    // this object's products stay as they are; -1 as walk_objects.
    int16_t separate_object_list(std::vector<s_libentry>& astr_rows) const;
    // The cross-reference's walk over the file's whole blocks, as far as
    // links reach and the limit of records allows: empties both
    // cross-reference arrays and `scanned`, then per block calls
    // visit(block, tag, number, place in its node, owner by tag or 0, the
    // reader of its links as block numbers, still_wanted) and appends to
    // `scanned`, where given, what the chain walks look at in it, and parses
    // the node entries into the owners, after those of the tags. A visit
    // that keeps what it reads asks still_wanted() (the walk's progress, as
    // far as the walk is) wherever its keeping takes a while, and returns
    // false where it said no. -1 as uf_load_library_xref, 0 when `progress`
    // stopped it (then as drop_xref leaves them).
    template <class Visit>
    int16_t scan_xref_blocks(Visit&& visit, std::vector<scanned_block>* scanned,
                             const walk_progress& progress = {});
    // A cross-reference or owners walk given up: release_xref, and no damage
    // told.
    void drop_xref();

    QString is_filename;
    QString is_libname;  // unused; kept with the object's data
    // Per row of the rows the object list's walk handed over last.
    std::vector<library_damage> istr_entry_damage;
    // The rows a stopped walk had made, until take_stopped_rows takes them
    // or the object goes.
    std::vector<s_libentry> stopped_rows_;
    std::unique_ptr<unv_node> inv_node;
    std::vector<s_xref_block> istr_xref_block;
    std::vector<s_xref_libentry> istr_xref_libentry;
    std::vector<s_xnod_block> istr_xnod_block;
    xref_extent_info xref_extent_;
    int64_t xref_block_limit_ = library_format::linked_blocks;
    int64_t il_lib_offset = 0;
    bool ib_unicode = false;
    bool ib_fileisvalid = false;
    mutable library_damage damage_;

    static int32_t si_instance_cnt;
    static std::unique_ptr<unv_pbtypes> inv_pbtypes;
    static std::unique_ptr<unv_long> inv_long;
};

}  // namespace tarnvik
