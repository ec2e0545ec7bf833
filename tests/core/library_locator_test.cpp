/*
 * Checks where a library is found in a file, and in which text form, for plain libraries,
 * executables with one appended, signed executables and damaged files. The in-memory cases build
 * bytes with the writer, pass them through locate_bytes and compare the start offset, the Unicode
 * flag and the damage noted. The path tests cover what memory cannot show: names that lead to no
 * file, and things on disk that are not regular files.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "core/library_locator.h"
#include "damage_records.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

library_writer small_library(library_form form) {
    library_writer writer(form);
    writer.add_entry({"w_main.srw", source_data(form, "forward\r\n"), "", 1330716950});
    return writer;
}

// The bytes are taken by value, so that the read-only QBuffer has its own array to stand on while
// the search runs. Without a damage argument the caller learns no more than found or not found.
std::optional<library_location> locate_bytes(QByteArray bytes, library_damage* damage = nullptr) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return locate_library(buffer, damage);
}

}  // namespace

TEST(library_locator, finds_the_start_and_form_in_every_kind_of_file) {
    struct Case {
        const char* what;
        QByteArray file;
        std::optional<library_location> expected;
        library_damage damage = {};
    };
    // Where the writer puts the trailer and the header of the appended library
    // that the damaged cases start from.
    const library_layout appended =
        small_library(library_form::ansi).set_executable(pe_stub(1024)).layout();
    const auto located = [](damage_kind kind, int64_t at) {
        return library_damage{kind, at, damage_walk::location};
    };
    const auto exe = [](library_form form, QByteArray stub) {
        return small_library(form).set_executable(std::move(stub)).build();
    };
    // The certificate table's four-byte offset stands at e_lfanew + 152. With 128 that is byte
    // 280; with 356 it is bytes 508 to 511, the last that fit in the first 512; with 357 it runs
    // one byte over, and the library is no longer found.
    const auto signed_exe = [](qsizetype stub_size, int32_t e_lfanew) {
        return small_library(library_form::unicode)
            .set_executable(pe_stub(stub_size, e_lfanew))
            .set_signature(QByteArray(700, 'C'))
            .build();
    };
    // The place to patch is given as a function of the layout, because the trailer and header
    // offsets are known only once the writer has laid out the file.
    const auto patched = [](library_writer writer, auto where, QByteArray bytes) {
        return writer.patch(where, std::move(bytes)).build();
    };
    // A case that leaves out damage expects none to be noted. The trailer's start is
    // little-endian: 00 00 00 10 reads as 268,435,456, far past these small files. In the last
    // case a whole 512-byte trailer block names byte 16, yet the header at 0 decides.
    const Case cases[] = {
        {"ansi library", small_library(library_form::ansi).build(), library_location{0, false}},
        {"unicode library", small_library(library_form::unicode).build(),
         library_location{0, true}},
        {"appended, start not on the grid", exe(library_form::ansi, pe_stub(1000)),
         library_location{1000, false}},
        {"appended unicode", exe(library_form::unicode, pe_stub(2048)),
         library_location{2048, true}},
        {"signed", signed_exe(1536, 128), library_location{1536, true}},
        {"signed, security entry ends at byte 512", signed_exe(1536, 356),
         library_location{1536, true}},
        {"signed, security entry past the first 512 bytes", signed_exe(1536, 357), std::nullopt},
        {"trailer names no header",
         patched(
             small_library(library_form::ansi).set_executable(pe_stub(1024)),
             [](const library_layout& l) { return l.library_start; }, "XDR*"),
         std::nullopt, located(damage_kind::bad_tag, appended.library_start)},
        {"trailer names a start past the end",
         patched(
             small_library(library_form::ansi).set_executable(pe_stub(1024)),
             [](const library_layout& l) { return l.trailer + 4; },
             QByteArray("\x00\x00\x00\x10", 4)),
         std::nullopt, located(damage_kind::link_past_end, appended.trailer)},
        // The start is unsigned: its top bit names 2 GiB and more, no
        // offset before the file.
        {"trailer names a start past 2 GiB, past the end",
         patched(
             small_library(library_form::ansi).set_executable(pe_stub(1024)),
             [](const library_layout& l) { return l.trailer + 4; }, QByteArray(4, '\xFF')),
         std::nullopt, located(damage_kind::link_past_end, appended.trailer)},
        {"executable without a library", pe_stub(4096), std::nullopt},
        {"text file", QByteArray(2000, 'x'), std::nullopt},
        {"empty file", QByteArray(), std::nullopt},
        // ... to locate the library, whose header is then cut short.
        {"eight header bytes suffice", QByteArray("HDR*Powe"), library_location{0, false},
         located(damage_kind::unreadable_block, 0)},
        // A header cut short is a damaged library, not a file without one.
        {"seven do not", QByteArray("HDR*Pow"), std::nullopt,
         located(damage_kind::unreadable_block, 0)},
        {"a header at 0 wins over a trailer",
         small_library(library_form::ansi).build() + QByteArray("TRL*\x10\x00\x00\x00", 8) +
             QByteArray(504, '\0'),
         library_location{0, false}},
    };
    // A negative e_lfanew whose security entry would lie inside the first bytes is refused.
    QByteArray negative = signed_exe(1536, 128);
    // With e_lfanew at -100 the security entry would be read at -100 + 152 = 52. The real entry,
    // offset and size, is copied there, so that a reader accepting the negative value would find
    // the library and fail the test.
    negative.replace(52, 8, negative.mid(128 + 152, 8));
    negative.replace(60, 4, QByteArray("\x9C\xFF\xFF\xFF", 4));  // -100
    // Both replacements must keep the length. A shift would move the trailer away from the offset
    // in the entry, and the refusal would then prove nothing about the sign.
    ASSERT_EQ(negative.size(), signed_exe(1536, 128).size());
    EXPECT_FALSE(locate_bytes(negative));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_damage damage;
        const auto found = locate_bytes(c.file, &damage);
        EXPECT_EQ(damage, c.damage);
        // Stops the test on a mismatch, since the comparisons below dereference the expected
        // location.
        ASSERT_EQ(found.has_value(), c.expected.has_value());
        if (found) {
            EXPECT_EQ(found->offset, c.expected->offset);
            EXPECT_EQ(found->unicode, c.expected->unicode);
        }
    }
}

// The overload for paths opens the file itself. A missing file and a null name both give no
// location.
TEST(library_locator, named_files) {
    QTemporaryDir dir;
    const QString path = test::write_file(
        dir, "app.exe", small_library(library_form::ansi).set_executable(pe_stub(777)).build());
    const auto found = locate_library(path);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, 777);
    EXPECT_FALSE(locate_library(dir.filePath("missing.pbl")));
    EXPECT_FALSE(locate_library(QString()));
}

// Opening a FIFO for reading normally blocks until a writer opens it. The guard is set up before
// the search, so that it can tell afterwards whether the open had to be released.
TEST(library_locator, what_is_not_a_file_holds_no_library_and_is_not_waited_on) {
    QTemporaryDir dir;
    const QString fifo = test::make_fifo(dir.filePath("app.pbl"));
    // An empty name finds no library either, so without this check the loop would pass with no
    // FIFO tried.
    ASSERT_FALSE(fifo.isEmpty());
    for (const QString& path : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const test::fifo_guard guard(fifo);
        EXPECT_FALSE(locate_library(path));
        EXPECT_FALSE(guard.released()) << "the open waited for a writer";
    }
}

}  // namespace tarnvik
