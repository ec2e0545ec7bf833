/*
 * Checks the raw reader of library files against files built in memory, written to a temporary
 * directory and read back. A writer builds each library and can report the layout it chose, which
 * gives the tests the offsets to damage and the offsets at which damage must be reported. The
 * checks go from locating the header, through block chains and the node tree, up to whole-file
 * lookups and the merged directory. Whole-file operations take a path, while the lower ones take
 * an open file number and an offset. Output buffers are filled with marker values first, so that
 * an output left alone can be told from one that was written.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "base/file_access.h"
#include "chain_blocks.h"
#include "core/n_pb_pblraw.h"
#include "damage_records.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

using test::block_file;
using test::data_block;

constexpr uint32_t entry_time = 1330716950;  // 2012-03-02 19:35:50 UTC

// A library with sources, their compiled partners and a few other entries.
library_writer sample_library(library_form form) {
    library_writer writer(form);
    writer.add_entry({"w_main.srw", source_data(form, "forward\r\nglobal type w_main\r\n"),
                      "Main window", entry_time});
    // The compiled half is a minute younger than its source, so a directory record that mixes up
    // the two times is noticed.
    writer.add_entry({"w_main.win", compiled_class_data(333, 16513, entry_time, entry_time),
                      QString(), entry_time + 60});
    writer.add_entry({"pb_systemclasses.csv", "333,16513,window\r\n", QString(), entry_time});
    writer.add_entry({"d_list.srd", datawindow_source_data(form, "12.5"), "List", entry_time});
    return writer;
}

// Pass `layout` when the expected result depends on where the writer put a node or block; those
// offsets are known only once the file is built.
QString write(const QTemporaryDir& dir, const QString& name, const library_writer& writer,
              library_layout* layout = nullptr) {
    return test::write_file(dir, name, writer.build(layout));
}

}  // namespace

// The start offset and the text form are separate outputs, and both matter to callers: every later
// read of an appended library depends on the first, and every name and comment on the second.
TEST(n_pb_pblraw, readhdrinfo_locates_the_library_and_its_form) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        QByteArray file;
        int16_t result;
        int32_t start;
        encoding form;
    };
    // The stubs of 1300 and 2000 bytes are not multiples of 512, so a library behind an executable
    // has to be accepted at an unaligned start. The signed case puts further bytes behind the
    // library, so its end is not the end of the file either.
    const Case cases[] = {
        {"ansi library", sample_library(library_form::ansi).build(), 1, 0, encoding::ansi},
        {"unicode library", sample_library(library_form::unicode).build(), 1, 0, encoding::utf16le},
        {"appended", sample_library(library_form::ansi).set_executable(pe_stub(1300)).build(), 1,
         1300, encoding::ansi},
        {"signed",
         sample_library(library_form::unicode)
             .set_executable(pe_stub(2000))
             .set_signature(QByteArray(64, 'C'))
             .build(),
         1, 2000, encoding::utf16le},
        // Failures leave both outputs as they were.
        {"trailer names no header",
         sample_library(library_form::ansi)
             .set_executable(pe_stub(1024))
             .patch([](const library_layout& l) { return l.library_start; }, "XXXX")
             .build(),
         -1, 4711, encoding::utf16le},
        {"a short file without a header", QByteArray(512, 'x'), -1, 4711, encoding::utf16le},
        {"a text file", QByteArray(5000, 't'), -1, 4711, encoding::utf16le},
    };
    const n_pb_pblraw raw;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const scoped_file file(test::write_file(dir, "lib.bin", c.file));
        // 4711 is no start that any of the files has; finding it again after a failure proves that
        // the output was not touched.
        int64_t start = 4711;
        encoding form = encoding::utf16le;
        EXPECT_EQ(raw.of_readhdrinfo(file.number(), start, form), c.result);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(form, c.form);
    }
    int64_t start = 0;
    encoding form = encoding::ansi;
    // A file number of -1, as for a file that could not be opened, is answered with a failure.
    EXPECT_EQ(raw.of_readhdrinfo(-1, start, form), -1);
}

// The same chain is read by file name, by file number, and by file number with an upper limit. The
// first two differ only on a short last block, so each case states both results. The result and
// the buffer are checked separately, because a failed read returns -1 and still leaves the bytes
// gathered so far in the buffer.
TEST(n_pb_pblraw, readrawdata_in_its_three_forms) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    struct Case {
        const char* what;
        QByteArray file;
        int32_t first;
        int32_t by_name, by_handle;
        QByteArray name_payload, handle_payload;
    };
    // A block takes 512 bytes, 10 of them ahead of the payload, which leaves 502 for data. The
    // first block lies at 512 and links to 1024; a link of 0 ends the chain.
    const QByteArray two = block_file({data_block(1024, 502, 'a'), data_block(0, 10, 'b')});
    const QByteArray ab = QByteArray(502, 'a') + QByteArray(10, 'b');
    // The second block keeps 100 of its 512 bytes. That still covers the 10 leading bytes and the
    // 10 payload bytes it claims, so the named form loses nothing and returns 502 + 10 = 512.
    const QByteArray cut =
        block_file({data_block(1024, 502, 'a'), data_block(0, 10, 'b')}).left(1024 + 100);
    // 50 bytes of a block that claims 100.
    const QByteArray claims_more =
        block_file({data_block(1024, 502, 'a'), data_block(0, 100, 'b')}).left(1024 + 50);
    // A stated length is limited to what a block can hold: 600 gives 502 bytes, and -1 gives none,
    // without either counting as a failure. Links are treated more strictly, since one past the
    // end or back into the chain makes the result -1. In the loop, 512 leads to 1024 and back to
    // 512, so each block is taken once and the buffer ends as "ab".
    const Case cases[] = {
        {"two blocks", two, 512, 512, 512, ab, ab},
        {"a first offset of 0", two, 0, 0, 0, "", ""},
        {"a second block past the end", block_file({data_block(9000, 502, 'a')}), 512, -1, -1,
         QByteArray(502, 'a'), QByteArray(502, 'a')},
        {"used length 600", block_file({data_block(0, 600, 'a')}), 512, 502, 502,
         QByteArray(502, 'a'), QByteArray(502, 'a')},
        {"a negative used length", block_file({data_block(0, -1, 'a')}), 512, 0, 0, "", ""},
        // The named form takes a short last block, using only the bytes read.
        {"a last block cut short", cut, 512, 512, -1, ab, QByteArray(502, 'a')},
        {"a last block cut inside the payload it claims", claims_more, 512, 502 + 40, -1,
         QByteArray(502, 'a') + QByteArray(40, 'b'), QByteArray(502, 'a')},
        {"a loop", block_file({data_block(1024, 1, 'a'), data_block(512, 1, 'b')}), 512, -1, -1,
         "ab", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = test::write_file(dir, "chain.bin", c.file);
        // The old content must not survive, not even when nothing is read: a first offset of 0
        // leaves the buffer empty.
        QByteArray data("stale");
        EXPECT_EQ(raw.of_readrawdata(path, c.first, data), c.by_name);
        EXPECT_EQ(data, c.name_payload);
        const scoped_file file(path);
        data = "stale";
        EXPECT_EQ(raw.of_readrawdata(file.number(), c.first, data), c.by_handle);
        EXPECT_EQ(data, c.handle_payload);
    }

    QByteArray data;
    EXPECT_EQ(raw.of_readrawdata(dir.filePath("missing"), 512, data), -1);
    // An offset of 0 means there is no chain, and this is decided before the file matters: the
    // same missing file gives -1 for offset 512 and 0 here.
    EXPECT_EQ(raw.of_readrawdata(dir.filePath("missing"), 0, data), 0);

    const QString path = test::write_file(
        dir, "bounded.bin",
        block_file({data_block(1024, 502, 'a'), data_block(1536, 0, 'b'), data_block(0, 5, 'c')}));
    const scoped_file file(path);
    struct Bounded {
        int32_t first, max, result;
        QByteArray payload;
    };
    // The chain runs 512, 1024, 1536 with 502, 0 and 5 bytes. A limit of 10 ends inside the first
    // block, while a limit of 600 is never reached and yields 502 + 0 + 5 = 507. Starting at 1024
    // passes the empty block and takes 3 of the last block's 5 bytes.
    const Bounded bounded[] = {
        {512, 10, 10, QByteArray(10, 'a')},
        {512, 0, 0, ""},
        {1024, 3, 3, "ccc"},  // a block of length 0 adds nothing, and the walk goes on
        {512, 600, 507, QByteArray(502, 'a') + "ccccc"},
    };
    for (const auto& b : bounded) {
        SCOPED_TRACE(testing::Message() << b.first << "/" << b.max);
        EXPECT_EQ(raw.of_readrawdata(file.number(), b.first, data, b.max), b.result);
        EXPECT_EQ(data, b.payload);
    }
}

// An entry's chain holds its comment ahead of its data, so the reader has to skip the comment's
// length. "w_main.srw" has a comment and "pb_systemclasses.csv" has none, which covers both, and
// the four forms repeat this with the library at the start of the file and behind a stub.
TEST(n_pb_pblraw, getbinarydata_returns_an_entrys_data_without_its_comment) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    struct Form {
        const char* what;
        library_form form;
        std::optional<QByteArray> stub;
        bool sign;
    };
    const Form forms[] = {
        {"ansi", library_form::ansi, std::nullopt, false},
        {"unicode", library_form::unicode, std::nullopt, false},
        {"appended ansi", library_form::ansi, pe_stub(1111), false},
        {"signed unicode", library_form::unicode, pe_stub(1536), true},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.what);
        library_writer writer = sample_library(f.form);
        if (f.stub)
            writer.set_executable(*f.stub);
        if (f.sign)
            writer.set_signature(QByteArray(100, 'C'));
        const QString path = write(dir, "lib.bin", writer);

        QByteArray data;
        EXPECT_EQ(raw.of_getbinarydata(path, QString("w_main.srw"), data), 1);
        EXPECT_EQ(data, source_data(f.form, "forward\r\nglobal type w_main\r\n"));
        EXPECT_EQ(raw.of_getbinarydata(path, QString("pb_systemclasses.csv"), data), 1);
        EXPECT_EQ(data, "333,16513,window\r\n");

        // Names are compared whole and with their case: another case, a missing extension and an
        // unknown name all give 0, as does no name at all. The buffer is replaced only on success,
        // so a caller's earlier data stays.
        data = "unchanged";
        for (const QString& name :
             {QString("W_MAIN.SRW"), QString("w_main"), QString("nothing.srw")}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(raw.of_getbinarydata(path, name, data), 0);
        }
        EXPECT_EQ(raw.of_getbinarydata(path, std::nullopt, data), 0);
        EXPECT_EQ(data, "unchanged");
    }
    QByteArray data("unchanged");
    // The results keep two situations apart: -1 for a file that cannot be opened, and 0 for one
    // that opens but holds no library and so no entry.
    EXPECT_EQ(raw.of_getbinarydata(dir.filePath("missing.pbl"), QString("a.srw"), data), -1);
    EXPECT_EQ(raw.of_getbinarydata(test::write_file(dir, "text.txt", QByteArray(3000, 't')),
                                   QString("a.srw"), data),
              0);
    EXPECT_EQ(data, "unchanged");
}

// The order decides which of two entries with the same name wins. Here the walk meets root, the
// left dup, deep, the right dup, then right. Visiting the right subtree first, or level by level,
// would bring the right dup ahead of deep, and the records below would come in another order.
TEST(n_pb_pblraw, the_walk_visits_a_node_then_its_left_then_its_right_subtree) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    library_writer writer(library_form::unicode);
    writer.add_entry({"root.sru", "R"});
    writer.add_entry({"dup.sru", "from the left"});
    writer.add_entry({"deep.sru", "D"});
    writer.add_entry({"dup.sru", "from the right"});
    writer.add_entry({"right.sru", "X"});
    // root -> left (dup, with a right child holding deep) and right (dup, right)
    writer.set_node_plan({{{0}, 1, 3}, {{1}, -1, 2}, {{2}, -1, -1}, {{3, 4}, -1, -1}});
    const QString path = write(dir, "tree.pbl", writer);
    QByteArray data;
    EXPECT_EQ(raw.of_getbinarydata(path, QString("dup.sru"), data), 1);
    EXPECT_EQ(data, "from the left");  // the whole left subtree comes first
    EXPECT_EQ(raw.of_getbinarydata(path, QString("deep.sru"), data), 1);
    EXPECT_EQ(raw.of_getbinarydata(path, QString("right.sru"), data), 1);
    EXPECT_EQ(data, "X");

    std::vector<s_pb_direntry> records;
    // Five entries give four records, because the two "dup.sru" entries share a name and type and
    // are merged. The record keeps the place of the first one met.
    EXPECT_EQ(raw.of_librarydirectory(path, records), 4);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].s_objectname, "root");
    EXPECT_EQ(records[1].s_objectname, "dup");
    EXPECT_EQ(records[2].s_objectname, "deep");
    EXPECT_EQ(records[3].s_objectname, "right");

    // The handle operations on the same tree.
    const scoped_file file(path);
    int32_t offset = 0, size = 0;
    std::optional<QDateTime> modified;
    library_layout layout;
    writer.build(&layout);
    // Given a node's offset, the search covers that node and the subtrees below it. It hands back
    // where the entry's chain starts and how long it is, without reading the chain.
    EXPECT_EQ(raw.of_readnodeandfind(file.number(), encoding::utf16le, layout.root_node,
                                     QString("deep.sru"), offset, size, modified),
              1);
    EXPECT_EQ(offset, layout.entries[2].blocks.front());
    // The size is the one byte "D"; the entry has no comment to add to it.
    EXPECT_EQ(size, 1);
    EXPECT_FALSE(modified);  // time 0
    // The last node holds only "dup.sru" and "right.sru" and has no children. "deep.sru" sits in
    // the left subtree, out of reach from here.
    EXPECT_EQ(raw.of_readnodeandfind(file.number(), encoding::utf16le, layout.nodes[3].offset,
                                     QString("deep.sru"), offset, size, modified),
              0);
    // A node offset of 0 stands for no node, so the search ends with 0 instead of reading the
    // start of the file.
    EXPECT_EQ(raw.of_readnodeandfind(file.number(), encoding::utf16le, 0, QString("root.sru"),
                                     offset, size, modified),
              0);
}

// One fault must cost no more than what depends on it. The walk notes the fault, drops the broken
// branch or entry and goes on with the rest, so entries elsewhere in the tree are still found. A
// lookup returns 1 when the data was read, 0 when the entry was not met, and -1 when it was met
// but its chain could not be read in full.
TEST(n_pb_pblraw, damaged_trees_and_chains_end_the_walk_without_hanging) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    // root [a] with left [b] and right [c]
    const auto tree = [] {
        // The payload of b, 1200 bytes, needs three blocks (502 + 502 + 196), so its chain has
        // links and a full middle block to damage. The comment on a is there for the cases that
        // change its stated length.
        library_writer writer(library_form::ansi);
        writer.add_entry({"a.sru", "A", "note", 0});
        writer.add_entry({"b.sru", QByteArray(1200, 'b')});
        writer.add_entry({"c.sru", "C"});
        writer.set_node_plan({{{0}, 1, 2}, {{1}, -1, -1}, {{2}, -1, -1}});
        return writer;
    };
    // The damage expected, where the writer put the block that holds it.
    using expected_damage = std::function<library_damage(const library_layout&)>;
    // Expected damage is a function of the layout, because the cases are set up before any file is
    // built and the offsets exist only afterwards. An undamaged result equals a default
    // `library_damage`.
    const expected_damage sound = [](const library_layout&) { return library_damage{}; };
    const auto in_node = [](damage_kind kind, std::size_t node) -> expected_damage {
        return [=](const library_layout& l) { return node_damage(kind, l.nodes[node].offset); };
    };
    // A chain fault is reported at the block that holds it: for a bad link that is the block with
    // the link in it, not the place it points to.
    const auto in_chain = [](damage_kind kind, std::size_t entry, std::size_t block) {
        return expected_damage([=](const library_layout& l) {
            return chain_damage(kind, l.entries[entry].blocks[block]);
        });
    };
    struct lookup {
        QString name;
        int16_t result;
        expected_damage damage;
    };
    struct Case {
        const char* what;
        library_writer writer;
        std::vector<lookup> lookups;
        std::size_t records;
        expected_damage directory_damage;  // the directory reads only the comments' chains
    };
    // Damage can be noted even when the lookup succeeds. With b's left link leading back to the
    // root, c is still found through the root's right link, yet the loop stays on record. It also
    // works the other way round: when the root's right link leads to itself, b is found before
    // that link is followed and the result is sound, while c can no longer be reached, leaving 2
    // records.
    const Case cases[] = {
        // The walk reads the root, b, then finds b's left link back to the root.
        {"a left link back to the root",
         tree().loop_node(1, node_link::left, 0),
         {{"c.sru", 1, in_node(damage_kind::loop, 1)},
          {"none.sru", 0, in_node(damage_kind::loop, 1)}},
         3,
         in_node(damage_kind::loop, 1)},
        // b is found before the root's right link is followed.
        {"the root links to itself",
         tree().loop_node(0, node_link::right, 0),
         {{"b.sru", 1, sound}, {"c.sru", 0, in_node(damage_kind::loop, 0)}},
         2,
         in_node(damage_kind::loop, 0)},
        {"a link past the end",
         tree().set_node_link(0, node_link::left, 0x7FFFFF00),
         {{"b.sru", 0, in_node(damage_kind::link_past_end, 0)},
          {"c.sru", 1, in_node(damage_kind::link_past_end, 0)}},
         2,
         in_node(damage_kind::link_past_end, 0)},
        {"a node without its tag",
         tree().set_node_tag(1, "NODE"),
         {{"b.sru", 0, in_node(damage_kind::bad_tag, 1)},
          {"c.sru", 1, in_node(damage_kind::bad_tag, 1)}},
         2,
         in_node(damage_kind::bad_tag, 1)},
        {"an entry without its tag",
         tree().set_entry_tag("a.sru", "ENT?"),
         {{"a.sru", 0, in_node(damage_kind::entry_without_tag, 0)},
          {"c.sru", 1, in_node(damage_kind::entry_without_tag, 0)}},
         2,
         in_node(damage_kind::entry_without_tag, 0)},
        {"a negative name length",
         tree().set_entry_field("a.sru", entry_field::name_length, -3),
         {{"a.sru", 0, in_node(damage_kind::bad_length, 0)},
          {"b.sru", 1, in_node(damage_kind::bad_length, 0)}},
         2,
         in_node(damage_kind::bad_length, 0)},
        {"a name running past the node",
         tree().set_entry_field("a.sru", entry_field::name_length, 5000),
         {{"a.sru", 0, in_node(damage_kind::bad_length, 0)}},
         2,
         in_node(damage_kind::bad_length, 0)},
        // b's second block, a full one, links back to its first.
        {"a chain that loops",
         tree().loop_chain("b.sru", 1, 0),
         {{"b.sru", -1, in_chain(damage_kind::loop, 1, 1)}, {"a.sru", 1, sound}},
         3,
         sound},
        {"a chain link past the end",
         tree().set_chain_link("b.sru", 0, 0x7FFFFF00),
         {{"b.sru", -1, in_chain(damage_kind::link_past_end, 1, 0)}},
         3,
         sound},
        // b's second block, full and linking on, has lost its tag: the walk
        // goes on past it, but its bytes are not taken as b's.
        {"a chain block without its tag",
         tree().patch([](const library_layout& l) { return l.entries[1].blocks[1]; }, "XXXX"),
         {{"b.sru", -1, in_chain(damage_kind::bad_tag, 1, 1)}, {"a.sru", 1, sound}},
         3,
         sound},
        // The chain holds fewer bytes than the comment the entry states.
        {"a comment longer than the payload",
         tree().set_entry_field("a.sru", entry_field::comment_length, 300),
         {{"a.sru", -1, in_node(damage_kind::size_without_chain, 0)}},
         3,
         sound},
        // The cut falls inside b's first data block.
        {"a file cut inside a chain",
         tree().truncate_to(3 * 512 + 6 * 512 * 3 + 100),
         {{"a.sru", 1, sound}, {"b.sru", -1, in_chain(damage_kind::unreadable_block, 1, 0)}},
         3,
         sound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_layout layout;
        const QString path = write(dir, "damaged.pbl", c.writer, &layout);
        // All lookups share one reader, and sound ones follow damaged ones. They pass only if
        // every lookup starts with an empty damage record.
        for (const auto& l : c.lookups) {
            SCOPED_TRACE(l.name.toStdString());
            QByteArray data("unchanged");
            EXPECT_EQ(raw.of_getbinarydata(path, l.name, data), l.result);
            // This covers -1 as well as 0: bytes gathered from a chain that later proves broken
            // must not reach the caller.
            if (l.result != 1) {
                EXPECT_EQ(data, "unchanged");
            }
            EXPECT_EQ(raw.damage(), l.damage(layout));
        }
        std::vector<s_pb_direntry> records;
        // The directory lists an entry from its node record, so a broken data chain costs no
        // record: b is still counted when its own chain loops.
        EXPECT_EQ(raw.of_librarydirectory(path, records), static_cast<int16_t>(c.records));
        EXPECT_EQ(raw.damage(), c.directory_damage(layout));
    }
}

// Return values are not compared, since what survives the damage differs from round to round. What
// counts is that each call comes back and that the damage it reports lies within the file.
TEST(n_pb_pblraw, random_damage_never_hangs_or_reads_outside) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    library_writer writer(library_form::unicode);
    for (int i = 0; i < 40; ++i)
        writer.add_entry({QString("obj_%1.sru").arg(i), QByteArray(300 + 97 * i, 'x'),
                          i % 3 ? QString() : QString("comment %1").arg(i), entry_time});
    writer.set_entries_per_node(4).set_object_info(
        scc_records(library_form::unicode, {{"obj_1.sru", "1.0"}}));
    const QByteArray sound = writer.build();
    // The seed is fixed, so each run damages the same bytes and a failure can be repeated. The
    // product wraps at 32 bits, which is well defined for unsigned values; the shift drops the
    // lowest bits, which repeat soonest in a generator of this kind.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = sound;
        // Between 1 and 8 bytes are overwritten: the remainder runs from 0 to 7. The same position
        // may be hit twice, and a byte may receive the value it had.
        for (int flips = 1 + next() % 8; flips > 0; --flips) {
            const qsizetype at = next() % damaged.size();
            damaged[at] = static_cast<char>(next());
        }
        // Every fifth round, beginning with round 0, also cuts the file. The new length may be as
        // small as 0, and then no offset could satisfy the bounds below, so nothing but a sound
        // result would pass.
        if (round % 5 == 0)
            damaged.truncate(next() % damaged.size());
        const QString path = test::write_file(dir, "fuzz.pbl", damaged);
        // Damage noted lies in the file: every walk notes the block that holds
        // the fault, and every block it names was read from the file.
        const auto expect_within_file = [&](const char* operation) {
            SCOPED_TRACE(operation);
            // `damage` refers to the reader's own record, which the next operation replaces; this
            // is why the check runs after each call and not once at the end of the round.
            const library_damage& damage = raw.damage();
            // The three ways to ask whether something was found must agree: the flag, the walk
            // named in the record, and an empty message.
            EXPECT_EQ(damage.sound(), damage.walk == damage_walk::none);
            EXPECT_EQ(damage.sound(), damage_message(damage).isEmpty());
            if (!damage.sound()) {
                EXPECT_GE(damage.offset, 0);
                EXPECT_LT(damage.offset, damaged.size());
            }
        };
        std::vector<s_pb_direntry> records;
        raw.of_librarydirectory(path, records);
        expect_within_file("directory");
        QByteArray data;
        // This entry was added last and has the largest payload, 300 + 97 * 39 = 4083 bytes. Its
        // chain spans nine blocks, so random damage has many places to hit it.
        raw.of_getbinarydata(path, QString("obj_39.sru"), data);
        expect_within_file("binary data");
        encoding form = encoding::ansi;
        std::optional<QDateTime> date;
        QString comment;
        raw.of_libraryinfo(path, form, date, comment);
        expect_within_file("library information");
    }
}

// The header alone supplies the form, the time and the comment; these libraries have no entries.
// The stored time is UTC and the result local, so 19:36:27 UTC in March reads 20:36:27 in the zone
// set here.
TEST(n_pb_pblraw, libraryinfo_reads_the_header_time_and_comment) {
    const test::scoped_time_zone zone(test::central_europe);
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    struct Case {
        const char* what;
        library_writer writer;
        encoding form;
        std::optional<QDateTime> date;
        QString comment;
    };
    // 256 characters fill the comment field to the last one and leave no room for a terminator. A
    // reader that relies on a NUL would run into the bytes behind the field.
    const QString full(256, QChar(u'c'));
    const Case cases[] = {
        {"ansi",
         library_writer(library_form::ansi)
             .set_library_time(1330716987)
             .set_library_comment("Samples"),
         encoding::ansi, QDateTime({2012, 3, 2}, {20, 36, 27}), "Samples"},
        // The header of the example: the time 2012-03-02 19:36:27 UTC, no comment.
        {"appended unicode",
         library_writer(library_form::unicode)
             .set_library_time(1330716987)
             .set_executable(pe_stub(700)),
         encoding::utf16le, QDateTime({2012, 3, 2}, {20, 36, 27}), ""},
        {"no time", library_writer(library_form::ansi).set_library_comment("x"), encoding::ansi,
         std::nullopt, "x"},
        // A full comment has no NUL and stops at its field's end.
        {"a full ansi comment", library_writer(library_form::ansi).set_library_comment(full),
         encoding::ansi, std::nullopt, full},
        {"a full unicode comment", library_writer(library_form::unicode).set_library_comment(full),
         encoding::utf16le, std::nullopt, full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write(dir, "lib.pbl", c.writer);
        // Each output starts with a value the case does not expect: the opposite form, a date that
        // is present though invalid, and an old comment. The case without a time thus proves that
        // the date is cleared, not merely left alone.
        encoding form = c.form == encoding::ansi ? encoding::utf16le : encoding::ansi;
        std::optional<QDateTime> date = QDateTime();
        QString comment = "old";
        EXPECT_EQ(raw.of_libraryinfo(path, form, date, comment), 1);
        EXPECT_EQ(form, c.form);
        ASSERT_EQ(date.has_value(), c.date.has_value());
        if (date) {
            // Date and time are compared as clock fields, which is what the caller shows, after
            // the check above has made sure that either both values exist or neither does.
            EXPECT_EQ(date->date(), c.date->date());
            EXPECT_EQ(date->time(), c.date->time());
        }
        EXPECT_EQ(comment, c.comment);
    }
    // The third file begins with the header tag but ends after 9 bytes, so the tag alone must not
    // be enough. Unlike a lookup by name, which gives 0 for a text file, this call answers -1 for
    // all three, and it leaves date and comment as they were.
    for (const QString& path :
         {test::write_file(dir, "text.txt", QByteArray(2000, 't')), dir.filePath("missing.pbl"),
          test::write_file(dir, "short.pbl", QByteArray("HDR*Power"))}) {
        SCOPED_TRACE(path.toStdString());
        encoding form = encoding::ansi;
        std::optional<QDateTime> date;
        QString comment = "old";
        EXPECT_EQ(raw.of_libraryinfo(path, form, date, comment), -1);
        EXPECT_FALSE(date);
        EXPECT_EQ(comment, "old");
    }
}

// One object is stored as up to two entries, a source and a compiled one, and appears as a single
// record with two halves. The UTC zone keeps the local times equal to the stored ones, so they can
// be compared directly.
TEST(n_pb_pblraw, the_directory_merges_source_and_compiled_entries) {
    const test::scoped_time_zone zone("UTC0");
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ansi" : "unicode");
        library_writer writer = sample_library(form);
        writer.add_entry({"ob.exe", "MZ", QString(), entry_time});
        writer.add_entry({"W_MAIN.SRW", "upper", "dropped", entry_time});
        writer.add_entry({"noext", "n"});
        writer.add_entry({"n_proxy.srj", "j"});
        writer.add_entry({"only.udo", compiled_class_data(333, 1, 0, 0)});
        writer.set_entries_per_node(3);  // several node blocks
        const QString path = write(dir, "lib.pbl", writer);

        std::vector<s_pb_direntry> records(2);  // emptied first
        // The sample's four entries give three records, as "w_main.srw" and "w_main.win" share
        // one. The five entries added here each make their own, for 3 + 5 = 8. The two records
        // passed in are not counted.
        EXPECT_EQ(raw.of_librarydirectory(path, records), 8);
        const auto find = [&](const QString& name, const QString& type) -> const s_pb_direntry* {
            for (const auto& r : records) {
                if (r.s_objectname == name && r.s_objecttype == type)
                    return &r;
            }
            return nullptr;
        };
        const s_pb_direntry* w_main = find("w_main", "srw");
        ASSERT_TRUE(w_main);
        EXPECT_EQ(w_main->s_comment, "Main window");
        EXPECT_EQ(w_main->dt_modified, QDateTime::fromSecsSinceEpoch(entry_time, Qt::UTC));
        EXPECT_EQ(w_main->dt_compiled, QDateTime::fromSecsSinceEpoch(entry_time + 60, Qt::UTC));
        // Sizes are in bytes and include the comment, whose characters take two bytes in a Unicode
        // library. "Main window" thus adds 11 bytes or 22 to the source.
        const int w = form == library_form::unicode ? 2 : 1;
        EXPECT_EQ(w_main->l_sourcesize,
                  11 * w + source_data(form, "forward\r\nglobal type w_main\r\n").size());
        EXPECT_EQ(w_main->l_compiledsize, 64);
        EXPECT_GT(w_main->l_sourceoffset, 0);
        EXPECT_GT(w_main->l_compiledoffset, 0);

        const s_pb_direntry* csv = find("pb_systemclasses.csv", "csv");
        ASSERT_TRUE(csv);
        // A type that is neither source nor a known compiled one goes into the compiled half, so
        // its time and its size of 18 bytes are found there and the modified time stays empty.
        EXPECT_FALSE(csv->dt_modified);
        EXPECT_TRUE(csv->dt_compiled);
        EXPECT_EQ(csv->l_compiledsize, 18);
        ASSERT_TRUE(find("ob.exe", "exe"));
        const s_pb_direntry* upper = find("W_MAIN.SRW", "SRW");  // not recognised: compiled half
        ASSERT_TRUE(upper);
        // The compiled half does not pass its comment on, yet the comment still counts in the
        // size: "dropped" takes 7 characters, and "upper" 5 bytes.
        EXPECT_EQ(upper->s_comment, "");
        EXPECT_EQ(upper->l_compiledsize, 7 * w + 5);
        ASSERT_TRUE(find("noext", ""));
        const s_pb_direntry* proxy = find("n_proxy", "srj");
        ASSERT_TRUE(proxy);
        EXPECT_EQ(proxy->l_sourcesize, 1);
        const s_pb_direntry* only =
            find("only", "sru");  // compiled only, filed under the source type
        ASSERT_TRUE(only);
        // Without a source entry the source half stays empty. A size and offset of 0 and a missing
        // time are how a caller recognises an object that exists in compiled form only.
        EXPECT_FALSE(only->dt_modified);
        EXPECT_EQ(only->l_sourcesize, 0);
        EXPECT_EQ(only->l_sourceoffset, 0);
        EXPECT_TRUE(find("d_list", "srd"));
    }

    std::vector<s_pb_direntry> records(3);
    // A file that cannot be opened gives -1 and one without a library gives 0, but the caller's
    // records are emptied in both cases, so rows of an earlier library cannot remain.
    EXPECT_EQ(raw.of_librarydirectory(dir.filePath("missing.pbl"), records), -1);
    EXPECT_TRUE(records.empty());
    records.resize(3);
    EXPECT_EQ(
        raw.of_librarydirectory(test::write_file(dir, "t.txt", QByteArray(900, 't')), records), 0);
    EXPECT_TRUE(records.empty());
}

// Versions are not part of an entry. They sit in a chain named by the header and are matched to
// the finished records by name and type, so this step has to follow the tree walk.
TEST(n_pb_pblraw, source_control_versions_come_from_the_object_info_chain) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    struct Case {
        const char* what;
        library_form form;
        QByteArray chain;
        std::optional<QByteArray> stub;
        QString w_main_version, d_list_version;
    };
    // Besides the repeated pair, the list has two names that match no entry of the sample. They
    // must be passed over without creating a record, which the count of 3 below confirms.
    const auto pairs = [](library_form form) {
        return scc_records(form, {{"w_main.srw", "1.1"},
                                  {"unknown.srw", "9.9"},
                                  {"noext", "3"},
                                  {"d_list.srd", "2.0"},
                                  {"w_main.srw", "1.2"}});  // a later pair wins
    };
    // The appended library carries the same chain as the first case and still yields no versions,
    // so the stub alone makes the difference. Check-out records use the same chain for other
    // content, which must not be read as versions.
    const Case cases[] = {
        {"ansi", library_form::ansi, pairs(library_form::ansi), std::nullopt, "1.2", "2.0"},
        {"unicode", library_form::unicode, pairs(library_form::unicode), std::nullopt, "1.2",
         "2.0"},
        {"appended: no versions", library_form::ansi, pairs(library_form::ansi), pe_stub(600), "",
         ""},
        {"check-out records", library_form::ansi,
         checkout_records({{"lib.pbl", "w_main.srw", "me"}}), std::nullopt, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = sample_library(c.form);
        writer.set_object_info(c.chain);
        if (c.stub)
            writer.set_executable(*c.stub);
        std::vector<s_pb_direntry> records;
        EXPECT_EQ(raw.of_librarydirectory(write(dir, "scc.pbl", writer), records), 3);
        for (const auto& r : records) {
            const QString expected = r.s_objectname == "w_main"   ? c.w_main_version
                                     : r.s_objectname == "d_list" ? c.d_list_version
                                                                  : QString();
            EXPECT_EQ(r.s_version, expected);
        }
    }

    // Handle operation: 0 without a chain, 1 with one whatever it holds; a
    // chain whose length differs from the header's stores nothing.
    const auto scc_result = [&](library_writer writer, std::vector<s_pb_direntry>& records) {
        const QString path = write(dir, "direct.pbl", writer);
        const scoped_file file(path);
        return raw.of_readsccinfo(file.number(), encoding::ansi, records);
    };
    // The operation on an open file only fills in versions of records that already exist, so one
    // is prepared by hand with the name and type split as the directory would split them.
    std::vector<s_pb_direntry> records(1);
    records[0].s_objectname = "w_main";
    records[0].s_objecttype = "srw";
    EXPECT_EQ(scc_result(sample_library(library_form::ansi), records), 0);
    // The header now states 5 bytes for a longer chain. The result stays 1, because a chain is
    // present, but the mismatch keeps the version empty.
    EXPECT_EQ(scc_result(sample_library(library_form::ansi)
                             .set_object_info(pairs(library_form::ansi))
                             .patch_i32([](const library_layout&) { return 288; }, 5),
                         records),
              1);
    EXPECT_EQ(records[0].s_version, "");
    EXPECT_EQ(
        scc_result(sample_library(library_form::ansi).set_object_info(pairs(library_form::ansi)),
                   records),
        1);
    EXPECT_EQ(records[0].s_version, "1.2");
    EXPECT_EQ(records.size(), 1u);  // never adds a record

    // A header that names no chain but states a length for it: no chain,
    // and the header's fault noted, as the object-info read notes it.
    raw.clear_damage();
    // The sample has no object info, so a stated length of 40 contradicts the missing chain. The
    // result is 0, as for a header that states nothing.
    EXPECT_EQ(scc_result(sample_library(library_form::ansi)
                             .patch_i32([](const library_layout&) { return 288; }, 40),
                         records),
              0);
    // The fault lies in the header itself, at offset 0 of the file, and not in a chain block,
    // hence the location walk.
    EXPECT_EQ(raw.damage(), (library_damage{damage_kind::bad_length, 0, damage_walk::location}));
}

// The versions come only from a sound chain that holds the length its header
// states: a walk goes on past a block without its tag, whose bytes may be
// another's, and the count it reads then still matches.
TEST(n_pb_pblraw, a_damaged_source_control_chain_gives_no_version) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    // The pair for "w_main.srw" comes first, and 60 more push the chain past the 502 bytes of one
    // block. The damage then goes into the second block, and the version must be dropped even
    // though its own pair stands at the head of the chain.
    std::vector<std::pair<QString, QString>> pairs{{"w_main.srw", "1.1"}};
    for (int i = 0; i < 60; ++i)
        pairs.push_back({QStringLiteral("w_%1.srw").arg(i + 10), QStringLiteral("1.%1").arg(i)});
    const QByteArray chain = scc_records(library_form::ansi, pairs);
    ASSERT_GT(chain.size(), 502);
    const auto middle = [](const library_layout& l) { return l.object_info_blocks.at(1); };
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        damage_kind kind;  // at the chain's second block
        QString version;
    };
    const Case cases[] = {
        {"sound", [](library_writer&) {}, damage_kind::none, "1.1"},
        {"its second block has lost its tag", [&](library_writer& w) { w.patch(middle, "XXXX"); },
         damage_kind::bad_tag, ""},
        {"its second block states 503 bytes",
         [&](library_writer& w) {
             // The used length sits 8 bytes into a block, low byte first: F7 01 is 0x01F7 = 503,
             // one more than a block can hold. A plain chain read would cut such a length to 502
             // and go on; here it has to be noted as damage and refuse the whole chain.
             w.patch([&](const library_layout& l) { return middle(l) + 8; },
                     QByteArray("\xF7\x01", 2));
         },
         damage_kind::bad_length, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = sample_library(library_form::ansi);
        writer.set_object_info(chain);
        c.damage(writer);
        // This extra build only fetches the layout, so that the offset of the second block is
        // known when the damage is compared.
        library_layout layout;
        writer.build(&layout);
        ASSERT_GE(layout.object_info_blocks.size(), 2u);
        std::vector<s_pb_direntry> records;
        EXPECT_EQ(raw.of_librarydirectory(write(dir, "scc.pbl", writer), records), 3);
        for (const auto& r : records) {
            SCOPED_TRACE(r.s_objectname.toStdString());
            // The other two records expect an empty version in every case, since the chain has no
            // pair for them.
            EXPECT_EQ(r.s_version, r.s_objectname == "w_main" ? c.version : QString());
        }
        const library_damage expected =
            c.kind == damage_kind::none
                ? library_damage{}
                : library_damage{c.kind, middle(layout), damage_walk::object_info};
        EXPECT_EQ(raw.damage(), expected);
    }
}

// The extension alone decides which half of a record an entry fills and what type the record gets.
// A compiled extension is translated to its source counterpart, so that both entries of an object
// meet in one record whichever comes first.
TEST(n_pb_pblraw, insertorupdateentry_files_each_entry_by_its_extension) {
    const n_pb_pblraw raw;
    struct Case {
        QString name;
        QString record_name, record_type;
        bool compiled;
    };
    // A recognised extension is cut from the name: "w_main.win" becomes "w_main" with type "srw".
    // For others the full name is kept and the extension is only copied to the type, as with
    // "n.sruu". A name that would be empty without its extension, such as ".srd", also stays
    // whole.
    const Case cases[] = {
        {"w_main.srw", "w_main", "srw", false},
        {"w_main.win", "w_main", "srw", true},
        {"d_x.dwo", "d_x", "srd", true},
        {"s.xxy", "s", "srx", true},
        {"p.srp", "p", "srp", false},
        {"q.srq", "q", "srq", false},
        {"a.pra", "a", "pra", false},
        {"a.prp", "a", "prp", false},
        {"pb_systemclasses.csv", "pb_systemclasses.csv", "csv", true},
        {"W_MAIN.SRW", "W_MAIN.SRW", "SRW", true},  // extensions compare case-sensitively
        {"n.sruu", "n.sruu", "sruu", true},
        {"noext", "noext", "", true},
        {".srd", ".srd", "srd", false},
        {".dwo", ".dwo", "srd", true},
        {"x.?", "x.?", "?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        std::vector<s_pb_direntry> records;
        const QDateTime when = QDateTime::fromSecsSinceEpoch(entry_time, Qt::UTC);
        EXPECT_EQ(raw.of_insertorupdateentry(records, c.name, when, 10, 512, "c"), 1);
        ASSERT_EQ(records.size(), 1u);
        const auto& r = records[0];
        EXPECT_EQ(r.s_objectname, c.record_name);
        EXPECT_EQ(r.s_objecttype, c.record_type);
        // Exactly one half is filled. A source entry sets the modified time, the source offset and
        // the comment; a compiled one sets the compiled time and size, and the comment is dropped.
        EXPECT_EQ(r.dt_compiled.has_value(), c.compiled);
        EXPECT_EQ(r.dt_modified.has_value(), !c.compiled);
        EXPECT_EQ(r.l_compiledsize, c.compiled ? 10 : 0);
        EXPECT_EQ(r.l_sourceoffset, c.compiled ? 0 : 512);
        EXPECT_EQ(r.s_comment, c.compiled ? QString() : QStringLiteral("c"));
    }

    std::vector<s_pb_direntry> records;
    // A name of blanks counts as no name. Both are refused with -1 before anything is added.
    EXPECT_EQ(raw.of_insertorupdateentry(records, QString("   "), std::nullopt, 1, 1, ""), -1);
    EXPECT_EQ(raw.of_insertorupdateentry(records, std::nullopt, std::nullopt, 1, 1, ""), -1);
    EXPECT_TRUE(records.empty());
    // Either half first: one record. ".srd" and ".dwo" stay apart.
    for (const char* name : {"w.win", "w.srw", ".srd", ".dwo", "w.win"})
        raw.of_insertorupdateentry(records, QString::fromUtf8(name), std::nullopt, 1, 2, "");
    // "w.win", "w.srw" and the second "w.win" end in one record. ".srd" and ".dwo" both get the
    // type "srd" but keep different names, which makes two more.
    EXPECT_EQ(records.size(), 3u);
}

// Reading a node adds to the caller's records and does not empty them first, unlike the directory
// call. "w.win" is looked up as "w" with type "srw", which the first two records both match; only
// the first receives the 8 bytes, and the third differs in type.
TEST(n_pb_pblraw, the_walk_merges_into_the_first_matching_record_already_there) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    library_layout layout;
    const QString path =
        write(dir, "one.pbl", library_writer(library_form::ansi).add_entry({"w.win", "compiled"}),
              &layout);
    std::vector<s_pb_direntry> records(3);
    for (auto& r : records) {
        r.s_objectname = "w";
        r.s_objecttype = "srw";
    }
    records[2].s_objecttype = "sru";
    const scoped_file file(path);
    raw.of_readnode(file.number(), encoding::ansi, layout.root_node, records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].l_compiledsize, 8);
    EXPECT_EQ(records[1].l_compiledsize, 0);
    EXPECT_EQ(records[2].l_compiledsize, 0);
}

// The length counts characters and is limited to 512, whatever the caller asks for. A length or an
// offset of 0 gives an empty text, and so does an offset of 5000 in this file of 2048 bytes.
TEST(n_pb_pblraw, readstring_reads_a_bounded_text_at_an_offset) {
    QTemporaryDir dir;
    const n_pb_pblraw raw;
    QByteArray bytes(2048, 'a');
    bytes.replace(1500, 1, QByteArray(1, '\0'));
    const scoped_file file(test::write_file(dir, "text.bin", bytes));
    EXPECT_EQ(raw.of_readstring(file.number(), 10, 0, encoding::ansi), "");
    EXPECT_EQ(raw.of_readstring(file.number(), 0, 5, encoding::ansi), "");
    EXPECT_EQ(raw.of_readstring(file.number(), 10, 5, encoding::ansi), "aaaaa");
    EXPECT_EQ(raw.of_readstring(file.number(), 10, 600, encoding::ansi).size(), 512);
    // 512 characters of UTF-16 take 1024 bytes, from 10 up to 1034, which still ends ahead of the
    // NUL at 1500. A limit counted in bytes would return half as many.
    EXPECT_EQ(raw.of_readstring(file.number(), 10, 600, encoding::utf16le).size(), 512);
    EXPECT_EQ(raw.of_readstring(file.number(), 1490, 50, encoding::ansi).size(),
              10);  // a NUL ends it
    EXPECT_EQ(raw.of_readstring(file.number(), 5000, 5, encoding::ansi), "");
}

}  // namespace tarnvik
