// Entries whose chains or node blocks lie past 2 GiB, in sparse files from the
// library writer: their links and offsets have the top bit set and must be
// read as unsigned offsets.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/text_codec.h"
#include "core/block_owner_index.h"
#include "core/library_locator.h"
#include "core/n_pb_pblraw.h"
#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "core/unv_node.h"
#include "core/unv_rawdata_reader.h"
#include "core/xref_owner_chains.h"
#include "damage_records.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/sparse_files.h"

namespace tarnvik {

namespace {

constexpr int64_t two_gib = int64_t{1} << 31;

// A data pattern that shows a block out of place: byte i is i * 7 mod 251.
QByteArray pattern(qsizetype n) {
    QByteArray bytes(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

}  // namespace

TEST(far_entries, a_chain_past_2_gib_reads_whole_and_lists_with_its_offset) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const int64_t k : {int64_t{0}, int64_t{3}}) {
            SCOPED_TRACE((form == library_form::ansi ? "ansi, k=" : "unicode, k=") +
                         std::to_string(k));
            const int64_t first = two_gib + 512 * k;
            // Three blocks of chain: 1,300 bytes of data behind a comment.
            const QByteArray data = pattern(1300);
            library_writer writer(form);
            writer.add_entry({QStringLiteral("w_far.srw"), data, QStringLiteral("far away")});
            writer.set_chains_at(first);
            const QString path = dir.filePath(QStringLiteral("far.pbl"));
            library_layout layout;
            ASSERT_TRUE(writer.write_file(path, &layout));
            ASSERT_LT(test::allocated_bytes(path), int64_t{64} << 20) << "the hole was written";
            ASSERT_EQ(layout.entries.at(0).blocks.front(), first);
            ASSERT_EQ(layout.entries.at(0).blocks.size(), 3U);

            const QByteArray comment = form == library_form::ansi
                                           ? encode_ansi(QStringLiteral("far away"))
                                           : encode_utf16le(QStringLiteral("far away"));
            const unv_rawdata_reader reader;
            QByteArray payload;
            EXPECT_EQ(reader.uf_get_data(path, first, payload), 1);
            EXPECT_EQ(payload, comment + data);
            EXPECT_EQ(reader.damage(), library_damage{});

            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> rows;
            ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
            const auto far = std::find_if(rows.begin(), rows.end(), [](const s_libentry& row) {
                return row.s_objectname == QStringLiteral("w_far.srw");
            });
            ASSERT_NE(far, rows.end());
            EXPECT_EQ(static_cast<uint32_t>(far->ul_offset), static_cast<uint32_t>(first));
            EXPECT_EQ(far->s_offset, QString::number(first, 16).toUpper());
            EXPECT_EQ(far->l_size, comment.size() + data.size());
            EXPECT_EQ(far->s_comment.toStdString(), "far away");

            // The raw reader finds the entry by name and reads its data.
            const n_pb_pblraw raw;
            QByteArray object;
            EXPECT_EQ(raw.of_getbinarydata(path, QStringLiteral("w_far.srw"), object), 1);
            EXPECT_EQ(object, data);
            QFile::remove(path);
        }
    }
}

TEST(far_entries, cross_reference_links_past_2_gib_name_their_blocks) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    // The chain's links and the root's right link have the top bit set: in a
    // file that large they are offsets in it and name the blocks there.
    library_writer writer;
    writer.add_entry({QStringLiteral("w_far.srw"), pattern(1300)});
    writer.set_chains_at(two_gib);
    writer.set_node_link(0, node_link::right, static_cast<int32_t>(0x80000200u));
    const QString path = dir.filePath(QStringLiteral("far.pbl"));
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));
    const auto& chain = layout.entries.at(0).blocks;
    ASSERT_EQ(chain.size(), 3U);
    ASSERT_EQ(chain.front(), two_gib);

    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    ASSERT_EQ(library.uf_load_library_xref(), 1);
    const auto& blocks = library.xref_blocks();
    const auto root = static_cast<std::size_t>(layout.root_node / 512);
    ASSERT_LT(root, blocks.size());
    EXPECT_EQ(blocks[root].l_next_block2, 4'194'306);  // 0x80000200 / 512 + 1
    // 2 GiB is block 4,194,305; each block of the chain links to the next.
    const std::vector<int32_t> numbers = {4'194'305, 4'194'306, 4'194'307};
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(int64_t(chain[k]) / 512 + 1, numbers[k]);
        const auto& block = blocks.at(static_cast<std::size_t>(numbers[k] - 1));
        EXPECT_EQ(block.c_blocktype, QStringLiteral("DAT*"));
        EXPECT_EQ(block.l_next_block, k + 1 < numbers.size() ? numbers[k + 1] : 0);
    }
    QFile::remove(path);
}

