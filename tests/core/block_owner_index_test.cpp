#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "base/heap_memory.h"
#include "core/block_owner_index.h"
#include "core/s_xref_libentry.h"
#include "core/unv_library.h"
#include "support/ask_clock.h"
#include "support/library_writer/library_writer.h"

namespace tarnvik {

namespace {

// Enough entries that an owner's index needs two bytes, and the owners the
// writer placed named block by block from its layout.
TEST(block_owner_index, names_the_owner_of_every_block_with_many_owners) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.pbl"));
    library_writer writer;
    const int entries = 600;
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i, 4, 10, QLatin1Char('0')),
                          QByteArray(i % 3 == 0 ? 1200 : 100, 'p')});
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));

    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    std::vector<uint32_t> owners;
    ASSERT_EQ(library.uf_load_block_owners(owners), 1);
    EXPECT_TRUE(library.xref_blocks().empty());
    const block_owner_index index(library.xref_libentries(), owners);
    const int64_t blocks = layout.file_size / 512;
    EXPECT_EQ(index.block_count(), blocks);
    // The full cross-reference gives every block the same owner.
    unv_library full;
    ASSERT_EQ(full.uf_set_filename(path), 1);
    ASSERT_EQ(full.uf_load_library_xref(), 1);
    for (int64_t b = 1; b <= blocks; ++b)
        ASSERT_EQ(index.owners(b, 1), full.uf_get_xref_info(int32_t(b), 1)) << "block " << b;
    // Two bytes per block and the names: far below the records' size.
    EXPECT_LT(index.memory_bytes(), std::size_t(blocks) * 2 + std::size_t(entries) * 64);

    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("n_%1.sru").arg(i, 4, 10, QLatin1Char('0'));
        SCOPED_TRACE(name.toStdString());
        const auto& chain = layout.entries[std::size_t(i)].blocks;
        for (const int64_t offset : chain) {
            ASSERT_EQ(index.owners(offset / 512 + 1, 1), name);
        }
        // The chain's blocks in one range name the entry once.
        if (chain.size() > 1 && chain[1] == chain[0] + 512) {
            EXPECT_EQ(index.owners(chain[0] / 512 + 1, 2), name);
        }
    }
    const auto& last = layout.entries.back().blocks;
    const auto& before = layout.entries[std::size_t(entries - 2)].blocks;
    ASSERT_EQ(before.back() + 512, last.front());
    EXPECT_EQ(index.owners(before.back() / 512 + 1, 2), QStringLiteral("n_0598.sru; n_0599.sru"));
    EXPECT_EQ(index.owners(blocks, 3),
              QStringLiteral("n_0599.sru; read over EOF?; read over EOF?"));
    EXPECT_EQ(index.owners(1, 1), QStringLiteral("HDR*"));
    EXPECT_EQ(index.owners(0, 1), QString());
    EXPECT_EQ(index.owners(blocks + 1, 1), QString());
    EXPECT_EQ(index.owners(1, 0), QString());
}

