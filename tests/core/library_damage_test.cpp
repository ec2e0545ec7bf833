#include <gtest/gtest.h>

#include <QRegularExpression>
#include <vector>

#include "core/library_damage.h"

namespace tarnvik {

TEST(library_damage, every_kind_has_its_sentence) {
    using enum damage_kind;
    struct Case {
        library_damage damage;
        const char* message;
    };
    const Case cases[] = {
        {{none, 0, damage_walk::none}, ""},
        {{link_past_end, 0x1F400, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x0001F400 links past "
         "the end of the file)"},
        {{loop, 0xABCDE00, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (data block at 0x0ABCDE00 links back "
         "to a block read before)"},
        {{link_before_start, 0x200, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (object-info block at 0x00000200 "
         "links before the start of the file)"},
        {{unreadable_block, 0x7FFFFE00, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x7FFFFE00 cannot be "
         "read whole)"},
        {{bad_tag, 0x400, damage_walk::location},
         "The library is damaged: the list may be incomplete (library header at 0x00000400 does "
         "not begin with its tag)"},
        {{link_past_end, 0x1000, damage_walk::location},
         "The library is damaged: the list may be incomplete (library trailer at 0x00001000 links "
         "past the end of the file)"},
        // The node block begins with its tag; a record it counts does not.
        {{entry_without_tag, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 counts an "
         "entry that does not begin with its tag)"},
        {{bad_length, 0xC00, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000C00 states a "
         "length it does not hold)"},
        // A record listed whole whose size no chain can hold: the same words.
        {{size_without_chain, 0xC00, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000C00 states a "
         "length it does not hold)"},
        // The header states a length of the object-info chain it does not name.
        {{bad_length, 0, damage_walk::location},
         "The library is damaged: the list may be incomplete (library header at 0x00000000 "
         "states a length it does not hold)"},
        {{bound_reached, 0x1FE00, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (data block at 0x0001FE00 links on "
         "past as many blocks as the file has room for)"},
        {{shared_block, 0x600, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (data block at 0x00000600 is named "
         "by the chains of two entries)"},
        {{not_full, 0x800, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (object-info block at 0x00000800 "
         "links on with less than a full block of data)"},
        // The object-info chain has no entry: its length is the header's.
        {{chain_short, 0xA00, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (object-info block at 0x00000A00 "
         "ends the chain short of the length the library header states)"},
        {{chain_long, 0xA00, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (object-info block at 0x00000A00 "
         "takes the chain past the length the library header states)"},
        {{chain_short, 0xA00, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (data block at 0x00000A00 ends its "
         "entry's chain short of the entry's size)"},
        // A link leads to a block of another kind, or into the middle of
        // one: named by what stands there, with what the link wanted.
        {{header_met, 0, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (library header at 0x00000000 "
         "is linked as an object-info block)"},
        {{node_met, 0x200, damage_walk::object_info},
         "The library is damaged: the list may be incomplete (node block at 0x00000200 "
         "is linked as an object-info block)"},
        {{node_met, 0x600, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 is "
         "linked as a data block)"},
        {{bitmap_met, 0x200, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (free-block bitmap at 0x00000200 is "
         "linked as a data block)"},
        {{trailer_met, 0xE00, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (library trailer at 0x00000E00 is "
         "linked as a data block)"},
        {{inside_node, 0x800, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (middle of a node block at "
         "0x00000800 is linked as a data block)"},
        {{inside_data, 0xA01, damage_walk::entry_chain},
         "The library is damaged: the list may be incomplete (middle of a data block at "
         "0x00000A01 is linked as a data block)"},
        {{header_met, 0, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (library header at 0x00000000 is "
         "linked as a node block)"},
        {{data_met, 0x1200, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (data block at 0x00001200 is "
         "linked as a node block)"},
        {{inside_node, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (middle of a node block at "
         "0x00000600 is linked as a node block)"},
        // A trailer's link a block or two off: the root node block there.
        {{node_met, 0xBF400, damage_walk::location},
         "The library is damaged: the list may be incomplete (node block at 0x000BF400 is "
         "linked as the library header)"},
        // The header's link to the object-info chain leads to a block of
        // another kind: named by what stands there, as the chain's own links.
        {{data_met, 0x800, damage_walk::object_info_link},
         "The library is damaged: the list may be incomplete (data block at 0x00000800 is "
         "linked as an object-info block)"},
        {{inside_data, 0x801, damage_walk::location},
         "The library is damaged: the list may be incomplete (middle of a data block at "
         "0x00000801 is linked as the library header)"},
        // A node block's records, and the names in them.
        {{name_not_ended, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 holds a "
         "name that does not end at its stated length)"},
        {{entries_end_early, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 ends its "
         "entries before the end its free byte count states)"},
        {{count_short, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 counts "
         "fewer entries than it holds)"},
        {{entries_past_free, 0x600, damage_walk::node_tree},
         "The library is damaged: the list may be incomplete (node block at 0x00000600 holds "
         "entries past the end its free byte count states)"},
        // The header's link to the object-info chain names a block past the
        // end: the header holds the link, and is named as its other faults are.
        {{link_past_end, 0x600, damage_walk::object_info_link},
         "The library is damaged: the list may be incomplete (library header at 0x00000600 "
         "links past the end of the file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(damage_message(c.damage), QString::fromLatin1(c.message));
    }
}

TEST(library_damage, no_kind_goes_without_words_in_any_walk) {
    // Every damage a walk can meet names the block and says what is wrong
    // with it: no sentence ends on the bare offset.
    const QRegularExpression said(QStringLiteral(R"(^.+ \(.+ at 0x[0-9A-F]{8} [a-z].*\)$)"));
    for (int kind = static_cast<int>(damage_kind::loop);
         kind <= static_cast<int>(damage_kind::chain_long); ++kind) {
        for (const damage_walk walk :
             {damage_walk::location, damage_walk::node_tree, damage_walk::entry_chain,
              damage_walk::object_info, damage_walk::object_info_link, damage_walk::none}) {
            const library_damage damage{static_cast<damage_kind>(kind), 0x600, walk};
            for (const damage_context where : {damage_context::list, damage_context::object}) {
                const QString message = damage_message(damage, where);
                SCOPED_TRACE(message.toStdString());
                EXPECT_TRUE(said.match(message).hasMatch())
                    << "kind " << kind << ", walk " << static_cast<int>(walk);
            }
        }
    }
}

TEST(library_damage, an_object_read_alone_is_told_without_a_list) {
    using enum damage_kind;
    struct Case {
        library_damage damage;
        const char* message;
    };
    const Case cases[] = {
        {{none, 0, damage_walk::none}, ""},
        // A link of the chain leads out of the file.
        {{link_past_end, 0x1F400, damage_walk::entry_chain},
         "The library is damaged (data block at 0x0001F400 links past the end of the file)"},
        // The chain's first block itself lies out of the file.
        {{block_past_end, 0x7FFFF000, damage_walk::entry_chain},
         "The library is damaged (data block at 0x7FFFF000 lies past the end of the file)"},
        {{loop, 0xABCDE00, damage_walk::entry_chain},
         "The library is damaged (data block at 0x0ABCDE00 links back to a block read before)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(damage_message(c.damage, damage_context::object), QString::fromLatin1(c.message));
    }
    // In a list the same block is said with what the list may lack.
    EXPECT_EQ(damage_message({block_past_end, 0x7FFFF000, damage_walk::entry_chain}),
              "The library is damaged: the list may be incomplete (data block at 0x7FFFF000 lies "
              "past the end of the file)");
}

// Only a fault that keeps the walk of the node tree from entries leaves them
// out of a list: one of the location or of the tree itself. A record read
// whole, an entry's chain (whose row stays) and the object-info chain leave
// the list whole.
TEST(library_damage, only_faults_of_the_location_and_the_tree_leave_entries_out) {
    using enum damage_kind;
    struct Case {
        library_damage damage;
        bool left_out;
    };
    const Case cases[] = {
        {{none, 0, damage_walk::none}, false},
        {{link_past_end, 0x1000, damage_walk::location}, true},
        {{unreadable_block, 0, damage_walk::location}, true},
        // The header's length of the object-info chain names no entry.
        {{bad_length, 0, damage_walk::location}, false},
        {{link_past_end, 0x1F400, damage_walk::node_tree}, true},
        {{loop, 0x600, damage_walk::node_tree}, true},
        {{bad_tag, 0x600, damage_walk::node_tree}, true},
        {{entry_without_tag, 0x600, damage_walk::node_tree}, true},
        // A name past the node ends the node's records there.
        {{bad_length, 0x600, damage_walk::node_tree}, true},
        {{unreadable_block, 0x600, damage_walk::node_tree}, true},
        {{size_without_chain, 0x600, damage_walk::node_tree}, false},
        // A name listed as stored is not the entry's; records lost behind
        // a count lowered are not listed. Records listed whole past the
        // stated end or past the count leave nothing out.
        {{name_not_ended, 0x600, damage_walk::node_tree}, true},
        {{entries_end_early, 0x600, damage_walk::node_tree}, true},
        {{entries_past_free, 0x600, damage_walk::node_tree}, false},
        {{count_short, 0x600, damage_walk::node_tree}, false},
        {{data_met, 0x1200, damage_walk::node_tree}, true},
        {{shared_block, 0x800, damage_walk::entry_chain}, false},
        {{link_past_end, 0x800, damage_walk::entry_chain}, false},
        {{unreadable_block, 0x800, damage_walk::entry_chain}, false},
        {{chain_short, 0xA00, damage_walk::object_info}, false},
        {{link_past_end, 0, damage_walk::object_info_link}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(damage_message(c.damage).toStdString());
        EXPECT_EQ(leaves_entries_out(c.damage), c.left_out);
    }
}

TEST(library_damage, the_first_damage_is_kept) {
    library_damage damage;
    EXPECT_TRUE(damage.sound());
    damage.note(damage_kind::none, 512, damage_walk::node_tree);
    EXPECT_TRUE(damage.sound());
    damage.note(damage_kind::loop, 1024, damage_walk::node_tree);
    damage.note(damage_kind::bad_tag, 2048, damage_walk::entry_chain);
    damage.note(library_damage{damage_kind::bad_length, 4096, damage_walk::object_info});
    EXPECT_EQ(damage, (library_damage{damage_kind::loop, 1024, damage_walk::node_tree}));
    EXPECT_FALSE(damage.sound());
}

// Only the first damage is told, but whether a list is whole is a fact of
// its own: a damage met after the first that leaves entries out, where the
// first leaves none out, leaves them out all the same, whichever way it is
// noted (directly, or with the record of another walk).
TEST(library_damage, a_later_damage_that_leaves_entries_out_is_kept_beside_the_first) {
    using enum damage_kind;
    const library_damage row{size_without_chain, 0x600, damage_walk::node_tree};
    const library_damage chain{chain_short, 0x800, damage_walk::entry_chain};
    const library_damage node{link_past_end, 0xC00, damage_walk::node_tree};
    const library_damage trailer{link_past_end, 0x1000, damage_walk::location};
    struct Case {
        const char* what;
        std::vector<library_damage> met;  // in the order the load met them
        bool by_record;                   // noted as another walk's record
        bool left_out;
    };
    const Case cases[] = {
        {"a row's fault alone", {row}, false, false},
        {"a row's fault, then a node block's", {row, node}, false, true},
        {"a row's fault, then a node block's, by record", {row, node}, true, true},
        {"a chain's fault, then the trailer's", {chain, trailer}, false, true},
        {"a chain's fault, then a row's", {chain, row}, true, false},
        {"a node block's fault, then a row's", {node, row}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_damage damage;
        for (const library_damage& met : c.met) {
            if (c.by_record) {
                library_damage other;
                other.note(met.kind, met.offset, met.walk);
                damage.note(other);
            } else {
                damage.note(met.kind, met.offset, met.walk);
            }
        }
        // The first is what is told.
        EXPECT_EQ(damage_message(damage), damage_message(c.met.front()));
        EXPECT_EQ(leaves_entries_out(damage), c.left_out);
        // Carried on to the record of a load that met nothing before.
        library_damage load;
        load.note(damage);
        EXPECT_EQ(leaves_entries_out(load), c.left_out);
    }
}

}  // namespace tarnvik
