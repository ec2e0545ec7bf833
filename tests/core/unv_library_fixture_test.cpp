/*
 * Tests the library reader end to end, on real fixture libraries and on small libraries that a
 * writer builds in a temporary directory. The tests open a library with uf_set_filename, which
 * must return 1, then load the view they need: the entry rows, the block cross-reference or the
 * node list. What comes back is compared with knowledge gained without the reader: exported source
 * files, fixed tables, the free-block bitmap or a raw scan for block tags. The helpers in the
 * unnamed namespace compute that independent side, and expect_owners_match_bitmap serves both
 * fixture and written libraries.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "base/byte_order.h"
#include "core/unv_library.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

// The object list and the block cross-reference of the real libraries in the
// shared fixtures, checked against the sources the development environment
// exported from them and against each library's own free-block bitmap.
// Skipped when the fixtures are absent.

namespace {

// Libraries that have a matching "exports/<name>.src" folder, so their entries can be compared
// with exported sources. The other fixtures are checked against literal tables instead.
const char* const unicode_libraries[] = {"webservice_sendmail.pbl", "webservice_echo.pbl",
                                         "pfewnsrv.pbl"};

// Maps a source extension to the object type text the reader must report. An extension that is not
// listed yields an empty string from value(), and the kind comparison then expects an empty type.
const QHash<QString, QString> kind_of_source = {
    {"sra", "Application"}, {"srd", "Datawindow"}, {"srf", "Function"}, {"srm", "Menu"},
    {"srq", "Query"},       {"srp", "Pipeline"},   {"srj", "Project"},  {"srs", "Structure"},
    {"sru", "Userobject"},  {"srw", "Window"},     {"srx", "Proxy"},
};
// Maps a source extension to that of its compiled entry. "srq", "srp" and "srj" are left out:
// value() gives an empty string for them, which matches no real extension, so a compiled entry
// beside such a source fails the partner check.
const QHash<QString, QString> compiled_of_source = {
    {"sra", "apl"}, {"srd", "dwo"}, {"srf", "fun"}, {"srm", "men"},
    {"srs", "str"}, {"sru", "udo"}, {"srw", "win"}, {"srx", "xxy"},
};

// What an export tells about one entry. The same struct holds the values the reader listed, so
// both sides can be compared field by field.
struct exported {
    QString kind;
    QString comment;
};

// The exported sources of one library: entry name with extension, its kind
// and the comment its export header names.
std::map<QString, exported> exported_sources(const QString& folder) {
    // A folder that does not exist lists no files and leaves this map empty, which the caller has
    // to reject before comparing. A file that cannot be opened is left out in the same way.
    std::map<QString, exported> sources;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        const QString extension = name.section('.', -1);
        // The ".pbg" files in an export folder are not library entries, so counting them would
        // break the comparison of sizes with the listed rows.
        if (extension == "pbg")
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString comment;
        // Only the first three lines are searched, so the same marker further down in the source
        // text is not taken for the header. Without a marker the comment stays empty, which the
        // reader must then report too.
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n').mid(0, 3)) {
            const QString prefix = QStringLiteral("$PBExportComments$");
            // Trimming also drops the carriage return of a CRLF line. The byte order mark has to
            // go because startsWith would otherwise miss a marker on the first line.
            const QString text = line.trimmed().remove(QChar(0xFEFF));
            if (text.startsWith(prefix))
                comment = text.mid(prefix.size());
        }
        sources[name] = {kind_of_source.value(extension), comment};
    }
    return sources;
}

// For every block of the file (index k - 1 for block k), whether the
// library's free-block bitmaps mark it in use. The bitmaps form a chain of
// "FRE*" blocks from the one behind the header; from byte 8 each bit, most
// significant first, stands for one block counted from the library's start.
std::vector<bool> bitmap_in_use(const QByteArray& file, int64_t start, bool unicode) {
    const int64_t blocks = file.size() / 512;
    // Indexed by position in the file and not in the library, so for a library behind an
    // executable stub the entries before its start stay false.
    std::vector<bool> in_use(static_cast<std::size_t>(blocks), false);
    // The first bitmap follows the header, which takes one 512-byte block in an ANSI library and
    // two in a Unicode one.
    int64_t at = start + (unicode ? 1024 : 512);
    int64_t base = 0;
    // Bitmap positions already visited. A chain that links back to one of them ends the loop
    // instead of running forever.
    std::set<int64_t> seen;
    while (at > 0 && at + 512 <= file.size() && seen.insert(at).second &&
           file.mid(at, 4) == "FRE*") {
        // A bitmap block has 504 bytes behind its 8-byte head and so covers 4,032 blocks. Bit 5 of
        // the first bitmap is mask 0x04 of the byte at offset 8; with a start of 0 it means file
        // offset 2560, which is index 5 or block 6.
        for (int64_t i = 0; i < (512 - 8) * 8; ++i) {
            const auto byte =
                static_cast<unsigned char>(file.at(static_cast<qsizetype>(at + 8 + i / 8)));
            if ((byte & (0x80 >> (i % 8))) == 0)
                continue;
            const int64_t offset = start + (base + i) * 512;
            // The bitmap can have bits for blocks beyond the end of the file, so the index is
            // checked before writing. A start that is not a multiple of 512 would mark nothing,
            // because library blocks and file blocks would not line up.
            if (offset % 512 == 0 && offset / 512 < blocks)
                in_use[static_cast<std::size_t>(offset / 512)] = true;
        }
        // The next bitmap continues where this one ends: its first bit stands for block 4,032
        // counted from zero at the library's start.
        base += (512 - 8) * 8;
        // The link at byte 4 is used directly as a file position, without adding start. The signed
        // cast turns values with the top bit set negative, so that they end the chain just as zero
        // does.
        at = static_cast<int32_t>(load_le32(file.constData() + at + 4));
    }
    return in_use;
}

// Checks that the blocks with an owner, the continuation blocks of node
// blocks and a Unicode header's second block are exactly the blocks the
// bitmaps mark in use: every other block has no owner.
void expect_owners_match_bitmap(const QString& path) {
    // A failing ASSERT returns from this helper only, so a caller's loop goes on with its next
    // library.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    const auto& blocks = library.xref_blocks();
    // The index i below addresses both vectors, so they must have one element per 512-byte block
    // of the whole file, including what lies outside the library.
    ASSERT_EQ(static_cast<int64_t>(blocks.size()), bytes.size() / 512);
    const auto in_use = bitmap_in_use(bytes, library.lib_offset(), library.uf_isunicode());
    // Block numbers start at 1, hence the 2. For a library at offset 2048, blocks 1 to 4 lie
    // before it, block 5 is the header and 4 + 2 = 6 is the header's second block.
    const int64_t header_second = library.lib_offset() / 512 + 2;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const s_xref_block& b = blocks[i];
        // The trailer of an executable lies behind the library.
        if (b.c_blocktype == "TRL*")
            continue;
        // A node block fills six blocks; untagged blocks after those (free
        // ones) still count on in the sequence but belong to no node.
        const bool continuation = b.c_blocktype.isEmpty() && b.i_seq >= 2 && b.i_seq <= 6;
        const bool second = library.uf_isunicode() && b.l_blockid == header_second;
        // Comparing for equality checks both directions: a block in use must be accounted for, and
        // a free one must not be. Blocks before the library have no bit, so the reader must not
        // give them an owner.
        const bool accounted = b.i_object_idx > 0 || continuation || second;
        ASSERT_EQ(accounted, in_use[i])
            << "block " << b.l_blockid << " " << b.c_blocktype.toStdString() << " owner "
            << b.i_object_idx;
    }
}

}  // namespace

TEST(unv_library_fixtures, the_source_rows_are_the_exported_sources) {
    for (const char* name : unicode_libraries) {
        SCOPED_TRACE(name);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(name));
        const auto exports =
            test::fixture_path(QStringLiteral("exports/") + QString::fromUtf8(name) + ".src");
        // GTEST_SKIP returns from the test body, so the first absent library or export folder ends
        // the loop as well.
        if (!path || !exports)
            GTEST_SKIP() << "the shared fixtures are absent";
        const auto sources = exported_sources(*exports);
        // An empty export folder would make the comparison meaningless, so it counts as a failure
        // and not as a skip.
        ASSERT_FALSE(sources.empty());

        unv_library library;
        ASSERT_EQ(library.uf_set_filename(*path), 1);
        std::vector<s_libentry> rows;
        ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);

        // Source names without their last extension, "w_main.srw" giving "w_main". Rows that are
        // not sources are matched to their source through this part of the name.
        std::set<QString> bases;
        for (const auto& [source, _] : sources)
            bases.insert(source.section('.', 0, -2));
        // Keyed by entry name, because the rows come in the library's order while the exports are
        // sorted by the map.
        std::map<QString, exported> listed;
        for (const s_libentry& row : rows) {
            SCOPED_TRACE(row.s_objectname.toStdString());
            EXPECT_EQ(row.s_filename, *path);
            if (row.s_filetype == "Source") {
                listed[row.s_objectname] = {row.s_objecttype, row.s_comment};
                continue;
            }
            // The compiled or ".prp" entry of one of the sources.
            const QString base = row.s_objectname.section('.', 0, -2);
            const QString extension = row.s_objectname.section('.', -1);
            ASSERT_TRUE(bases.count(base));
            bool partner = extension == "prp";
            // Sources of different kinds may share a base name, so the loop tries them all and one
            // that fits the compiled extension is enough.
            for (const auto& [source, _] : sources) {
                if (source.section('.', 0, -2) == base &&
                    compiled_of_source.value(source.section('.', -1)) == extension)
                    partner = true;
            }
            EXPECT_TRUE(partner);
        }
        // Equal sizes together with the lookup of every source below prove that the two sets of
        // names are the same, with no extra source row in the library.
        ASSERT_EQ(listed.size(), sources.size());
        for (const auto& [source, expected] : sources) {
            SCOPED_TRACE(source.toStdString());
            ASSERT_TRUE(listed.count(source));
            EXPECT_EQ(listed[source].kind, expected.kind);
            EXPECT_EQ(listed[source].comment, expected.comment);
        }
    }
}

TEST(unv_library_fixtures, ansi_library_and_compiled_library_match_their_tables) {
    // One expected entry. The offset is text of eight uppercase hex digits and is compared as a
    // string, so "00001000" stands for 4096 and its leading zeros matter.
    struct row {
        const char* name;
        const char* kind;
        const char* filetype;
        const char* comment;
        int32_t size;
        const char* offset;
    };
    // In walk order, as the libraries store them.
    const std::vector<row> test_app = {
        {"aa.apl", "Application", "PCode", "", 4648, "00011800"},
        {"aa.sra", "Application", "Source", "", 3171, "00001000"},
        {"aa.pra", "Application", "Setup", "", 337, "00001C00"},
        {"m_genapp_frame.srm", "Menu", "Source", "Generated MDI frame menu", 6676, "00002000"},
        {"m_genapp_sheet.srm", "Menu", "Source", "Generated MDI sheet menu", 5634, "00003C00"},
        {"w_genapp_about.srw", "Window", "Source", "Generated About window", 1439, "00005400"},
        {"w_genapp_frame.srw", "Window", "Source", "Generated MDI frame window", 4020, "00005A00"},
        {"w_genapp_sheet.srw", "Window", "Source", "Generated MDI sheet window", 2130, "00001E00"},
        {"w_genapp_toolbars.srw", "Window", "Source", "Generated toolbar configuration window",
         7607, "00007200"},
        {"m_genapp_frame.men", "Menu", "PCode", "", 18022, "00009200"},
        {"m_genapp_sheet.men", "Menu", "PCode", "", 21942, "0000B400"},
        {"w_genapp_about.win", "Window", "PCode", "", 4748, "0000EC00"},
        {"w_genapp_frame.win", "Window", "PCode", "", 5173, "0000FC00"},
        {"w_genapp_sheet.win", "Window", "PCode", "", 6146, "00010800"},
        {"w_genapp_toolbars.win", "Window", "PCode", "", 16212, "0001BC00"},
    };
    // A compiled library: its rows are PCode entries without a source beside them.
    const std::vector<row> pbd = {
        {"soapexception.udo", "Userobject", "PCode", "", 2782, "00001200"},
        {"soapconnection.udo", "Userobject", "PCode", "", 5760, "00001E00"},
    };
    const std::pair<const char*, const std::vector<row>*> libraries[] = {
        {"test_app.pbl", &test_app}, {"pbsoapclient170.pbd", &pbd}};
    for (const auto& [name, table] : libraries) {
        SCOPED_TRACE(name);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(name));
        if (!path)
            GTEST_SKIP() << "the shared fixtures are absent";
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(*path), 1);
        std::vector<s_libentry> rows;
        ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
        // Rows are compared by index, so this has to stop the test before a shorter result is read
        // past its end. It also makes the order of the rows part of the check.
        ASSERT_EQ(rows.size(), table->size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const row& r = (*table)[i];
            SCOPED_TRACE(r.name);
            EXPECT_EQ(rows[i].s_objectname, QString::fromUtf8(r.name));
            EXPECT_EQ(rows[i].s_objecttype, QString::fromUtf8(r.kind));
            EXPECT_EQ(rows[i].s_filetype, QString::fromUtf8(r.filetype));
            EXPECT_EQ(rows[i].s_comment, QString::fromUtf8(r.comment));
            EXPECT_EQ(rows[i].l_size, r.size);
            EXPECT_EQ(rows[i].s_offset, QString::fromUtf8(r.offset));
            EXPECT_EQ(rows[i].i_blocks, 1);
            EXPECT_TRUE(rows[i].dt_node);
        }
    }
}

TEST(unv_library_fixtures, owned_blocks_are_the_blocks_in_use) {
    for (const char* name : {"test_app.pbl", "webservice_sendmail.pbl", "webservice_echo.pbl",
                             "pfewnsrv.pbl", "pbsoapclient170.pbd"}) {
        SCOPED_TRACE(name);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(name));
        if (!path)
            GTEST_SKIP() << "the shared fixtures are absent";
        expect_owners_match_bitmap(*path);
    }
}

TEST(unv_library_fixtures, every_node_block_is_listed_with_names_of_its_entries) {
    for (const char* name : {"test_app.pbl", "webservice_sendmail.pbl", "webservice_echo.pbl",
                             "pfewnsrv.pbl", "pbsoapclient170.pbd"}) {
        SCOPED_TRACE(name);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(name));
        if (!path)
            GTEST_SKIP() << "the shared fixtures are absent";
        QFile file(*path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Found by looking at the tag at every 512-byte step from the start of the file,
        // independently of the tree the reader follows. A node the walk misses shows up as a
        // difference between the two sets.
        std::set<int64_t> node_offsets;
        for (int64_t at = 0; at + 512 <= bytes.size(); at += 512) {
            if (bytes.mid(at, 4) == "NOD*")
                node_offsets.insert(at);
        }
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(*path), 1);
        ASSERT_EQ(library.uf_load_library_xnod(), 1);
        std::vector<s_libentry> rows;
        ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
        // Every entry name, of compiled and source entries alike, since a node's first and last
        // names can belong to either.
        std::set<QString> entries;
        for (const auto& row : rows)
            entries.insert(row.s_objectname);
        std::set<int64_t> listed;
        for (const s_xnod_block& node : library.xnod_blocks()) {
            listed.insert(node.l_nodeoffset);
            EXPECT_TRUE(entries.count(node.s_first_object)) << node.s_first_object.toStdString();
            EXPECT_TRUE(entries.count(node.s_last_object)) << node.s_last_object.toStdString();
            EXPECT_GE(node.i_ent_count, 1);
        }
        EXPECT_EQ(listed, node_offsets);
        // The first node listed has to be the root, the one without a parent.
        EXPECT_EQ(library.xnod_blocks().front().l_offset_parent, 0);
    }
}

TEST(unv_library_fixtures, owned_blocks_are_the_blocks_in_use_in_written_libraries) {
    QTemporaryDir dir;
    // One library layout: shape sets the writer's options after the entries are added and before
    // build() is called.
    struct Case {
        const char* what;
        library_form form;
        std::function<void(library_writer&)> shape;
    };
    const Case cases[] = {
        {"ansi", library_form::ansi, [](library_writer&) {}},
        {"unicode, several nodes and free blocks", library_form::unicode,
         [](library_writer& w) { w.set_entries_per_node(3).set_free_blocks(4); }},
        {"descending chains in an executable", library_form::ansi,
         [](library_writer& w) {
             // The stub size is a multiple of 512, which bitmap_in_use depends on: it marks blocks
             // only if the library begins on a block boundary of the file.
             w.set_descending_chains(true).set_executable(pe_stub(2048)).set_entries_per_node(2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer(c.form);
        // The texts grow from empty to 3,300 characters, so the chains vary in length; the longest
        // needs at least seven 512-byte blocks. Only odd entries get a comment.
        for (int i = 0; i < 12; ++i) {
            writer.add_entry({QStringLiteral("n_obj%1.sru").arg(i),
                              source_data(c.form, QString(300 * i, 'x')),
                              i % 2 ? QStringLiteral("comment %1").arg(i) : QString()});
        }
        c.shape(writer);
        expect_owners_match_bitmap(test::write_file(dir, "w.pbl", writer.build()));
    }
}

TEST(unv_library, names_the_owners_of_a_block_range) {
    QTemporaryDir dir;
    // A: 3 blocks, B: 1 block, C: 2 blocks, in this order behind the root node.
    library_writer writer(library_form::ansi);
    // A data block carries 502 bytes, so 3 * 502 fills exactly three blocks, 100 bytes take one
    // and 2 * 502 take two.
    writer.add_entry({"a.sru", QByteArray(3 * 502, 'a')});
    writer.add_entry({"b.sru", QByteArray(100, 'b')});
    writer.add_entry({"c.sru", QByteArray(2 * 502, 'c')});
    library_layout layout;
    const QString path = test::write_file(dir, "r.pbl", writer.build(&layout));
    unv_library library;
    EXPECT_EQ(library.uf_get_xref_info(1, 1), "");  // no cross-reference yet
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    // Turns the file offset of an entry's first block into its block number, which counts from 1.
    // The layout is filled in by build(), so this works only after that call.
    const auto block = [&](std::size_t entry) {
        return static_cast<int32_t>(layout.entries[entry].blocks.front() / 512 + 1);
    };
    const auto last = static_cast<int32_t>(library.xref_blocks().size());
    const int32_t root = static_cast<int32_t>(layout.root_node / 512 + 1);
    struct Case {
        int32_t first;
        int32_t count;
        QString owners;
    };
    // Neighbouring blocks of one owner give its name once, while each block past the end adds its
    // own text. From root + 1, six blocks are the five continuation blocks, which add nothing, and
    // the first block of a.sru. A range whose first block is outside the file gives an empty text,
    // as does a count below 1.
    const Case cases[] = {
        {block(0), 4, "a.sru; b.sru"},
        {block(0), 1, "a.sru"},
        {block(0), 6, "a.sru; b.sru; c.sru"},
        {1, 2, "HDR*; FRE*"},
        {root, 6, "NOD*"},       // a node block and its continuation
        {root + 1, 6, "a.sru"},  // no separator before the first name
        {last, 3, "c.sru; read over EOF?; read over EOF?"},
        {last + 1, 3, ""},
        {0, 3, ""},
        {-5, 3, ""},
        {block(0), 0, ""},
        {block(0), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + "+" + std::to_string(c.count));
        EXPECT_EQ(library.uf_get_xref_info(c.first, c.count), c.owners);
    }
    // A range far past the end names the end at most 32,767 times.
    const QString far = library.uf_get_xref_info(last, 1 << 30);
    EXPECT_TRUE(far.startsWith("c.sru; read over EOF?"));
    EXPECT_EQ(far.count("read over EOF?"), 32767);
}

}  // namespace tarnvik
