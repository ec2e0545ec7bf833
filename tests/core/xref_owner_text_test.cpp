#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/xref_owner_text.h"

namespace tarnvik {

namespace {

// Blocks 1 to 6 owned by A, A, B, none, C, A; block 7 on lies past the end.
const std::vector<QString> owners = {"A", "A", "B", "", "C", "A"};

QString text(int64_t first, int64_t count, int64_t max_names) {
    return xref_owner_text(
        first, count, int64_t(owners.size()),
        [](int64_t b) -> const QString* {
            const QString& name = owners[std::size_t(b - 1)];
            return name.isEmpty() ? nullptr : &name;
        },
        max_names);
}

TEST(xref_owner_text, names_at_most_the_first_owners_and_counts_the_rest) {
    struct Case {
        int64_t first, count, max_names;
        QString text;
    };
    const Case cases[] = {
        {1, 6, 10, "A; B; C; A"},  // under the bound: the whole text
        {1, 6, 4, "A; B; C; A"},   // exactly the bound
        {1, 6, 2, "A; B; ... and 2 more"},
        {1, 6, 0, "... and 4 more"},
        {5, 4, 10, "C; A; read over EOF?; read over EOF?"},
        {5, 4, 3, "C; A; read over EOF?; ... and 1 more"},
        // Far past the end: the blocks past it counted, not written.
        {6, 1'000'001, 2, "A; read over EOF?; ... and 999,999 more"},
        {6, 2'000'000'000, 1, "A; ... and 1,999,999,999 more"},
        {7, 3, 2, ""},  // a first block past the end names nothing
        {0, 3, 2, ""},
        {1, 0, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.count << " " << c.max_names);
        EXPECT_EQ(text(c.first, c.count, c.max_names), c.text);
    }
}

}  // namespace

}  // namespace tarnvik
