/*
 * Checks that reads through a view never leave its bytes: a number or tag that does not fit whole
 * is not there, while a slice is cut down to what remains. Offsets into a view count from 0, but
 * mid1 counts from 1.
 */
#include <gtest/gtest.h>

#include "base/byte_view.h"

namespace tarnvik {

TEST(byte_view, reads_little_endian_fields_only_inside_the_bytes) {
    const QByteArray bytes("\x2A\x54\x41\x44\xFF\xFF", 6);
    const byte_view view(bytes);
    EXPECT_EQ(view.u32(0), 0x4441542Au);
    EXPECT_EQ(view.i32(0), 0x4441542A);
    // The last place a four-byte field fits in six bytes: 41 44 FF FF, lowest byte first, is
    // 0xFFFF4441, negative once signed.
    EXPECT_EQ(view.i32(2), static_cast<int32_t>(0xFFFF4441u));
    EXPECT_EQ(view.u16(4), 0xFFFFu);
    EXPECT_EQ(view.i16(4), -1);
    EXPECT_EQ(view.u8(5), 0xFFu);
    // A field that reaches past the end, or starts outside, is not there.
    EXPECT_FALSE(view.i32(3));
    EXPECT_FALSE(view.i16(5));
    EXPECT_FALSE(view.u8(6));
    EXPECT_FALSE(view.u8(-1));
    EXPECT_FALSE(byte_view().i16(0));
}

TEST(byte_view, tags_and_slices_stay_inside) {
    const QByteArray bytes("NOD*rest");
    const byte_view view(bytes);
    EXPECT_TRUE(view.has_tag(0, "NOD*"));
    EXPECT_FALSE(view.has_tag(0, "nod*"));
    EXPECT_FALSE(view.has_tag(6, "st!!"));  // would run past the end
    EXPECT_EQ(view.slice(4, 100).bytes(), "rest");
    EXPECT_TRUE(view.slice(8, 1).empty());
    EXPECT_TRUE(view.slice(-1, 4).empty());
    EXPECT_TRUE(view.slice(2, 0).empty());
    EXPECT_EQ(view.from(6).bytes(), "st");
    EXPECT_TRUE(view.from(8).empty());
    // Offsets in a slice start again at 0: its first byte is the "D" at offset 2 of the whole.
    EXPECT_TRUE(view.slice(2, 4).has_tag(0, "D*re"));
}

TEST(byte_view, mid1_cuts_from_a_1_based_position) {
    struct Case {
        int64_t pos, n;
        QByteArray expected;
    };
    const QByteArray bytes("abcdef");
    const Case cases[] = {
        {1, 3, "abc"}, {4, 10, "def"},  // fewer where the bytes end
        {6, 1, "f"},   {7, 1, ""},      // past the end
        {0, 2, ""},    {-3, 2, ""},     // below 1
        {2, 0, ""},    {2, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << "," << c.n);
        EXPECT_EQ(mid1(bytes, c.pos, c.n), c.expected);
    }
    // Without a count the cut runs to the end.
    EXPECT_EQ(mid1(bytes, 3), "cdef");
    EXPECT_EQ(mid1(bytes, 7), "");
}

}  // namespace tarnvik
