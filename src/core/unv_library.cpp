#include "core/unv_library.h"

#include <QFile>
#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/heap_memory.h"
#include "base/text_codec.h"
#include "core/library_format.h"
#include "core/library_locator.h"
#include "core/library_walk.h"
#include "core/n_pb_pblraw.h"
#include "core/node_entries.h"
#include "core/object_info_header.h"
#include "core/retold_progress.h"
#include "core/unv_block_reader.h"
#include "core/unv_entity.h"
#include "core/unv_entity_w.h"
#include "core/unv_long.h"
#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "core/unv_pbtypes.h"
#include "core/unv_rawdata_reader.h"

namespace tarnvik {

int32_t unv_library::si_instance_cnt = 0;
std::unique_ptr<unv_pbtypes> unv_library::inv_pbtypes;
std::unique_ptr<unv_long> unv_library::inv_long;

namespace {

namespace format = library_format;

// The source and compiled extensions of a directory kind; the compiled one is
// empty for kinds that have no compiled form.
struct directory_kind {
    libdirtype type;
    const char* source;
    const char* compiled;
};
constexpr directory_kind directory_kinds[] = {
    {libdirtype::DirApplication, "sra", "apl"}, {libdirtype::DirDataWindow, "srd", "dwo"},
    {libdirtype::DirFunction, "srf", "fun"},    {libdirtype::DirMenu, "srm", "men"},
    {libdirtype::DirPipeline, "srp", ""},       {libdirtype::DirProject, "srj", ""},
    {libdirtype::DirQuery, "srq", ""},          {libdirtype::DirStructure, "srs", "str"},
    {libdirtype::DirUserObject, "sru", "udo"},  {libdirtype::DirWindow, "srw", "win"},
};

// The directory text of one kind from an object list: one line per object,
// its source entry or, where the library holds no source of that name, its
// compiled entry.
QString directory_text(const std::vector<s_libentry>& rows, libdirtype type) {
    const directory_kind* kind = nullptr;
    for (const auto& k : directory_kinds) {
        if (k.type == type)
            kind = &k;
    }
    if (!kind)
        return QString();
    const QString source = QLatin1String(".") + QLatin1String(kind->source);
    const QString compiled =
        *kind->compiled ? QLatin1String(".") + QLatin1String(kind->compiled) : QString();
    std::unordered_set<QString> sources;
    for (const auto& row : rows) {
        if (row.s_objectname.endsWith(source))
            sources.insert(row.s_objectname.chopped(source.size()));
    }
    QString text;
    for (const auto& row : rows) {
        QString name;
        if (row.s_objectname.endsWith(source))
            name = row.s_objectname.chopped(source.size());
        else if (!compiled.isEmpty() && row.s_objectname.endsWith(compiled) &&
                 !sources.count(row.s_objectname.chopped(compiled.size())))
            name = row.s_objectname.chopped(compiled.size());
        if (name.isEmpty())
            continue;
        text += name + QLatin1Char('\t');
        if (row.dt_node)
            text += row.dt_node->toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        text += QLatin1Char('\t') + row.s_comment + QLatin1Char('\n');
    }
    return text;
}

// A name stored at `pos` of a node block, up to its zero character or the end
// of the block; empty for a position outside the block.
QString node_name(const byte_view& node, int32_t pos, encoding form) {
    return decode_text(node.from(pos).bytes(), form);
}

}  // namespace

namespace {

// Library objects are made and freed on more than one thread (a search reads
// libraries in the background while a library view reloads): the count and the
// shared objects change under this lock. The shared objects are only read
// while any library object is alive.
std::mutex& shared_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

unv_library::unv_library() {
    const std::lock_guard guard(shared_lock());
    if (si_instance_cnt == 0) {
        inv_pbtypes = std::make_unique<unv_pbtypes>();
        inv_long = std::make_unique<unv_long>();
    }
    ++si_instance_cnt;
}

unv_library::~unv_library() {
    const std::lock_guard guard(shared_lock());
    --si_instance_cnt;
    if (si_instance_cnt == 0) {
        inv_pbtypes.reset();
        inv_long.reset();
    }
}

int16_t unv_library::uf_set_filename(const QString& as_filename) {
    is_filename = as_filename;
    damage_ = {};
    return uf_load_lib_info() ? 1 : -1;
}

bool unv_library::uf_load_lib_info() {
    return load_lib_info(nullptr);
}

bool unv_library::load_lib_info(QIODevice* file) {
    ib_fileisvalid = false;
    if (is_filename.isEmpty())
        return false;
    const auto location =
        file ? locate_library(*file, &damage_) : locate_library(is_filename, &damage_);
    if (!location)
        return false;
    il_lib_offset = location->offset;
    ib_unicode = location->unicode;
    ib_fileisvalid = true;
    return true;
}

int16_t unv_library::uf_reset_node() {
    if (ib_unicode)
        inv_node = std::make_unique<unv_node_w>();
    else
        inv_node = std::make_unique<unv_node>();
    return 1;
}

int16_t unv_library::uf_load_lib_offset_obsolete(int16_t a_i_filenum,
                                                 int64_t& a_l_lib_offset) const {
    QByteArray block;
    if (file_seek(a_i_filenum, 0) != 0 ||
        file_read(a_i_filenum, block, format::block_size) < format::block_size)
        return -1;
    if (byte_view(block).has_tag(0, format::header_tag))
        return 1;
    if (file_seek(a_i_filenum, -format::block_size, seek_origin::end) < 0 ||
        file_read(a_i_filenum, block, format::block_size) < format::block_size)
        return -1;
    const byte_view trailer(block);
    if (!trailer.has_tag(0, format::trailer_tag))
        return -1;
    a_l_lib_offset = *trailer.u32(format::trailer_start_at);  // unsigned, as every link
    if (file_seek(a_i_filenum, a_l_lib_offset) != a_l_lib_offset)
        return -1;
    return file_read(a_i_filenum, block, format::block_size) >= format::block_size ? 1 : -1;
}

// --- object list

void unv_library::uf_load_node(int16_t ai_filenum, int64_t al_offset) {
    load_node_tree(ai_filenum, al_offset, {});
}

bool unv_library::load_node_tree(int16_t ai_filenum, int64_t al_offset,
                                 const walk_progress& progress) {
    if (!inv_node)
        uf_reset_node();
    return walk_node_tree(
        ai_filenum, al_offset,
        [&](int64_t, const QByteArray& block) { inv_node->uf_first_block(block); }, progress);
}

bool unv_library::walk_node_tree(
    int16_t ai_filenum, int64_t al_offset,
    const std::function<void(int64_t offset, const QByteArray& block)>& visit,
    const walk_progress& progress) {
    // Told every 64 node blocks: a crafted tree of tens of thousands of them
    // takes seconds, a real one a moment. How many the tree holds is known
    // only at its end; the file's size bounds what the walk reads.
    constexpr int64_t nodes_per_report = 64;
    const int64_t room = open_file_size(ai_filenum);
    if (progress && !progress(0, room))
        return false;
    const encoding form = ib_unicode ? encoding::utf16le : encoding::ansi;
    int64_t nodes = 0;
    bool stopped = false;
    walk_nodes(ai_filenum, al_offset,
               [&](int64_t offset, const QByteArray& block) {
                   // A node's entry records that end before its count are the
                   // damage every view of the library tells, in the same words,
                   // and whether one cut the list is kept beside the first.
                   damage_.note(node_entry_damage(byte_view(block), form, offset));
                   visit(offset, block);
                   if (progress && ++nodes % nodes_per_report == 0)
                       stopped = !progress(nodes * format::node_size, room);
                   return stopped;
               },
               {&damage_, damage_walk::node_tree, il_lib_offset});
    // A whole walk ends its step: what it read is all there was to read.
    if (!stopped && progress)
        stopped = !progress(room, room);
    return !stopped;
}

int16_t unv_library::walk_objects(std::vector<s_libentry>& astr_rows,
                                  const walk_progress& progress) {
    damage_ = {};
    // The library is located in the open file it is then read from: one
    // open of the file, not one for the location and one for the walk.
    const scoped_file file(is_filename);
    QFile* const device = file.is_open() ? file_device(file.number()) : nullptr;
    if (!device) {
        ib_fileisvalid = false;
        return -1;
    }
    if (!load_lib_info(device))
        return -1;
    // A stopped walk leaves nothing: what it read so far is not the file's
    // list, and what it met is no news about the file. The rows it made are
    // set aside for its caller to free (see take_stopped_rows).
    const auto stop = [&] {
        stopped_rows_.swap(astr_rows);
        std::vector<s_libentry>().swap(astr_rows);
        damage_ = {};
        return int16_t{0};
    };
    uf_reset_node();
    if (!load_node_tree(file.number(), il_lib_offset + format::root_at(ib_unicode), progress))
        return stop();
    astr_rows.clear();
    // The rows of a million entries take seconds to be made: the making
    // asks for the Cancel as the walk does, told how many nodes it made.
    if (inv_node->parse_rows_while_still_wanted(astr_rows, progress) != 1)
        return stop();
    bool stopped = false;
    std::function<bool(int64_t, int64_t)> entries_still_wanted;
    if (progress)
        entries_still_wanted = [&](int64_t done, int64_t total) {
            stopped = !progress(done, total);
            return !stopped;
        };
    if (ib_unicode)
        unv_entity_w().uf_parse_entry_information(file.number(), astr_rows, &damage_,
                                                  &istr_entry_damage, entries_still_wanted);
    else
        unv_entity().uf_parse_entry_information(file.number(), astr_rows, &damage_,
                                                &istr_entry_damage, entries_still_wanted);
    if (stopped)
        return stop();
    note_cut_last_block(file.number());
    return 1;
}

void unv_library::note_cut_last_block(int16_t ai_filenum) {
    // A library file holds whole blocks. The walks read only what the rows
    // need, so a file cut inside the last block of a chain they do not read
    // to its end is told here, where it is not told already. Bytes behind
    // the last block that no block's tag begins are no cut: they are left
    // alone, as the cross-reference leaves them.
    if (il_lib_offset != 0)
        return;  // an appended library ends at its trailer, which a cut takes away
    const int64_t size = open_file_size(ai_filenum);
    const int64_t partial = size % format::block_size;
    if (partial == 0)
        return;
    const int64_t at = size - partial;
    QByteArray head;
    if (file_seek(ai_filenum, at) != at)
        return;
    file_read(ai_filenum, head, format::tag_size);
    const byte_view tag(head);
    // A tail too short to show its tag is told as what a library's last
    // block mostly is: the last data block of a chain.
    if (tag.size() < format::tag_size || tag.has_tag(0, format::data_tag))
        damage_.note(damage_kind::unreadable_block, at, damage_walk::entry_chain);
    else if (tag.has_tag(0, format::node_tag))
        damage_.note(damage_kind::unreadable_block, at, damage_walk::node_tree);
}

int16_t unv_library::hand_over_objects(std::vector<s_libentry>& astr_rows,
                                       const walk_progress& progress) {
    std::vector<s_libentry> rows;
    if (const int16_t rc = walk_objects(rows, progress); rc != 1) {
        if (rc == 0) {
            std::vector<library_damage>().swap(istr_entry_damage);
            std::vector<s_libentry>().swap(astr_rows);
        }
        return rc;
    }
    // The rows change hands: the object keeps none of them.
    astr_rows = std::move(rows);
    return 1;
}

int16_t unv_library::uf_load_library_dump_fast(std::vector<s_libentry>& astr_rows,
                                               const walk_progress& progress) {
    const int16_t rc = hand_over_objects(astr_rows, progress);
    if (rc == 1)
        for (auto& row : astr_rows)
            row.s_filename = is_filename;
    return rc;
}

int16_t unv_library::uf_librarydirectory(std::vector<s_libentry>& astr_directory,
                                         const walk_progress& progress) {
    return hand_over_objects(astr_directory, progress);
}

// --- node listing

int16_t unv_library::uf_load_library_xnod(const walk_progress& progress) {
    istr_xnod_block.clear();
    damage_ = {};
    if (is_filename.isEmpty())
        return -1;
    const scoped_file file(is_filename);
    if (!file.is_open())
        return -1;
    if (!uf_load_lib_info())
        return -1;
    uf_reset_node();
    if (!uf_read_nodx(file.number(), il_lib_offset + format::root_at(ib_unicode), progress)) {
        // What a stopped walk read is not the file's listing.
        std::vector<s_xnod_block>().swap(istr_xnod_block);
        damage_ = {};
        return 0;
    }
    return 1;
}

bool unv_library::uf_read_nodx(int16_t ai_filenum, int64_t al_offset,
                               const walk_progress& progress) {
    const encoding form = ib_unicode ? encoding::utf16le : encoding::ansi;
    const int64_t size = open_file_size(ai_filenum);
    const auto link = [&](const byte_view& node, qsizetype at) {
        return format::listed_link(*node.u32(at), size);
    };
    // The records grow with the node blocks read, and ask as they move into
    // more room, told as the walk told last.
    retold_progress walked(progress);
    bool stopped = false;
    const bool whole = walk_node_tree(
        ai_filenum, al_offset,
        [&](int64_t offset, const QByteArray& block) {
            stopped = stopped || !room_for_one_more_while_still_wanted(
                                     istr_xnod_block, [&] { return walked.again(); });
            if (stopped)
                return;
            const byte_view node(block);
            s_xnod_block record;
            record.l_nodeoffset = offset;
            record.c_blocktype = decode_ansi(node.slice(0, format::tag_size).bytes());
            record.i_space_left = *node.i16(format::node_space_left_at);
            record.i_ent_count = *node.i16(format::node_entry_count_at);
            record.i_pos_last_object = *node.i16(format::node_last_name_at);
            record.i_pos_first_object = *node.i16(format::node_first_name_at);
            record.l_offset_left = link(node, format::node_left_at);
            record.l_offset_parent = link(node, format::node_parent_at);
            record.l_offset_right = link(node, format::node_right_at);
            record.s_last_object = node_name(node, record.i_pos_last_object, form);
            record.s_first_object = node_name(node, record.i_pos_first_object, form);
            istr_xnod_block.push_back(std::move(record));
        },
        std::ref(walked));
    return whole && !stopped;
}

int16_t unv_library::uf_get_xnod_data(std::vector<s_xnod_block>* adw_xnod_block) const {
    if (adw_xnod_block)
        *adw_xnod_block = istr_xnod_block;
    return 1;
}

// --- object-info chain

int16_t unv_library::uf_load_blocks_of_object_info(QByteArray& abl_rawdata) const {
    damage_ = {};
    unv_block_reader lnv_reader;
    lnv_reader.uf_set_filename(is_filename);
    lnv_reader.uf_set_blocksize(static_cast<int32_t>(format::header_of(ib_unicode).size));
    // The header where the library starts (behind the program in an
    // executable), as far as the file holds it: a cut one is damage.
    const QByteArray header = lnv_reader.uf_read_block_or_tail(il_lib_offset);
    // No bytes at all: the file went or cannot be read, which is no fault
    // of the library's.
    if (header.isEmpty())
        return -1;
    // A header without its tag, cut short, or one that states a length for
    // no chain, is damage (see object_info_of_header).
    const std::optional<object_info_named> chain =
        object_info_of_header(byte_view(header), il_lib_offset, ib_unicode, damage_);
    if (!chain)
        return -1;
    // The header states the chain's payload as an entry states its own: the
    // chain is read with the same checks, so that a block that links on not
    // full or a payload other than the stated one is damage as it is there.
    // A first block the file does not hold is the header's link at fault.
    unv_rawdata_reader lnv_rawdata;
    lnv_rawdata.set_damage_origin(il_lib_offset, damage_walk::object_info,
                                  damage_walk::object_info_link);
    const int16_t result =
        lnv_rawdata.uf_get_sized_data(is_filename, chain->first_block, chain->length, abl_rawdata);
    damage_.note(lnv_rawdata.damage());
    return result;
}

// --- object list by kind

int16_t unv_library::separate_object_list(std::vector<s_libentry>& astr_rows) const {
    damage_ = {};
    unv_library lnv_library;
    const int16_t result = lnv_library.uf_set_filename(is_filename) == 1
                               ? lnv_library.uf_librarydirectory(astr_rows)
                               : int16_t{-1};
    damage_.note(lnv_library.damage());
    return result;
}

QString unv_library::uf_library_directory(int16_t ai_libdirtype) const {
    std::vector<s_libentry> rows;
    if (separate_object_list(rows) != 1)
        return QString();
    return directory_text(rows, static_cast<libdirtype>(ai_libdirtype));
}

int16_t unv_library::uf_populate_objects(std::vector<s_libdir_object>& astr_objects,
                                         std::vector<int16_t>& ai_mismatched_kinds) const {
    astr_objects.clear();
    ai_mismatched_kinds.clear();
    std::vector<s_libentry> rows;
    if (separate_object_list(rows) != 1)
        return -1;
    const int16_t li_j = inv_pbtypes->uf_type_cnt();
    for (int16_t li_i = 1; li_i <= li_j; ++li_i) {
        const auto type = inv_pbtypes->uf_get_libdirtype(li_i);
        if (!type)
            continue;
        const QString ls_entries = directory_text(rows, *type);
        const auto ll_count = ls_entries.count(QLatin1Char('\n'));
        if (ll_count == 0)
            continue;
        // Lines 1 to the count, each with exactly its three fields; a comment
        // that holds a tab or a line break spoils its line.
        qsizetype ll_inserted = 0;
        const QStringList lines = ls_entries.split(QLatin1Char('\n'));
        for (qsizetype line = 0; line < ll_count; ++line) {
            const QStringList fields = lines[line].split(QLatin1Char('\t'));
            if (fields.size() != 3)
                continue;
            astr_objects.push_back({li_i, fields[0], fields[1], fields[2]});
            ++ll_inserted;
        }
        if (ll_inserted != ll_count)
            ai_mismatched_kinds.push_back(li_i);
    }
    return ai_mismatched_kinds.empty() ? 1 : -1;
}

// --- header comment

QString unv_library::uf_get_pblcomment(const QString& as_pbl) const {
    encoding form = encoding::ansi;
    std::optional<QDateTime> date;
    QString comment;
    if (n_pb_pblraw().of_libraryinfo(as_pbl, form, date, comment) != 1)
        return QString();
    return comment;
}

}  // namespace tarnvik