namespace {

// The owner of every block of the file at `path`, as the cross-reference and
// FileMon stamp them: each owner's chain from its first block on, the links
// read from the file's data blocks. Reads only the blocks the chains reach.
std::vector<uint32_t> stamped_owners(const QString& path,
                                     const std::vector<s_xref_libentry>& owners) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const int64_t blocks = file.size() / 512;
    std::vector<uint32_t> stamped(static_cast<std::size_t>(blocks), 0);
    walk_owner_chains(
        static_cast<int64_t>(owners.size()), blocks,
        [&](int64_t j) -> int64_t { return owners[static_cast<std::size_t>(j - 1)].l_first_block; },
        [&](int64_t b) -> int64_t {
            file.seek((b - 1) * 512);
            const QByteArray block = file.read(512);
            const byte_view view(block);
            if (!view.has_tag(0, "DAT*"))
                return 0;
            const uint32_t next = view.u32(4).value_or(0);
            return next == 0 ? 0 : next / 512 + 1;
        },
        [&](int64_t b, int32_t j) { stamped[static_cast<std::size_t>(b - 1)] = uint32_t(j); },
        [] { return true; });
    return stamped;
}

}  // namespace

TEST(far_entries, node_blocks_and_data_past_2_gib_keep_their_objects_and_owners) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    struct Case {
        const char* what;
        int64_t far;
        bool node_far;    // else the data chains lie far
        const char* hex;  // the first chain's offset in the object list, if far
    };
    const Case cases[] = {
        {"a node block at 2.5 GiB", int64_t{0xA0000000}, true, nullptr},
        {"a node block at 3.5 GiB", int64_t{0xE0000000}, true, nullptr},
        {"data at 2.5 GiB", int64_t{0xA0000000}, false, "A0000000"},
        {"data at 3.5 GiB", int64_t{0xE0000000}, false, "E0000000"},
    };
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (form == library_form::ansi ? ", ansi" : ", unicode"));
            // Twelve entries, three to a node: the root, its left child with
            // a child of its own, and its right child. Node 1, the left child,
            // is the one laid far: the walk must go on below it too.
            library_writer writer(form);
            for (int i = 0; i < 12; ++i)
                writer.add_entry({QStringLiteral("w_%1.srw").arg(i, 2, 10, QLatin1Char('0')),
                                  pattern(600 + 10 * i)});
            writer.set_entries_per_node(3);
            if (c.node_far)
                writer.set_node_at(1, c.far);
            else
                writer.set_chains_at(c.far);
            const QString path = dir.filePath(QStringLiteral("far.pbl"));
            library_layout layout;
            ASSERT_TRUE(writer.write_file(path, &layout));
            ASSERT_LT(test::allocated_bytes(path), int64_t{64} << 20) << "the hole was written";
            ASSERT_EQ(layout.nodes.size(), 4U);
            ASSERT_EQ(layout.nodes[1].left, layout.nodes[2].offset);
            ASSERT_EQ(c.node_far ? layout.nodes[1].offset : layout.entries[0].blocks.front(),
                      c.far);

            // The object list: every entry, with its offset.
            unv_library library;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            std::vector<s_libentry> rows;
            ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
            EXPECT_EQ(library.damage(), library_damage{});
            ASSERT_EQ(rows.size(), 12U);
            for (const auto& row : rows) {
                SCOPED_TRACE(row.s_objectname.toStdString());
                const int i = row.s_objectname.mid(2, 2).toInt();
                const int64_t first = layout.entries.at(std::size_t(i)).blocks.front();
                EXPECT_EQ(static_cast<uint32_t>(row.ul_offset), first);
                EXPECT_EQ(row.s_offset,
                          QString::number(first, 16).toUpper().rightJustified(8, u'0'));
                EXPECT_EQ(row.i_blocks, 1);
                if (i == 0 && c.hex) {
                    EXPECT_EQ(row.s_offset.toStdString(), c.hex);
                }
            }

            // The cross-reference's owners, from the node blocks the walk
            // collected: each entry's first block is offset / 512 + 1.
            std::vector<s_xref_libentry> owners;
            library.node_parser()->uf_parse_xref(owners);
            ASSERT_EQ(owners.size(), 12U);
            for (const auto& owner : owners) {
                SCOPED_TRACE(owner.s_objectname.toStdString());
                const int i = owner.s_objectname.mid(2, 2).toInt();
                const auto& entry = layout.entries.at(std::size_t(i));
                EXPECT_EQ(owner.l_first_block, entry.blocks.front() / 512 + 1);
            }

            // The node list: all four nodes, the far one at its offset and
            // named there by its parent.
            ASSERT_EQ(library.uf_load_library_xnod(), 1);
            EXPECT_EQ(library.damage(), library_damage{});
            std::map<int64_t, s_xnod_block> nodes;
            for (const auto& node : library.xnod_blocks())
                nodes[node.l_nodeoffset] = node;
            ASSERT_EQ(nodes.size(), 4U);
            for (const auto& written : layout.nodes) {
                SCOPED_TRACE(written.offset);
                ASSERT_EQ(nodes.count(written.offset), 1U);
                const s_xnod_block& node = nodes[written.offset];
                EXPECT_EQ(node.l_offset_left, written.left);
                EXPECT_EQ(node.l_offset_parent, written.parent);
                EXPECT_EQ(node.l_offset_right, written.right);
            }

            // FileMon's owners of a byte range: an access to an entry's whole
            // chain names that entry alone. w_04 lies in node 1, w_00 in its
            // child, w_11 in the root's right child. The stamping does not
            // depend on the form: once is enough.
            if (form == library_form::ansi) {
                const block_owner_index index(owners, stamped_owners(path, owners));
                for (const int i : {0, 4, 11}) {
                    SCOPED_TRACE(i);
                    const auto& blocks = layout.entries.at(std::size_t(i)).blocks;
                    const QString named =
                        index.owners(blocks.front() / 512 + 1, static_cast<int64_t>(blocks.size()));
                    EXPECT_EQ(
                        named.toStdString(),
                        QStringLiteral("w_%1.srw").arg(i, 2, 10, QLatin1Char('0')).toStdString());
                }
            }
            EXPECT_TRUE(QFile::remove(path));
        }
    }
}

