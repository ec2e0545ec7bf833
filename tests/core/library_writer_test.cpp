/*
 * Checks the files that library_writer produces against fixed offsets of the container: header,
 * node tree, data chains, bitmap, executable trailer and signature. A test describes a library,
 * builds it, and then reads the raw bytes through byte_view, with the returned layout telling
 * where the blocks were placed. The last tests compare writing to disk with building in memory,
 * expect exceptions for impossible requests, and read a large library back with n_pb_pblraw.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "base/byte_view.h"
#include "base/text_codec.h"
#include "core/n_pb_pblraw.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

// The synthetic library writer, checked byte by byte against the container
// layout, so that the readers' tests stand on a sound file.

namespace {

// The length is in bytes, so a Unicode field needs twice its character count. Callers may pass a
// whole fixed-width field: the text is expected to end at its NUL, as with the 12 letters of
// "PowerBuilder" in a 14-byte field.
QString text_at(const QByteArray& file, int64_t at, int64_t bytes, library_form form) {
    return decode_text(byte_view(file).slice(at, bytes).bytes(),
                       form == library_form::unicode ? encoding::utf16le : encoding::ansi);
}

// The number is padded to three digits, so that names sort as their numbers do. Entry i differs
// from its neighbours in data size (10 + i) and time (1000 + i), and the odd ones carry a comment.
library_writer many_entries(library_form form, int count, int per_node) {
    library_writer writer(form);
    for (int i = count - 1; i >= 0; --i)  // added out of order
        writer.add_entry({QString("n_obj_%1.sru").arg(i, 3, 10, QChar('0')),
                          QByteArray(10 + i, 'd'), i % 2 ? QString("c%1").arg(i) : QString(),
                          1000u + i});
    writer.set_entries_per_node(per_node);
    return writer;
}

}  // namespace

// Text fields double in width in the Unicode form while numbers keep theirs, which gives the two
// sets of offsets. The comment starts at 28 and takes 256 bytes in ANSI, so the object-info link
// follows at 284; in Unicode 46 + 512 gives 558.
TEST(library_writer, the_header_carries_version_time_comment_and_object_info) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        const bool unicode = form == library_form::unicode;
        SCOPED_TRACE(unicode ? "unicode" : "ansi");
        library_layout layout;
        const QByteArray file = library_writer(form)
                                    .set_library_time(1330716987)
                                    .set_library_comment("Samples")
                                    .set_object_info(scc_records(form, {{"a.srw", "1"}}))
                                    .build(&layout);
        const byte_view v(file);
        EXPECT_TRUE(v.has_tag(0, "HDR*"));
        EXPECT_EQ(text_at(file, 4, unicode ? 28 : 14, form), "PowerBuilder");
        // The second byte tells the forms apart: in UTF-16LE it is the zero half of 'P', in ANSI
        // already the next letter.
        EXPECT_EQ(v.u8(5), unicode ? 0 : 'o');
        EXPECT_EQ(text_at(file, unicode ? 32 : 18, unicode ? 8 : 4, form), "0600");
        EXPECT_EQ(v.u32(unicode ? 40 : 22), 1330716987u);
        EXPECT_EQ(text_at(file, unicode ? 46 : 28, unicode ? 512 : 256, form), "Samples");
        ASSERT_EQ(layout.object_info_blocks.size(), 1u);
        EXPECT_EQ(v.i32(unicode ? 558 : 284), layout.object_info_blocks[0]);
        EXPECT_EQ(v.i32(unicode ? 562 : 288), scc_records(form, {{"a.srw", "1"}}).size());
        // The header fills one block in ANSI and two in Unicode. One bitmap block follows, then
        // the root node, hence 1024 and 1536.
        EXPECT_TRUE(v.has_tag(unicode ? 1024 : 512, "FRE*"));
        EXPECT_EQ(layout.root_node, unicode ? 1536 : 1024);
        EXPECT_TRUE(v.has_tag(layout.root_node, "NOD*"));
        EXPECT_EQ(file.size() % 512, 0);
    }
}

TEST(library_writer, nodes_form_a_search_tree_with_consistent_headers) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::unicode ? "unicode" : "ansi");
        library_layout layout;
        const library_writer writer = many_entries(form, 23, 3);
        const QByteArray file = writer.build(&layout);
        const byte_view v(file);
        const int64_t name_at = writer.entry_field_offset(entry_field::name);
        // 23 entries at three to a node need eight nodes, the last of them not full.
        ASSERT_EQ(layout.nodes.size(), 8u);
        int entries = 0;
        // Walk from the root: every name of a left subtree sorts before the
        // node's names, every name of a right subtree after them.
        const std::function<void(int64_t, int64_t, const QString&, const QString&)> check =
            [&](int64_t at, int64_t parent, const QString& low, const QString& high) {
                // Offset 0 holds the header, so a link of 0 can stand for no child, and the
                // recursion ends here.
                if (at == 0)
                    return;
                SCOPED_TRACE(at);
                // A failed ASSERT returns from the lambda, not from the test: this subtree is
                // given up, and the entry count at the end then falls short as well.
                ASSERT_TRUE(v.has_tag(at, "NOD*"));
                EXPECT_EQ(v.i32(at + 8), parent);
                const int16_t count = *v.i16(at + 20);
                int64_t p = at + 32;
                QString first, last;
                for (int i = 0; i < count; ++i) {
                    ASSERT_TRUE(v.has_tag(p, "ENT*"));
                    // The two bytes before the name hold its length in bytes. The next record
                    // starts right after the name, so a wrong length would make the next tag check
                    // fail.
                    const int16_t name_length = *v.i16(p + name_at - 2);
                    const QString name = text_at(file, p + name_at, name_length, form);
                    // An empty low sorts before any name and needs no special case; an empty high
                    // means no upper limit and has to be tested for.
                    EXPECT_GT(name, low);
                    EXPECT_TRUE(high.isEmpty() || name < high);
                    if (first.isEmpty() || name < first)
                        first = name;
                    if (last.isEmpty() || name > last)
                        last = name;
                    p += name_at + name_length;
                    ++entries;
                }
                EXPECT_EQ(*v.u16(at + 16), 3072 - (p - at));  // free bytes
                // The node header points to its lowest name at +22 and its highest at +18, both
                // counted from the node's start. 64 bytes are enough for these 13-character names
                // in either form.
                EXPECT_EQ(text_at(file, at + *v.u16(at + 22), 64, form), first);
                EXPECT_EQ(text_at(file, at + *v.u16(at + 18), 64, form), last);
                EXPECT_FALSE(v.has_tag(p, "ENT*"));
                // The left subtree keeps the lower limit and gets this node's first name as its
                // upper one; the right subtree gets the last name as its lower limit. The limits
                // thus narrow on the way down, and a name misplaced several levels below is still
                // caught.
                check(*v.i32(at + 4), at, low, first);
                check(*v.i32(at + 12), at, last, high);
            };
        check(layout.root_node, 0, "", "");
        EXPECT_EQ(entries, 23);
    }
}

TEST(library_writer, chains_hold_the_comment_then_the_data) {
    const library_form form = library_form::unicode;
    library_writer writer(form);
    writer.add_entry({"w_a.srw", QByteArray(1200, 'x'), "abc", 7});
    writer.add_entry({"d_b.srd", datawindow_source_data(form, "9"), "cm", 8});
    writer.add_entry({"d_b.dwo", compiled_datawindow_data("PDW1250")});
    writer.add_entry({"w_a.win", compiled_class_data(333, 16513, 11, 12)});
    writer.add_entry({"o.udo", compiled_class_data(79, 42, 13, 14)});
    // Descending chains put the first block at the highest offset, so that a reader has to follow
    // the links and cannot simply read on.
    writer.set_descending_chains(true);
    library_layout layout;
    const QByteArray file = writer.build(&layout);
    const byte_view v(file);

    // w_a.srw: 6 comment bytes and 1,200 data bytes in three blocks, descending.
    const auto& a = layout.entries[0];
    // A 512-byte block has a 10-byte header and carries up to 502 bytes. 1,206 bytes fill two
    // blocks and put 202 in a third. The layout lists entries in the order they were added, so
    // w_a.srw is number 0 although d_b.srd sorts before it.
    ASSERT_EQ(a.blocks.size(), 3u);
    EXPECT_GT(a.blocks[0], a.blocks[1]);
    EXPECT_EQ(a.payload_size, 1206);
    EXPECT_EQ(v.i32(a.record + 12), a.blocks[0]);  // first block link (Unicode offsets)
    EXPECT_EQ(v.i32(a.record + 16), 1206);         // the size counts the comment
    EXPECT_EQ(v.u32(a.record + 20), 7u);
    EXPECT_EQ(v.i16(a.record + 24), 3);  // comment length in characters
    QByteArray payload;
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        const int64_t b = a.blocks[i];
        EXPECT_TRUE(v.has_tag(b, "DAT*"));
        // Every block links to the next one of the chain, and the last one holds 0.
        EXPECT_EQ(v.i32(b + 4), i + 1 < a.blocks.size() ? a.blocks[i + 1] : 0);
        payload += v.slice(b + 10, *v.i16(b + 8)).bytes().toByteArray();
    }
    EXPECT_EQ(payload, encode_utf16le(u"abc") + QByteArray(1200, 'x'));

    // First blocks as the entry reader finds them.
    const int64_t dw_source = layout.entries[1].blocks[0];
    // The data starts behind the 10-byte block header and the comment "cm", two characters of two
    // bytes.
    EXPECT_EQ(text_at(file, dw_source + 10 + 2 * 2, 20, form), "release 9;");
    const int64_t pdw = layout.entries[2].blocks[0];
    // This entry has no comment, so its payload starts with the data, and the tag is in single
    // bytes even in a Unicode library.
    EXPECT_EQ(v.slice(pdw + 10, 7).bytes(), "PDW1250");
    const int64_t win = layout.entries[3].blocks[0];
    // Where the second number stands depends on the first: for 333 it is 4 bytes into the payload,
    // for 79 it is 32 bytes in. The 42 expected at udo + 42 is the value passed above, not the
    // offset.
    EXPECT_EQ(v.i16(win + 10), 333);
    EXPECT_EQ(v.i16(win + 14), 16513);
    EXPECT_EQ(v.u32(win + 22), 11u);
    EXPECT_EQ(v.u32(win + 26), 12u);
    const int64_t udo = layout.entries[4].blocks[0];
    EXPECT_EQ(v.i16(udo + 10), 79);
    EXPECT_EQ(v.i16(udo + 42), 42);
}

TEST(library_writer, overlapped_chains_and_nodes_lie_step_bytes_apart) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::unicode ? "unicode" : "ansi");
        library_writer writer(form);
        writer.add_entry({"root.sru", "r"});
        writer.add_entry({"big.sru", QByteArray(3000, 'b')});  // 6 blocks, 3,072 bytes
        writer.set_object_info(QByteArray(600, 'i'));          // 2 blocks
        writer.set_free_blocks(8);                             // 4,096 bytes
        writer.overlap_chain("big.sru", 10).overlap_object_info(16).overlap_nodes();
        library_layout layout;
        const QByteArray file = writer.build(&layout);
        const byte_view v(file);

        // Blocks whose 512 bytes lie inside the chain's bytes: (3,072 - 512) / 10 + 1.
        const int64_t big = layout.entries[1].blocks.front();
        // A step of 10 equals the length of a block header, so the headers lie end to end without
        // overwriting one another, while every block still claims 502 payload bytes that run over
        // its successors.
        for (int i = 0; i < 257; ++i) {
            const int64_t at = big + 10 * i;
            EXPECT_TRUE(v.has_tag(at, "DAT*"));
            EXPECT_EQ(v.i32(at + 4), i < 256 ? at + 10 : 0);
            EXPECT_EQ(v.i16(at + 8), 502);
        }
        // (1,024 - 512) / 16 + 1 blocks of the object-info chain.
        const int64_t info = layout.object_info_blocks.front();
        EXPECT_EQ(v.i32(info + 16 * 31 + 4), info + 16 * 32);
        EXPECT_EQ(v.i32(info + 16 * 32 + 4), 0);

        // Nodes of a 32-byte header and one record: "ENT*", the version, the
        // fields and the name "o_00000.sru" with its NUL.
        const int w = form == library_form::unicode ? 2 : 1;
        // The step is 68 bytes in ANSI and 84 in Unicode.
        const int64_t step = 32 + 4 + 4 * w + 16 + 12 * w;
        // A node claims 3,072 bytes, so the last one must start within the first 1,024 of the
        // 4,096 free bytes. Integer division gives 1024 / 68 + 1 = 16 nodes in ANSI and 1024 / 84
        // + 1 = 13 in Unicode.
        const int64_t nodes = (4096 - 3072) / step + 1;
        EXPECT_EQ(v.i32(layout.root_node + 4), layout.free_blocks.front());
        for (int64_t i = 0; i < nodes; ++i) {
            const int64_t at = layout.free_blocks.front() + i * step;
            EXPECT_TRUE(v.has_tag(at, "NOD*"));
            EXPECT_EQ(v.i32(at + 4), i + 1 < nodes ? at + step : 0);
            EXPECT_EQ(v.i16(at + 20), 1);
            EXPECT_TRUE(v.has_tag(at + 32, "ENT*"));
            EXPECT_EQ(text_at(file, at + *v.u16(at + 22), 11 * w, form),
                      library_writer::overlap_entry_name(static_cast<int>(i)));
        }
    }
}

TEST(library_writer, the_bitmap_marks_exactly_the_blocks_in_use) {
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 90; ++i)  // about 4,600 blocks: two bitmap blocks
        writer.add_entry({QString("e%1.sru").arg(i), QByteArray(25000, 'z')});
    writer.set_free_blocks(5);
    library_layout layout;
    const QByteArray file = writer.build(&layout);
    const byte_view v(file);
    ASSERT_EQ(layout.bitmap_blocks.size(), 2u);
    EXPECT_EQ(v.i32(layout.bitmap_blocks[0] + 4), layout.bitmap_blocks[1]);
    EXPECT_EQ(v.i32(layout.bitmap_blocks[1] + 4), 0);
    EXPECT_EQ(layout.block_count * 512, file.size());
    // A bitmap block has an 8-byte header and 504 bytes of bits, 4,032 blocks' worth, with the
    // highest bit of a byte standing for the lowest block. Block 4033 is thus in the second map,
    // byte 8, shifted right by 6.
    const auto bit = [&](int64_t block) {
        const int64_t map = layout.bitmap_blocks[block / 4032];
        const int64_t i = block % 4032;
        return (*v.u8(map + 8 + i / 8) >> (7 - i % 8)) & 1;
    };
    int64_t set = 0;
    // Runs over both maps to their end, past the last block of the file, so that a bit set for a
    // block that does not exist would spoil the sum.
    for (int64_t b = 0; b < 2 * 4032; ++b)
        set += bit(b);
    EXPECT_EQ(set, layout.block_count - 5);
    for (const int64_t free : layout.free_blocks)
        EXPECT_EQ(bit(free / 512), 0);
    EXPECT_EQ(bit(0), 1);
    EXPECT_EQ(bit(layout.block_count - 1), 1);
}

TEST(library_writer, a_node_laid_far_lies_behind_the_chains_and_its_parent_links_there) {
    library_writer writer = many_entries(library_form::ansi, 12, 3);  // root, 1 with 2, 3
    writer.set_node_at(1, 64 * 512);
    library_layout layout;
    const QByteArray file = writer.build(&layout);
    const byte_view v(file);
    ASSERT_EQ(layout.nodes.size(), 4u);
    const written_node& far = layout.nodes[1];
    EXPECT_EQ(far.offset, 64 * 512);
    EXPECT_TRUE(v.has_tag(far.offset, "NOD*"));
    EXPECT_EQ(v.u32(layout.root_node + 4), 64u * 512);  // the root's left link
    // The node behind the gap has a child laid before it, so links must work forwards and
    // backwards in the file.
    EXPECT_EQ(v.u32(far.offset + 4), layout.nodes[2].offset);
    EXPECT_EQ(v.u32(layout.nodes[2].offset + 8), 64u * 512);  // the child's parent link
    // Nothing is written between the last chain and the far node.
    const int64_t chains_end = layout.entries.back().blocks.back() + 512;
    // A hole is an offset and a length. The bytes inside must be zero, yet the hole counts towards
    // block_count, as the last check on the file size shows.
    ASSERT_EQ(layout.node_holes.size(), 1u);
    EXPECT_EQ(layout.node_holes[0], std::make_pair(chains_end, far.offset - chains_end));
    EXPECT_EQ(v.slice(chains_end, far.offset - chains_end).bytes(),
              QByteArray(far.offset - chains_end, '\0'));
    EXPECT_EQ(file.size(), far.offset + 6 * 512);
    EXPECT_EQ(layout.block_count * 512, file.size());
    // The root stays; a node cannot lie inside what comes before it.
    EXPECT_THROW(library_writer().set_node_at(0, 64 * 512), std::invalid_argument);
    EXPECT_THROW(many_entries(library_form::ansi, 12, 3).set_node_at(1, 1024).build(),
                 std::invalid_argument);
}

TEST(library_writer, executables_carry_their_trailer_and_signature) {
    const QByteArray stub = pe_stub(1001, 200);
    library_layout layout;
    const QByteArray file = library_writer(library_form::ansi)
                                .set_executable(stub)
                                .set_signature(QByteArray(300, 'C'))
                                .set_trailing_bytes("tail")
                                .build(&layout);
    const byte_view v(file);
    // The odd stub size shows that the library follows directly, without padding to a 512-byte
    // boundary. Offsets inside it count from the file's start, so the trailer names 1001.
    EXPECT_EQ(layout.library_start, 1001);
    EXPECT_TRUE(v.has_tag(1001, "HDR*"));
    EXPECT_EQ(v.slice(0, 60).bytes(), stub.left(60));
    EXPECT_TRUE(v.has_tag(layout.trailer, "TRL*"));
    EXPECT_EQ(v.i32(layout.trailer + 4), 1001);
    // The trailer takes a whole block and the certificate table comes right after it. The stub's
    // security entry at 200 + 152 must be filled in with that offset, and the signature's size at
    // 200 + 156.
    EXPECT_EQ(layout.certificate_table, layout.trailer + 512);
    EXPECT_EQ(v.i32(200 + 152), layout.certificate_table);
    EXPECT_EQ(v.i32(200 + 156), 300);
    EXPECT_EQ(file.size(), layout.file_size);
    EXPECT_TRUE(file.endsWith("tail"));
    EXPECT_NE(file.size() % 512, 0);  // a trailing partial block
}

TEST(library_writer, streams_to_disk_what_it_builds_in_memory) {
    QTemporaryDir dir;
    library_writer writer = many_entries(library_form::ansi, 300, 0);
    writer.add_entry({"big.sru", QByteArray(3 << 20, 'b')});  // several flushes
    // A changed link and a cut at 2 MiB, less than the data of big.sru alone, make sure that such
    // edits reach the disk just as they reach memory.
    writer.set_chain_link("big.sru", 4, 0).truncate_to(2 << 20);
    const QString path = dir.filePath("streamed.pbl");
    ASSERT_TRUE(writer.write_file(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray streamed = file.readAll();
    EXPECT_EQ(streamed.size(), 2 << 20);
    // Building again from the same writer also shows that write_file leaves its contents usable.
    EXPECT_EQ(streamed, writer.build());
}

TEST(library_writer, invalid_requests_are_refused) {
    library_writer writer(library_form::ansi);
    // 3,104 characters cannot fit into a node of 3,072 bytes, whatever else it holds.
    writer.add_entry({QString(3100, 'n') + ".sru", "x"});
    EXPECT_THROW(writer.build(), std::invalid_argument);
    // A fresh writer is needed, as the first one keeps its oversized entry and would throw for
    // that reason.
    library_writer planned(library_form::ansi);
    planned.add_entry({"a.sru", "x"});
    // The plan names entry 5 where there is just entry 0; the next one makes node 0 its own left
    // child, which would be a loop.
    EXPECT_THROW(planned.set_node_plan({{{5}, -1, -1}}).build(), std::invalid_argument);
    EXPECT_THROW(planned.set_node_plan({{{0}, 0, -1}}).build(), std::invalid_argument);
    EXPECT_THROW(planned.set_entry_tag("missing.sru", "X"), std::invalid_argument);
    // A signature needs an executable to carry the entry that points to it.
    EXPECT_THROW(library_writer().set_signature("C").build(), std::invalid_argument);
}

TEST(library_writer, a_hundred_thousand_entries_are_written_and_read_back) {
    // The scale of the benchmarks: every entry lands in the directory once.
    library_writer writer(library_form::unicode);
    const QByteArray data(40, 'd');
    for (int i = 0; i < 100000; ++i)
        writer.add_entry({QString("o_%1.sru").arg(i, 6, 10, QChar('0')), data});
    QTemporaryDir dir;
    const QString path = dir.filePath("large.pbl");
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(writer.write_file(path));
    std::vector<s_pb_direntry> records;
    // The return value stops at the 16-bit maximum, so the size of the vector is what tells
    // whether the directory came back whole.
    EXPECT_EQ(n_pb_pblraw().of_librarydirectory(path, records), 32767);  // the count is 16-bit
    EXPECT_EQ(records.size(), 100000u);
    EXPECT_EQ(records.front().l_sourcesize, 40);
    QByteArray found;
    // Looks up the highest name by walking the tree, where the call above collected the full
    // directory.
    EXPECT_EQ(n_pb_pblraw().of_getbinarydata(path, QString("o_099999.sru"), found), 1);
    EXPECT_EQ(found, data);
    // The limit is 60 seconds for the write and both reads together; adding the entries happens
    // before the timer starts.
    EXPECT_LT(timer.elapsed(), 60000);
}

}  // namespace tarnvik
