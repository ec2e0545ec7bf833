// Feeds arbitrary bytes, written to a file, through every reader of a library
// file: location, the raw reader (header information, directory, lookup and
// chains), the block and chain readers, the read of a listed entry's data
// that the entry actions use, the object list with its entry information, the
// object list by kind, the block cross-reference with the owners of block
// ranges, FileMon's owners of the blocks, the node listing and the
// object-info records.
// Whatever the bytes, each must return without a crash, a hang, a leak or
// undefined behaviour, and without amplification: no chain collects more
// payload than the input has bytes, and no walk yields more node blocks than
// the input has 512-byte blocks (and one). The inputs are too small for a
// memory limit to see a walk that collects fifty times the file, so these
// bounds are checked themselves. Every damage record a reader keeps must be
// consistent with its result: a failure from a broken walk comes with a
// record, a success with none of the kinds that end a walk, and the record
// names a block inside the file.
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "base/file_access.h"
#include "base/text_codec.h"
#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/library_locator.h"
#include "core/library_walk.h"
#include "core/n_pb_pblraw.h"
#include "core/unv_block_reader.h"
#include "core/unv_entity.h"
#include "core/unv_entity_w.h"
#include "core/unv_library.h"
#include "core/unv_library_info.h"
#include "core/unv_library_info_w.h"
#include "core/unv_node.h"
#include "core/unv_rawdata_reader.h"

using namespace tarnvik;

namespace {

// The file every input is written to, one per fuzzing process, removed when
// the process ends normally.
const QString& input_path() {
    static const QString path = [] {
        std::atexit([] { QFile::remove(input_path()); });
        return QDir::tempPath() +
               QStringLiteral("/tarnvik-fuzz-%1.pbl").arg(static_cast<qint64>(::getpid()));
    }();
    return path;
}

// The input's size, which bounds every walk over it.
qint64 input_size = 0;

// Ends the run as a finding when a walk's bound does not hold.
void require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "A walk passed the file's bound: %s\n", what);
    std::abort();
}

// A chain's payload never exceeds the file.
void require_payload(qsizetype bytes, const char* what) {
    require(bytes <= input_size, what);
}

// A walk yields no more node blocks than the file has 512-byte blocks, and
// one more for a start off the grid.
void require_records(std::size_t records, const char* what) {
    require(static_cast<qint64>(records) <= input_size / library_format::block_size + 1, what);
}

// Ends the run as a finding when a damage record does not hold together.
void require_consistent(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "A damage record does not match its reader: %s\n", what);
    std::abort();
}

// A record is none in every part or names its kind, its walk and a block
// inside the file, and has a message exactly when it names damage. A chain
// read from an offset that no block of the file names (`first_link`) notes a
// fault of that first link at the link itself, which may lie outside.
void require_damage(const library_damage& damage, const char* what,
                    std::optional<int64_t> first_link = std::nullopt) {
    require_consistent(damage.sound() == (damage.walk == damage_walk::none), what);
    require_consistent(damage.sound() == damage_message(damage).isEmpty(), what);
    if (damage.sound()) {
        require_consistent(damage.offset == 0, what);
        return;
    }
    const bool inside = damage.offset >= 0 && damage.offset < input_size;
    require_consistent(inside || (first_link && damage.offset == *first_link), what);
}

// Ends the run as a finding when two reads that give the same thing differ.
void require_same(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "Two reads of the file disagree: %s\n", what);
    std::abort();
}

// The kinds that end a walk: a reader that reports success met none of them.
bool ends_a_walk(damage_kind kind) {
    return kind == damage_kind::loop || kind == damage_kind::link_past_end ||
           kind == damage_kind::unreadable_block || kind == damage_kind::bound_reached;
}

// A chain read's result and its record: a failure from the walk (`failed`)
// comes with a record, a success (`sound`) met nothing that ends a walk.
void require_chain(bool failed, bool sound, const library_damage& damage, const char* what) {
    if (failed)
        require_consistent(!damage.sound(), what);
    if (sound)
        require_consistent(!ends_a_walk(damage.kind), what);
}

// Entries of a node block: from offset 32, at least 25 bytes each (the
// smallest record with a one-character name), the last one begun before the
// block's last 4 bytes.
constexpr std::size_t entries_per_node =
    (library_format::node_size - library_format::tag_size - library_format::node_first_entry_at) /
        25 +
    1;