TEST(far_entries, the_direct_reader_the_object_info_and_a_signature_reach_past_2_gib) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const QString path = dir.filePath(QStringLiteral("far.pbl"));
    const int64_t first = int64_t{0xA0000000};
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        // The entry's chain at 2.5 GiB, the object-info chain right behind it.
        const QByteArray data = pattern(700);
        const QByteArray info = scc_records(form, {{QStringLiteral("w_far.srw"), "1.2"}});
        library_writer writer(form);
        writer.add_entry({QStringLiteral("w_far.srw"), data});
        writer.set_object_info(info).set_chains_at(first);
        library_layout layout;
        ASSERT_TRUE(writer.write_file(path, &layout));
        ASSERT_EQ(layout.entries.at(0).blocks.front(), first);
        ASSERT_GT(layout.object_info_blocks.at(0), first);

        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        QByteArray read;
        EXPECT_EQ(library.uf_load_blocks_of_object_info(read), 1);
        EXPECT_EQ(read, info);

        // The direct reader takes an offset's 32 bits as the records hold them.
        const n_pb_pblraw raw;
        std::vector<s_pb_direntry> records;
        EXPECT_EQ(raw.of_librarydirectory(path, records), 1);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(static_cast<uint32_t>(records[0].l_sourceoffset), first);
        EXPECT_EQ(records[0].s_version, "1.2");
        const auto bits = static_cast<int32_t>(static_cast<uint32_t>(first));
        EXPECT_EQ(raw.of_readrawdata(path, bits, read), data.size());
        EXPECT_EQ(read, data);
        const scoped_file file(path);
        EXPECT_EQ(raw.of_readstring(file.number(), bits, 4, encoding::ansi), "DAT*");
    }

    // A signed executable whose certificate table lies past 2 GiB: the
    // trailer before it names the library.
    library_writer writer;
    writer.add_entry({QStringLiteral("w_far.srw"), pattern(700)});
    writer.set_executable(pe_stub(1024)).set_signature(QByteArray(64, 'C')).set_chains_at(first);
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));
    ASSERT_GT(layout.certificate_table, first);
    const auto location = locate_library(path);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->offset, 1024);
    EXPECT_FALSE(location->unicode);
    EXPECT_TRUE(QFile::remove(path));
}

