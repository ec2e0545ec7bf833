#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "damage_records.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// The bytes this process has read from files so far, by every thread and
// every kind of read, as the system counts them; none where it does not.
std::optional<int64_t> bytes_read_by_process() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return std::nullopt;
}

// The cross-reference and the block owners: the two walks of a file's
// blocks; the first walks every entry's chain for its damage as well.
struct block_walk {
    const char* name;
    std::function<int16_t(unv_library&)> load;
};
const block_walk block_walks[] = {
    {"cross-reference", [](unv_library& l) { return l.uf_load_library_xref(); }},
    {"owners of blocks",
     [](unv_library& l) {
         std::vector<uint32_t> owners;
         return l.uf_load_block_owners(owners);
     }},
};

}  // namespace

TEST(xref_reads, the_block_walks_read_the_file_once_for_its_blocks_and_its_chains) {
    // The cross-reference walks the chains from what the scan of the file
    // kept of each block, the owners' read walks none: the file's bytes are
    // read once. Besides them the walk reads, through the file's buffer of
    // 16 KiB (Qt's, which a read of less fills whole where the file goes
    // on):
    // - the library's header twice where the walk locates it: the first
    //   block for its tag, then the tag again at the start found, and the
    //   seek back to 0 empties the buffer;
    // - the node tree from the root, each node block once, at most a buffer
    //   each;
    // - and the count's own line or two, well under a block.
    // That is less than any one entry's chain: a walk that read the blocks
    // of any chain a second time reads more.
    if (!bytes_read_by_process())
        GTEST_SKIP() << "the system does not count the bytes read here";
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 100; ++i)
        writer.add_entry({QStringLiteral("d_%1.srd").arg(i, 3, 10, QLatin1Char('0')),
                          QByteArray(200 * 502, 'd')});
    library_layout layout;
    const QString path = test::write_file(dir, "long.pbl", writer.build(&layout));
    int64_t data = 0;
    int64_t shortest_chain = std::numeric_limits<int64_t>::max();
    for (const written_entry& entry : layout.entries) {
        const int64_t chain = static_cast<int64_t>(entry.blocks.size()) * format::block_size;
        data += chain;
        shortest_chain = std::min(shortest_chain, chain);
    }
    ASSERT_GT(data, layout.file_size * 9 / 10);
    constexpr int64_t buffer = 16 << 10;
    const int64_t header = 2 * std::min<int64_t>(buffer, layout.file_size);
    const int64_t tree = static_cast<int64_t>(layout.nodes.size()) * buffer;
    const int64_t count = format::block_size;
    const int64_t besides = header + tree + count;
    ASSERT_LT(besides, shortest_chain) << "a chain read twice would pass unseen";
    for (const block_walk& walk : block_walks) {
        SCOPED_TRACE(walk.name);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        const int64_t before = *bytes_read_by_process();
        ASSERT_EQ(walk.load(library), 1);
        const int64_t read = *bytes_read_by_process() - before;
        EXPECT_TRUE(library.damage().sound()) << damage_message(library.damage()).toStdString();
        EXPECT_GE(read, layout.file_size);
        EXPECT_LE(read, layout.file_size + besides)
            << "the file is " << layout.file_size << " bytes, its data " << data;
    }
}

TEST(xref_reads, a_chain_past_the_blocks_the_walk_keeps_is_read_from_the_file_in_the_same_words) {
    // The cross-reference keeps the file's blocks up to its limit of
    // records; a chain that runs on past them is walked on in the file, and
    // its damage on either side of the limit is told as the entry actions
    // tell it.
    QTemporaryDir dir;
    struct Case {
        const char* what;
        int block;  // of the chain, 0-based, whose used length says 300 bytes; -1: none
        int limit;  // the blocks kept end behind this block of the chain
    };
    const Case cases[] = {
        {"sound", -1, 1},
        {"damage before the limit", 1, 2},
        {"damage at the last block kept", 1, 1},
        {"damage past the limit", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer(library_form::ansi);
        writer.add_entry({"w_main.srw", QByteArray(100, 's')});
        writer.add_entry({"d_long.srd", QByteArray(6 * 502, 'd')});
        if (c.block >= 0)
            writer.patch(
                [block = c.block](const library_layout& l) {
                    return l.entries[1].blocks[std::size_t(block)] + format::data_used_at;
                },
                QByteArray("\x2C\x01", 2));
        library_layout layout;
        const QString path = test::write_file(dir, "limit.pbl", writer.build(&layout));
        const auto& chain = layout.entries[1].blocks;
        ASSERT_EQ(chain.size(), 6u);
        for (std::size_t k = 1; k < chain.size(); ++k)
            ASSERT_EQ(chain[k], chain[k - 1] + format::block_size);  // one run of blocks
        const library_damage expected =
            c.block < 0 ? library_damage{}
                        : chain_damage(damage_kind::not_full, chain[std::size_t(c.block)]);
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        library.set_xref_block_limit(chain[std::size_t(c.limit)] / format::block_size + 1);
        ASSERT_EQ(library.uf_load_library_xref(), 1);
        EXPECT_EQ(library.xref_extent().why, unv_library::xref_extent_info::cut::limit);
        EXPECT_EQ(library.damage(), expected);
    }
}

}  // namespace tarnvik