// The index of a library of a hundred thousand owners is megabytes of fresh
// memory, written after the walk's last question: it asks the read's Cancel
// as it is made, at least once per bytes_per_ask it writes, and a no ends it
// at once with no index kept. A small library's index is never asked.
TEST(block_owner_index, asks_for_the_cancel_as_it_is_made) {
    constexpr uint32_t many = 100'000;        // owners: four bytes a block
    constexpr std::size_t owned = 700'000;    // blocks with an owner, then
    constexpr std::size_t unowned = 300'000;  // blocks past the last owned one
    std::vector<s_xref_libentry> names(many);
    for (uint32_t j = 0; j < many; ++j)
        names[j].s_objectname = QStringLiteral("o_%1.srw").arg(j + 1);
    std::vector<uint32_t> blocks(owned + unowned, 0);
    for (std::size_t b = 0; b < owned; ++b)
        blocks[b] = static_cast<uint32_t>(b % many) + 1;
    const block_owner_index plain(names, blocks);
    // The bytes the index writes: a text per owner, four bytes per block up
    // to the last owned one.
    const std::size_t written = many * sizeof(QString) + owned * 4;

    // Told all: the same index as one made without questions.
    int asked = 0;
    const auto whole = block_owner_index::make_while_still_wanted(names, blocks, 0, [&] {
        ++asked;
        return true;
    });
    ASSERT_NE(whole, nullptr);
    // A question before every slice but the first of the names and of the
    // blocks.
    EXPECT_GE(asked, static_cast<int>(written / bytes_per_ask) - 2);
    EXPECT_EQ(whole->block_count(), plain.block_count());
    EXPECT_EQ(whole->memory_bytes(), plain.memory_bytes());
    for (const int64_t b :
         {int64_t{1}, int64_t{2}, int64_t{99'999}, int64_t{100'000}, int64_t{100'001},
          int64_t{owned}, int64_t{owned + 1}, int64_t{owned + unowned}})
        EXPECT_EQ(whole->owners(b, 1), plain.owners(b, 1)) << "block " << b;
    EXPECT_EQ(whole->owners(owned - 1, 2), QStringLiteral("o_99999.srw; o_100000.srw"));

    // A no at any question ends the making there: no index, no question more.
    for (const int stop_at : {1, asked / 2, asked}) {
        SCOPED_TRACE(stop_at);
        int questions = 0;
        const auto stopped = block_owner_index::make_while_still_wanted(
            names, blocks, 0, [&] { return ++questions < stop_at; });
        EXPECT_FALSE(stopped) << "an index was kept";
        EXPECT_EQ(questions, stop_at);
    }

    // A small library is made at once.
    int small_asked = 0;
    const auto small = block_owner_index::make_while_still_wanted(
        std::vector<s_xref_libentry>(names.begin(), names.begin() + 3), {1, 2, 3, 0}, 10, [&] {
            ++small_asked;
            return false;
        });
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small_asked, 0);
    EXPECT_EQ(small->owners(1, 3), QStringLiteral("o_1.srw; o_2.srw; o_3.srw"));
    EXPECT_EQ(small->block_count(), 10);
}

// FileMon's read goes on after the owners' walk has asked its last: the
// index of the blocks' owners is made then. A library of more owners than
// one slice of the index's names holds is asked again while its index is
// made, told every block of the file read, and a no there ends the read
// with no index.
TEST(block_owner_index, filemon_s_read_asks_for_the_cancel_as_its_index_is_made) {
    // The walk's questions by their count alone, the same in every read.
    const test::still_ask_clock still;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.pbl"));
    library_writer writer;
    const auto entries = static_cast<int>(elements_per_ask<QString>()) + 100;
    for (int i = 0; i < entries; ++i)
        writer.add_entry(
            {QStringLiteral("n_%1.sru").arg(i, 6, 10, QLatin1Char('0')), QByteArray(10, 'p')});
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));
    const int64_t blocks = layout.file_size / 512;

    int walk_questions = 0;
    {
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<uint32_t> owners;
        ASSERT_EQ(library.uf_load_block_owners(owners,
                                               [&](int64_t, int64_t) {
                                                   ++walk_questions;
                                                   return true;
                                               }),
                  1);
    }
    std::vector<std::pair<int64_t, int64_t>> told;
    std::shared_ptr<const block_owner_index> index;
    {
        unv_library library;
        ASSERT_EQ(library.uf_set_filename(path), 1);
        ASSERT_EQ(block_owner_index::load_while_still_wanted(library, index,
                                                             [&](int64_t done, int64_t total) {
                                                                 told.emplace_back(done, total);
                                                                 return true;
                                                             }),
                  1);
    }
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->block_count(), blocks);
    EXPECT_EQ(index->owners(layout.entries.back().blocks.front() / 512 + 1, 1),
              QStringLiteral("n_%1.sru").arg(entries - 1, 6, 10, QLatin1Char('0')));
    // The names' second slice asks.
    ASSERT_GT(told.size(), std::size_t(walk_questions)) << "the index asked nothing";
    for (std::size_t i = std::size_t(walk_questions); i < told.size(); ++i)
        EXPECT_EQ(told[i], std::pair(blocks, blocks)) << "question " << i;

    // A no at the index's first question.
    int asked = 0;
    std::shared_ptr<const block_owner_index> none;
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(path), 1);
    EXPECT_EQ(block_owner_index::load_while_still_wanted(
                  library, none, [&](int64_t, int64_t) { return ++asked <= walk_questions; }),
              0);
    EXPECT_FALSE(none) << "an index was kept";
    EXPECT_EQ(asked, walk_questions + 1);
}

}  // namespace

}  // namespace tarnvik