TEST(far_entries, a_library_appended_past_2_gib_of_an_executable_opens_at_its_start) {
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    const QString path = dir.filePath(QStringLiteral("far.exe"));
    struct Case {
        int64_t start;
        library_form form;
    };
    // The trailer's start has its top bit set; the second is off the grid.
    for (const Case c : {Case{int64_t{0xA0000000}, library_form::ansi},
                         Case{int64_t{0xE0000000} + 300, library_form::unicode}}) {
        SCOPED_TRACE(c.start);
        const QByteArray data = pattern(1300);
        library_writer writer(c.form);
        for (int i = 0; i < 6; ++i)
            writer.add_entry({QStringLiteral("w_%1.srw").arg(i), data.left(600 + 100 * i),
                              QStringLiteral("number %1").arg(i)});
        writer.set_entries_per_node(2).set_library_comment(QStringLiteral("far library"));
        writer.set_executable(pe_stub(1024), c.start - 1024);
        library_layout layout;
        ASSERT_TRUE(writer.write_file(path, &layout));
        ASSERT_LT(test::allocated_bytes(path), int64_t{64} << 20) << "the hole was written";
        ASSERT_EQ(layout.library_start, c.start);
        const bool unicode = c.form == library_form::unicode;

        const auto location = locate_library(path);
        ASSERT_TRUE(location.has_value());
        EXPECT_EQ(location->offset, c.start);
        EXPECT_EQ(location->unicode, unicode);

        // The object list and the node list.
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        EXPECT_EQ(library.lib_offset(), c.start);
        std::vector<s_libentry> rows;
        ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
        EXPECT_EQ(library.damage(), library_damage{});
        ASSERT_EQ(rows.size(), 6U);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.s_objectname.toStdString());
            const int i = row.s_objectname.mid(2, 1).toInt();
            EXPECT_EQ(static_cast<uint32_t>(row.ul_offset),
                      layout.entries.at(std::size_t(i)).blocks.front());
            EXPECT_EQ(row.s_comment, QStringLiteral("number %1").arg(i));
        }
        ASSERT_EQ(library.uf_load_library_xnod(), 1);
        EXPECT_EQ(library.damage(), library_damage{});
        EXPECT_EQ(library.xnod_blocks().size(), layout.nodes.size());
        EXPECT_EQ(library.xnod_blocks().front().l_nodeoffset, layout.root_node);

        // The direct reader: the header, the directory, an entry's data by
        // name, and the check that the listed entries are still there.
        const n_pb_pblraw raw;
        encoding form = encoding::ansi;
        std::optional<QDateTime> date;
        QString comment;
        EXPECT_EQ(raw.of_libraryinfo(path, form, date, comment), 1);
        EXPECT_EQ(form, unicode ? encoding::utf16le : encoding::ansi);
        EXPECT_EQ(comment, QStringLiteral("far library"));
        std::vector<s_pb_direntry> records;
        EXPECT_EQ(raw.of_librarydirectory(path, records), 6);
        QByteArray object;
        EXPECT_EQ(raw.of_getbinarydata(path, QStringLiteral("w_5.srw"), object), 1);
        EXPECT_EQ(object, data.left(1100));
        EXPECT_EQ(raw.of_entries_as_listed(path, rows), 1);
        EXPECT_EQ(raw.damage(), library_damage{});

        // The older location reads the same start from the trailer.
        const scoped_file file(path);
        int64_t start = 0;
        EXPECT_EQ(unv_library().uf_load_lib_offset_obsolete(file.number(), start), 1);
        EXPECT_EQ(start, c.start);
    }
    EXPECT_TRUE(QFile::remove(path));
}

}  // namespace tarnvik
