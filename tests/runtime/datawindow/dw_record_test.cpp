/*
 * Checks that dw_record_row turns a struct, tuple or pair into a row of dw_value, one per field
 * and in order. Each test builds a record with known contents and compares the whole row, so a
 * missing, extra or swapped value fails.
 */
#include "runtime/datawindow/dw_record.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

namespace tarnvik {
namespace {

struct one_field {
    int32_t value;
};

// Field order matters here: the expected row lists values by position, and one check reads `made`
// as index 5.
struct mixed_fields {
    QString name;
    int16_t count;
    std::optional<QDateTime> changed;
    bool flag;
    double share;
    QDateTime made;
};

// The widest aggregate a list takes without a field list of its own.
struct thirty_two_fields {
    int32_t f01, f02, f03, f04, f05, f06, f07, f08, f09, f10, f11, f12, f13, f14, f15, f16;
    int32_t f17, f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32;
};

struct no_fields {};

TEST(dw_record, an_aggregate_gives_its_fields_in_declaration_order) {
    EXPECT_EQ(dw_record_row(one_field{7}), std::vector<dw_value>{int64_t{7}});

    const QDateTime made(QDate(2024, 5, 6), QTime(7, 8, 9));
    const mixed_fields mixed{QStringLiteral("w_main"), -3, std::nullopt, true, 0.5, made};
    // No time and an invalid one are both null; a flag is the number 1 or 0.
    const std::vector<dw_value> mixed_row = {
        QStringLiteral("w_main"), int64_t{-3}, dw_value{}, int64_t{1}, 0.5, made};
    EXPECT_EQ(dw_record_row(mixed), mixed_row);
    // A value-initialised record holds a default QDateTime, which is invalid, so its sixth value
    // must be null.
    EXPECT_EQ(dw_record_row(mixed_fields{}).at(5), dw_value{});

    const thirty_two_fields widest{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                   17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    std::vector<dw_value> widest_row;
    // Counting in int64_t matches the type int32_t fields widen to; 32 distinct numbers expose any
    // swapped pair.
    for (int64_t n = 1; n <= 32; ++n)
        widest_row.push_back(n);
    EXPECT_EQ(dw_record_row(widest), widest_row);

    EXPECT_TRUE(dw_record_row(no_fields{}).empty());
}

TEST(dw_record, a_tuple_gives_its_elements_in_order) {
    EXPECT_EQ(dw_record_row(std::make_tuple(QStringLiteral("a"), 2, 2.5)),
              (std::vector<dw_value>{QStringLiteral("a"), int64_t{2}, 2.5}));
    // A pair follows the tuple rule, and false becomes 0, not null.
    EXPECT_EQ(dw_record_row(std::make_pair(false, QStringLiteral("b"))),
              (std::vector<dw_value>{int64_t{0}, QStringLiteral("b")}));
}

}  // namespace
}  // namespace tarnvik
