// Entries whose chains lie past 2 GiB, in sparse files from the library
// writer: their links have the top bit set and must be followed as unsigned
// offsets.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "base/text_codec.h"
#include "core/n_pb_pblraw.h"
#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "core/unv_rawdata_reader.h"
#include "damage_records.h"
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

}  // namespace tarnvik
