#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <vector>

#include "core/library_damage.h"
#include "core/s_libentry.h"
#include "runtime/datawindow/dw_interrupt.h"
#include "views/damaged_rows.h"

namespace tarnvik {

namespace {

s_libentry row(const QString& name, int32_t first_block) {
    s_libentry e;
    e.s_objectname = name;
    e.ul_offset = first_block;
    return e;
}

library_damage shared_at(int64_t block) {
    return {damage_kind::shared_block, block, damage_walk::entry_chain};
}

}  // namespace

TEST(damaged_rows, finds_a_damaged_row_by_its_first_block_and_name_and_no_sound_one) {
    // Two rows name one first block; the second's chain met the first's. A
    // row at 2 GiB and more reads negative in its 32 bits.
    const int32_t high = static_cast<int32_t>(0x8000'0400u);
    const std::vector<s_libentry> rows = {row("w_a.srw", 0x400), row("w_b.srw", 0x400),
                                          row("w_c.srw", 0x600), row("w_d.srw", high),
                                          row("w_b.srw", 0x800)};
    const std::vector<library_damage> damage = {{}, shared_at(0x400), {}, shared_at(0x200), {}};
    const damaged_rows table(rows, damage);
    ASSERT_FALSE(table.empty());

    struct lookup {
        int64_t first_block;
        const char* name;
        std::optional<library_damage> found;
    };
    const lookup lookups[] = {
        {0x400, "w_b.srw", shared_at(0x400)}, {0x400, "w_a.srw", std::nullopt},
        {0x600, "w_c.srw", std::nullopt},     {0x8000'0400, "w_d.srw", shared_at(0x200)},
        {0x800, "w_b.srw", std::nullopt},     {0x400, "w_B.srw", std::nullopt},
        {0x600, "w_b.srw", std::nullopt},     {-0x7FFF'FC00, "w_d.srw", std::nullopt},
    };
    for (const lookup& l : lookups) {
        SCOPED_TRACE(l.name);
        SCOPED_TRACE(l.first_block);
        const library_damage* found = table.find(l.first_block, QString::fromUtf8(l.name));
        ASSERT_EQ(found != nullptr, l.found.has_value());
        if (found != nullptr) {
            EXPECT_EQ(*found, *l.found);
        }
    }
}

TEST(damaged_rows, of_two_rows_alike_the_first_keeps_its_damage_and_a_sound_load_tells_none) {
    // Rows of one name and first block: the directory's first tells.
    const std::vector<s_libentry> rows = {row("d_x.srd", 0x1000), row("d_x.srd", 0x1000),
                                          row("d_y.srd", 0xA00)};
    const std::vector<library_damage> damage = {
        shared_at(0xE00), {damage_kind::loop, 0xC00, damage_walk::entry_chain}, shared_at(0x1000)};
    const damaged_rows table(rows, damage);
    const library_damage* found = table.find(0x1000, QStringLiteral("d_x.srd"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, shared_at(0xE00));

    EXPECT_TRUE(damaged_rows(rows, std::vector<library_damage>(3)).empty());
    // Damage for fewer rows than listed (a load that ended early) tells of
    // those only.
    const damaged_rows fewer(rows, {{}, shared_at(0x400)});
    EXPECT_EQ(fewer.find(0xA00, QStringLiteral("d_y.srd")), nullptr);
    EXPECT_NE(fewer.find(0x1000, QStringLiteral("d_x.srd")), nullptr);
}

// The table is made in a list's load, on its thread, and a Cancel stops it
// as it stops the store's fill (see dw_interrupt.h): both its walk over the
// rows and its sort ask, each where the other has nothing to ask about.
TEST(damaged_rows, a_cancel_stops_the_table_in_its_walk_and_in_its_sort) {
    struct Case {
        const char* name;
        int rows;
        bool damaged;
    };
    const Case cases[] = {
        // Sound rows leave the sort nothing: the walk over them asks.
        {"many sound rows", 50'000, false},
        // Fewer rows than the walk passes between two questions (4,096):
        // the sort of the damaged ones asks.
        {"a few thousand damaged rows", 4'000, true},
        {"many damaged rows", 50'000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<s_libentry> rows;
        std::vector<library_damage> damage;
        for (int i = 0; i < c.rows; ++i) {
            // First blocks in no order: the sort has work to do.
            const int32_t block = 0x400 + (i * 7919 % c.rows) * 0x200;
            rows.push_back(row(QStringLiteral("w_%1.srw").arg(i), block));
            damage.push_back(c.damaged ? shared_at(block) : library_damage{});
        }
        {
            std::atomic<bool> cancelled{true};
            const dw_interrupt_scope scope(cancelled);
            EXPECT_THROW({ const damaged_rows table(rows, damage); }, dw_interrupted);
        }
        // Not cancelled, the same table is made whole.
        std::atomic<bool> cancelled{false};
        const dw_interrupt_scope scope(cancelled);
        const damaged_rows table(rows, damage);
        EXPECT_EQ(table.empty(), !c.damaged);
        const library_damage* last = table.find(rows.back().ul_offset, rows.back().s_objectname);
        EXPECT_EQ(last != nullptr, c.damaged);
    }
}

}  // namespace tarnvik