bool write_input(const uint8_t* data, std::size_t size) {
    QFile file(input_path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const auto n = static_cast<qint64>(size);
    return file.write(reinterpret_cast<const char*>(data), n) == n;
}

// The object-info records of a chain's payload, both forms and both kinds.
void parse_object_info(const QByteArray& payload) {
    const unv_library_info ansi;
    const unv_library_info_w unicode;
    for (const unv_library_info* parser : {&ansi, static_cast<const unv_library_info*>(&unicode)}) {
        std::vector<s_object_info> checkouts;
        parser->uf_parse(payload, checkouts);
        std::vector<s_scc_info> versions;
        if (parser->uf_getscctype(payload) == 1)
            parser->uf_parse_scc(payload, versions);
        parser->uf_pos(payload, QChar(u'\0'), 1);
    }
}

// The raw reader: header information on an open file, the directory, the
// header's time and comment, and the lookup and chain of a few names.
void read_raw(const QString& path, const std::vector<s_libentry>& rows) {
    const n_pb_pblraw raw;
    const int16_t file = file_open_read(path);
    if (file >= 1) {
        int64_t start = 0;
        encoding form = encoding::ansi;
        if (raw.of_readhdrinfo(file, start, form) == 1) {
            // The node walker that every reader of the tree shares, counted.
            std::size_t nodes = 0;
            const int64_t root = start + library_format::root_at(form == encoding::utf16le);
            library_damage damage;
            walk_nodes(file, root,
                       [&](int64_t, const QByteArray&) {
                           ++nodes;
                           return false;
                       },
                       {&damage, damage_walk::node_tree, start});
            require_records(nodes, "walk_nodes");
            require_damage(damage, "walk_nodes");
            require_consistent(damage.sound() || damage.walk == damage_walk::node_tree,
                               "walk_nodes walk");
        }
        file_close(file);
    }
    std::vector<s_pb_direntry> directory;
    raw.of_librarydirectory(path, directory);
    require_damage(raw.damage(), "of_librarydirectory damage");
    // The directory holds entries of the node blocks the walk may read.
    require(static_cast<qint64>(directory.size()) <=
                (input_size / 512 + 1) * static_cast<qint64>(entries_per_node),
            "of_librarydirectory");

    encoding form = encoding::ansi;
    std::optional<QDateTime> date;
    QString comment;
    raw.of_libraryinfo(path, form, date, comment);
    require_damage(raw.damage(), "of_libraryinfo damage");

    QByteArray data;
    raw.of_getbinarydata(path, QStringLiteral("no_such_object.srw"), data);
    require_damage(raw.damage(), "of_getbinarydata damage");
    for (std::size_t i = 0; i < rows.size() && i < 4; ++i) {
        const int16_t found = raw.of_getbinarydata(path, rows[i].s_objectname, data);
        require_payload(data.size(), "of_getbinarydata");
        require_damage(raw.damage(), "of_getbinarydata damage");
        // The tree walk before the chain may have passed over a broken branch.
        require_chain(found == -1, false, raw.damage(), "of_getbinarydata result");
        QByteArray chain;
        const int32_t read = raw.of_readrawdata(path, rows[i].ul_offset, chain);
        require_payload(chain.size(), "of_readrawdata");
        // The raw reader takes the offset's 32 bits unsigned, so a first
        // link it cannot follow is noted at that unsigned offset.
        require_damage(raw.damage(), "of_readrawdata damage",
                       int64_t{static_cast<uint32_t>(rows[i].ul_offset)});
        // This reader takes a last block that the file's end cuts short, as
        // far as it goes, and notes it as a block that cannot be read whole.
        const library_damage& met = raw.damage();
        const bool cut_at_end = met.kind == damage_kind::unreadable_block &&
                                met.offset + library_format::block_size > QFileInfo(path).size();
        require_chain(read < 0, read >= 0 && !cut_at_end, met, "of_readrawdata result");
    }
}

// The entries the object list shows, read as View Source, Export, Export and
// Run and Dump Object read them: the row's first block, its 32 bits unsigned
// as the list hands them on, and the size the row states. The data is the
// entry's exactly, or nothing with a record that names why; a first offset
// below 1 reads nothing and meets nothing. A few rows per input: each read
// opens the file and walks a chain the file bounds.
void read_entries(const QString& path, const std::vector<s_libentry>& rows) {
    constexpr std::size_t rows_read = 16;
    const unv_rawdata_reader reader;
    for (std::size_t i = 0; i < rows.size() && i < rows_read; ++i) {
        const int64_t first = static_cast<uint32_t>(rows[i].ul_offset);
        QByteArray data;
        const int16_t read = reader.uf_get_entry_data(path, first, rows[i].l_size, data);
        const library_damage& met = reader.damage();
        require_payload(data.size(), "uf_get_entry_data");
        require_damage(met, "uf_get_entry_data damage", first);
        if (read == 1) {
            require_consistent(met.sound(), "uf_get_entry_data: data read from a damaged chain");
            require_consistent(data.size() == rows[i].l_size,
                               "uf_get_entry_data: data other than the entry's size");
        } else {
            require_consistent(data.isEmpty(), "uf_get_entry_data: data from a failed read");
            require_consistent(read == -1 ? first < 1 && met.sound() : !met.sound(),
                               "uf_get_entry_data result");
        }
    }
}

// The block and chain readers at the places a library names and at its ends.
void read_blocks(const QString& path, const std::vector<s_libentry>& rows, qint64 size) {
    unv_block_reader blocks;
    blocks.uf_set_filename(path);
    const int32_t last = static_cast<int32_t>(size - library_format::block_size);
    for (const int32_t at : {0, 512, 1024, 1536, last, static_cast<int32_t>(size), -1}) {
        blocks.uf_read_block(at);
        if (blocks.uf_read_block_or_tail(at).size() > library_format::block_size)
            std::abort();
    }
    blocks.uf_set_blocksize(1024);
    blocks.uf_read_block(int64_t{0});
    unv_file_block numbered;
    numbered.il_offset = 1;
    blocks.uf_read_block(&numbered);

    const unv_rawdata_reader chains;
    for (std::size_t i = 0; i < rows.size() && i < 8; ++i) {
        QByteArray payload;
        const int16_t read = chains.uf_get_data(path, rows[i].ul_offset, payload);
        require_payload(payload.size(), "uf_get_data");
        require_damage(chains.damage(), "uf_get_data damage", rows[i].ul_offset);
        require_chain(read <= -2, read == 1, chains.damage(), "uf_get_data result");
        QByteArray pbugg;
        chains.uf_get_data_pbugg(path, rows[i].ul_offset, pbugg);
        require_payload(pbugg.size(), "uf_get_data_pbugg");
        require_damage(chains.damage(), "uf_get_data_pbugg damage", rows[i].ul_offset);
    }
    read_entries(path, rows);
}

// A row's first block past the end of the file, which the object list's
// load notes at itself (the node block that names it is not known to the
// load): the damage's offset when it is such a block, else none.
std::optional<int64_t> first_past_end(const library_damage& damage,
                                      const std::vector<s_libentry>& rows) {
    if (damage.kind != damage_kind::block_past_end)
        return std::nullopt;
    for (const s_libentry& row : rows)
        if (static_cast<uint32_t>(row.ul_offset) == damage.offset)
            return damage.offset;
    return std::nullopt;
}

// The library object's analyses, and the owners of block ranges across the
// cross-reference and past its end.
void analyse(const QString& path) {
    unv_library library;
    library.uf_set_filename(path);

    require_damage(library.damage(), "uf_set_filename damage");
    std::vector<s_libentry> rows;
    library.uf_load_library_dump_fast(rows);
    require_damage(library.damage(), "uf_load_library_dump_fast damage",
                   first_past_end(library.damage(), rows));
    // Per row, a block two entries' chains name, inside the file, or none.
    require_consistent(library.entry_damage().size() == rows.size(), "entry_damage rows");
    for (const library_damage& met : library.entry_damage()) {
        require_damage(met, "entry_damage");
        require_consistent(met.sound() || met.kind == damage_kind::shared_block, "entry_damage");
    }
    if (const unv_node* nodes = library.node_parser()) {
        const auto count = static_cast<std::size_t>(nodes->uf_node_count());
        require_records(count, "uf_load_library_dump_fast");
        require(rows.size() <= count * entries_per_node, "uf_load_library_dump_fast rows");
    }

    // Entry information once more on the rows as they came, in both forms.
    if (const int16_t file = file_open_read(path); file >= 1) {
        std::vector<s_libentry> again = rows;
        unv_entity().uf_parse_entry_information(file, again);
        again = rows;
        unv_entity_w().uf_parse_entry_information(file, again);
        file_close(file);
    }

    std::vector<s_libdir_object> objects;
    std::vector<int16_t> mismatched;
    library.uf_populate_objects(objects, mismatched);
    require_damage(library.damage(), "uf_populate_objects damage",
                   first_past_end(library.damage(), rows));
    library.uf_get_pblcomment(path);

    const bool xref_read = library.uf_load_library_xref() == 1;
    std::vector<s_xref_block> blocks;
    std::vector<s_xref_libentry> block_owners;
    if (xref_read) {
        library.uf_get_xref_data(&blocks, &block_owners);
        require_records(blocks.size(), "uf_load_library_xref");
        const auto count = static_cast<int32_t>(blocks.size());
        for (const int32_t from : {1, count / 2, count})
            library.uf_get_xref_info(from, 40);
        library.uf_get_xref_info(1, count + 3);
    }
    // Its walk of the entries' chains notes a first block past the end as
    // the object list's load does.
    require_damage(library.damage(), "uf_load_library_xref damage",
                   first_past_end(library.damage(), rows));

    // FileMon's owners of the blocks: the owners the cross-reference gives
    // them, without its block records, from one scan of the file's blocks.
    std::vector<uint32_t> owners;
    const int16_t owned = library.uf_load_block_owners(owners);
    require_records(owners.size(), "uf_load_block_owners");
    require_damage(library.damage(), "uf_load_block_owners damage",
                   first_past_end(library.damage(), rows));
    require_same(owned == 1 || owners.empty(), "uf_load_block_owners: owners of a failed read");
    require_same(owned != 1 || library.xref_blocks().empty(),
                 "uf_load_block_owners kept block records");
    require_same(xref_read == (owned == 1), "uf_load_block_owners result");
    if (xref_read && owned == 1) {
        const std::vector<s_xref_libentry>& named = library.xref_libentries();
        require_same(named.size() == block_owners.size(), "uf_load_block_owners owners");
        for (std::size_t i = 0; i < named.size() && i < block_owners.size(); ++i)
            require_same(named[i].s_objectname == block_owners[i].s_objectname &&
                             named[i].l_first_block == block_owners[i].l_first_block,
                         "uf_load_block_owners owner");
        require_same(owners.size() == blocks.size(), "uf_load_block_owners blocks");
        for (std::size_t b = 0; b < owners.size() && b < blocks.size(); ++b)
            require_same(owners[b] == static_cast<uint32_t>(blocks[b].i_object_idx),
                         "uf_load_block_owners owner of a block");
    }
    library.uf_load_library_xnod();
    require_records(library.xnod_blocks().size(), "uf_load_library_xnod");
    require_damage(library.damage(), "uf_load_library_xnod damage");

    QByteArray info;
    const int16_t read = library.uf_load_blocks_of_object_info(info);
    require_payload(info.size(), "uf_load_blocks_of_object_info");
    require_damage(library.damage(), "uf_load_blocks_of_object_info damage");
    require_chain(read <= -2, read == 1, library.damage(), "uf_load_blocks_of_object_info result");
    parse_object_info(info);

    read_raw(path, rows);
    read_blocks(path, rows, input_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (!write_input(data, size))
        return 0;
    input_size = static_cast<qint64>(size);
    const QString& path = input_path();
    library_damage located;
    const bool found = locate_library(path, &located).has_value();
    require_damage(located, "locate_library damage");
    // A library found was found sound, but for a file that ends before its
    // root node: damage ends the location, a cut header is told with it.
    const bool header_cut =
        located.kind == damage_kind::unreadable_block && located.walk == damage_walk::location;
    require_consistent(!found || located.sound() || header_cut, "locate_library result");
    require_consistent(located.sound() || located.walk == damage_walk::location,
                       "locate_library walk");
    if (QFile file(path); file.open(QIODevice::ReadOnly))
        locate_library(file);
    analyse(path);
    // The records readers also take the bytes themselves as a payload.
    parse_object_info(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
