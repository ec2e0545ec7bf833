/*
 * Checks the lookup tables of unv_pbtypes from both sides: by row number and by the text of a file
 * extension. The row test walks past both ends of the tables, so it pins the valid range of each
 * lookup as well as its values. The extension test checks that the yes-or-no answer and the export
 * type agree.
 */
#include <gtest/gtest.h>

#include "core/unv_pbtypes.h"

namespace tarnvik {

TEST(unv_pbtypes, answers_by_row) {
    const unv_pbtypes types;
    EXPECT_EQ(types.uf_type_cnt(), 10);
    // Index 0 belongs to row 1. Row 11 has no entry here but does have an export type: rows 10 and
    // 11 both give 5, with extensions srp and srx.
    const int dirtypes[] = {1, 2, 3, 4, 7, 8, 9, 10, 5, 6};
    const int exporttypes[] = {0, 1, 2, 3, 6, 7, 8, 9, 4, 5, 5};
    const char* extensions[] = {"sra", "srd", "srf", "srm", "srq", "srs",
                                "sru", "srw", "srp", "srj", "srx"};
    for (int16_t row = -1; row <= 14; ++row) {
        SCOPED_TRACE(row);
        const auto dirtype = types.uf_get_libdirtype(row);
        EXPECT_EQ(types.uf_get_objecttype(row), dirtype);
        if (row >= 1 && row <= 10)
            EXPECT_EQ(static_cast<int>(dirtype.value()), dirtypes[row - 1]);
        else
            EXPECT_FALSE(dirtype.has_value());

        const auto exporttype = types.uf_get_exporttype(row);
        const auto extension = types.uf_get_fileextension(row);
        if (row >= 1 && row <= 11) {
            EXPECT_EQ(static_cast<int>(exporttype.value()), exporttypes[row - 1]);
            EXPECT_EQ(extension.value(), QString::fromUtf8(extensions[row - 1]));
        } else {
            EXPECT_FALSE(exporttype.has_value());
            EXPECT_FALSE(extension.has_value());
        }
        // Row 12 names an export row that does not exist, yet counts as exportable.
        EXPECT_EQ(types.uf_is_exportible(row),
                  row >= 1 && row <= 12 ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST(unv_pbtypes, answers_by_extension) {
    struct Case {
        QString text;
        std::optional<int> exporttype;
    };
    // The last three characters decide, with or without a dot, and case matters: "anythingsrx"
    // gives 5, ".SRW" nothing.
    const Case cases[] = {
        {".srw", 9},  {"srw", 9}, {"w_main.srw", 9}, {"anythingsrx", 5}, {"q.srq", 6}, {".srj", 5},
        {".SRW", {}}, {"sr", {}}, {"", {}},          {".dwo", {}},       {".pbl", {}}, {"win", {}},
    };
    const unv_pbtypes types;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(types.uf_is_exportable_extension(c.text), c.exporttype.has_value());
        const auto exporttype = types.uf_get_exporttype(c.text);
        ASSERT_EQ(exporttype.has_value(), c.exporttype.has_value());
        if (exporttype) {
            EXPECT_EQ(static_cast<int>(*exporttype), *c.exporttype);
        }
    }
}

}  // namespace tarnvik
