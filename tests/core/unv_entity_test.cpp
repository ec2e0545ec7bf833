#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_set>

#include "base/file_access.h"
#include "core/unv_entity.h"
#include "core/unv_entity_w.h"
#include "core/unv_library.h"
#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "node_blocks.h"
#include "support/heap_peak.h"
#include "support/library_writer/library_payloads.h"
#include "support/scoped_time_zone.h"
#include "support/sparse_files.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

constexpr uint32_t modified_time = 1330716950;     // 2012-03-02 19:35:50 UTC
constexpr uint32_t regenerated_time = 1330720000;  // 2012-03-02 20:26:40 UTC
constexpr uint32_t time_in_2100 = 4102444800u;     // 2100-01-01 00:00:00 UTC

const char* form_name(library_form form) {
    return form == library_form::unicode ? "unicode" : "ansi";
}

// A small table, so that the tests do not depend on the shipped one.
const unv_pbversion& test_table() {
    static const unv_pbversion table(
        "79,0,wrong_offset\r\n79,16480,window\r\n333,16513,application\r\n"
        "333,16517,window\r\n");
    return table;
}

// What a load read and met, beside its rows.
struct load_report {
    int64_t file_size = 0;
    int64_t bytes_read = 0;
    library_damage damage;
    std::vector<library_damage> row_damage;  // per row
};

// The object list rows of a written library after the node parser and the
// entry information reader, with each row's s_pbversion and s_systemclass
// preset to "old" to show what the reader leaves.
std::vector<s_libentry> read_rows(const QString& path, const QByteArray& file,
                                  const library_layout& layout, library_form form,
                                  load_report* report = nullptr) {
    std::unique_ptr<unv_node> parser;
    std::unique_ptr<unv_entity> entity;
    if (form == library_form::unicode) {
        parser = std::make_unique<unv_node_w>();
        entity = std::make_unique<unv_entity_w>(test_table());
    } else {
        parser = std::make_unique<unv_node>();
        entity = std::make_unique<unv_entity>(test_table());
    }
    for (const QByteArray& block : test::node_blocks(file, layout))
        parser->uf_first_block(block);
    std::vector<s_libentry> rows;
    parser->uf_parse(rows);
    for (s_libentry& row : rows) {
        row.s_pbversion = "old";
        row.s_systemclass = "old";
    }
    const int16_t number = file_open_read(path);
    EXPECT_GE(number, 1);
    library_damage damage;
    std::vector<library_damage> row_damage;
    entity->uf_parse_entry_information(number, rows, &damage, &row_damage);
    file_close(number);
    EXPECT_EQ(row_damage.size(), rows.size());
    if (report)
        *report = {file.size(), entity->bytes_read(), damage, row_damage};
    return rows;
}

std::vector<s_libentry> read_rows(const library_writer& writer, load_report* report = nullptr) {
    QTemporaryDir dir;
    library_layout layout;
    const QByteArray file = writer.build(&layout);
    const QString path = test::write_file(dir, "lib.pbl", file);
    return read_rows(path, file, layout, writer.form(), report);
}

const s_libentry& row_named(const std::vector<s_libentry>& rows, const QString& name) {
    for (const s_libentry& row : rows) {
        if (row.s_objectname == name)
            return row;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
    static const s_libentry none;
    return none;
}

std::optional<QDateTime> utc(uint32_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

}  // namespace

TEST(unv_entity, reads_compiled_classes) {
    const test::scoped_time_zone zone("UTC0");
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form_name(form));
        library_writer writer(form);
        // A long chain still counts one block: only the first is read.
        writer.add_entry(
            {"a_app.apl", compiled_class_data(333, 16513, modified_time, regenerated_time, 3000)});
        writer.add_entry({"w_old.win", compiled_class_data(79, 16480, 0, 0)});
        writer.add_entry({"w_unknown.win", compiled_class_data(333, 16699, 0, time_in_2100)});
        writer.add_entry({"w_future.win", compiled_class_data(334, 16517, 0, 0)});
        writer.add_entry(
            {"w_v4.win", compiled_class_data(333, 16517, modified_time, 0), "", 0, "0400"});
        const auto rows = read_rows(writer);

        const s_libentry& app = row_named(rows, "a_app.apl");
        EXPECT_EQ(app.s_pbversion, "PB 12.5");
        EXPECT_EQ(app.s_systemclass, "application");
        EXPECT_EQ(app.dt_modified, utc(modified_time));
        EXPECT_EQ(app.dt_regenerate, utc(regenerated_time));
        EXPECT_EQ(app.i_blocks, 1);

        // Version code 79 keeps its class id at offset 42.
        const s_libentry& old = row_named(rows, "w_old.win");
        EXPECT_EQ(old.s_pbversion, "PB 5.0");
        EXPECT_EQ(old.s_systemclass, "window");
        EXPECT_FALSE(old.dt_modified.has_value());  // a time of 0

        // An unknown pair empties the class; a time in 2100 converts.
        const s_libentry& unknown = row_named(rows, "w_unknown.win");
        EXPECT_EQ(unknown.s_systemclass, "");
        EXPECT_EQ(unknown.dt_regenerate, utc(time_in_2100));
        EXPECT_EQ(unknown.dt_regenerate->date(), QDate(2100, 1, 1));

        EXPECT_EQ(row_named(rows, "w_future.win").s_pbversion, "PB ??");

        // Library version 400 has no times.
        const s_libentry& v4 = row_named(rows, "w_v4.win");
        EXPECT_EQ(v4.s_systemclass, "window");
        EXPECT_FALSE(v4.dt_modified.has_value());
        EXPECT_FALSE(v4.dt_regenerate.has_value());
    }
}

TEST(unv_entity, reads_datawindow_versions) {
    struct Case {
        QString name;
        QByteArray data;  // in the ANSI form; sources are written in the library's form
        QString release;  // for a source: the text after "release "
        QString comment;
        QString version;  // the library version
        QString expected;
    };
    const Case cases[] = {
        {"d_a.dwo", compiled_datawindow_data("PDW1250"), {}, {}, "0600", "PB 12.5"},
        {"d_b.dwo", compiled_datawindow_data("PDW0900"), {}, {}, "0600", "PB 9.0"},
        {"d_c.dwo", compiled_datawindow_data("PDWxx5x"), {}, {}, "0600", "PB 0.5"},
        {"d_d.srd", {}, "12.5", {}, "0600", "PB 12.5"},
        {"d_e.srd", {}, "9", {}, "0600", "PB 9.0"},
        {"d_f.srd", {}, "12.5", "A comment", "0600", "PB 12.5"},
        {"d_g.srd", {}, "12.50", {}, "0600", "old"},  // no ";" in the five characters
        {"d_h.srd", {}, "10", {}, "0400", "PB 10.0"},
        // Other library versions read the release at the same place.
        {"d_i.srd", {}, "11.5", {}, "0300", "PB 11.5"},
        {"d_j.srd", {}, "11.5", "Note", "0300", "PB 11.5"},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        library_writer writer(form);
        for (const Case& c : cases) {
            const QByteArray data =
                c.release.isEmpty() ? c.data : datawindow_source_data(form, c.release, "x");
            writer.add_entry({c.name, data, c.comment, 0, c.version});
        }
        const auto rows = read_rows(writer);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.name.toStdString());
            const s_libentry& row = row_named(rows, c.name);
            EXPECT_EQ(row.s_pbversion, c.expected);
            EXPECT_EQ(row.s_systemclass, "old");
            EXPECT_FALSE(row.dt_modified.has_value());
            EXPECT_EQ(row.i_blocks, 1);
        }
    }
}

TEST(unv_entity, reads_comments_by_library_version) {
    struct Case {
        QString version;
        QString comment;
        QString expected;
    };
    const QString long_comment(600, u'c');  // longer than the first block holds in either form
    const Case cases[] = {
        {"0600", "Main window", "Main window"},
        {"0400", "Main window", "Main window"},
        {"0300", "Main window", ""},  // no comment position in other versions
        {"0600", "", ""},
        {"0600", long_comment, long_comment},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        library_writer writer(form);
        for (std::size_t i = 0; i < std::size(cases); ++i)
            writer.add_entry({QStringLiteral("w_%1.srw").arg(i), source_data(form, "forward"),
                              cases[i].comment, 0, cases[i].version});
        const auto rows = read_rows(writer);
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(std::string(form_name(form)) + ": " + std::to_string(i));
            const s_libentry& row = row_named(rows, QStringLiteral("w_%1.srw").arg(i));
            EXPECT_EQ(row.s_comment, c.expected);
            EXPECT_EQ(row.s_pbversion, "old");  // a window source names no version
            EXPECT_EQ(row.i_blocks, 1);
        }
    }
}

TEST(unv_entity, reads_the_compiled_header_behind_the_comment) {
    const test::scoped_time_zone zone("UTC0");
    // The chain holds the comment first, then the object's data: the header
    // moves with the comment's length, in characters of the library's form.
    struct Case {
        QString name;
        QByteArray data;
        int comment_chars;  // of a comment "cccc..."; 0 for none
        QString version, system_class;
        bool times;
    };
    const QByteArray app = compiled_class_data(333, 16513, modified_time, regenerated_time);
    const QByteArray old = compiled_class_data(79, 16480, modified_time, regenerated_time);
    const QByteArray dw = compiled_datawindow_data("PDW1250");
    const QByteArray source_ansi = datawindow_source_data(library_form::ansi, "12.5", "x");
    const QByteArray source_unicode = datawindow_source_data(library_form::unicode, "12.5", "x");
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        const int width = form == library_form::unicode ? 2 : 1;
        const QByteArray& source = form == library_form::unicode ? source_unicode : source_ansi;
        const Case cases[] = {
            {"a_none.apl", app, 0, "PB 12.5", "application", true},  // as without the rule
            {"a_short.apl", app, 29, "PB 12.5", "application", true},
            {"w_old.win", old, 12, "PB 5.0", "window", true},  // the class id further out
            {"d_short.dwo", dw, 21, "PB 12.5", "old", false},
            {"d_source.srd", source, 21, "PB 12.5", "old", false},
            // The header begins in the first block and ends in the second.
            {"a_split.apl", app, 494 / width, "PB 12.5", "application", true},
            // The comment alone fills the first block (the second in the
            // Unicode form); the header lies in the block after it.
            {"a_long.apl", app, 600, "PB 12.5", "application", true},
            {"d_long.dwo", dw, 600, "PB 12.5", "old", false},
            {"d_long.srd", source, 600, "PB 12.5", "old", false},
        };
        library_writer writer(form);
        for (const Case& c : cases)
            writer.add_entry({c.name, c.data, QString(c.comment_chars, u'c')});
        const auto rows = read_rows(writer);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.name.toStdString());
            const s_libentry& row = row_named(rows, c.name);
            EXPECT_EQ(row.s_pbversion, c.version);
            EXPECT_EQ(row.s_systemclass, c.system_class);
            EXPECT_EQ(row.dt_modified, c.times ? utc(modified_time) : std::nullopt);
            EXPECT_EQ(row.dt_regenerate, c.times ? utc(regenerated_time) : std::nullopt);
            EXPECT_EQ(row.s_comment, QString(c.comment_chars, u'c'));
            EXPECT_EQ(row.i_blocks, 1);
        }
    }
}

TEST(unv_entity, a_comment_past_its_chain_leaves_the_fields_behind_it_absent) {
    // A compiled object with a comment of 1,100 characters: its header lies
    // in the third block (the fifth in the Unicode form). What the chain
    // cannot give counts as absent, a version as "PB ??" for a class and a
    // DataWindow alike; the comment keeps the characters read, 502 bytes a
    // whole block.
    struct Object {
        QString name;
        QByteArray data;
        QString system_class;  // what the row shows without a header
    };
    const Object objects[] = {
        {"a_app.apl", compiled_class_data(333, 16513, modified_time, 0), ""},
        {"d_list.dwo", compiled_datawindow_data("PDW1250"), "old"},
    };
    struct Case {
        const char* what;
        std::function<void(library_writer&, const QString& name)> damage;
        int ansi_chars, unicode_chars;  // of the comment; -1: not looked at
        // What the load tells of the blocks it read (a block past the end
        // of the file or cut by it, as in a library cut short; a chain that
        // does not hold the entry's size; a block that is no data block; a
        // link back to a block read), at this block of the damaged entry's
        // chain (-1: the root node block, where the link leads); none: the
        // chain's damage shows in its row alone.
        damage_kind told = damage_kind::none;
        int told_at = 0;
    };
    // The damaged entry is the second added.
    const Case cases[] = {
        // The chain is read whole, and its data taken for the comment's end.
        {"a comment length past the chain's end",
         [](library_writer& w, const QString& name) {
             w.set_entry_field(name, entry_field::comment_length, 30000);
         },
         -1, -1},
        {"a link past the end of the file",
         [](library_writer& w, const QString& name) { w.set_chain_link(name, 0, 0x7FFFFE00); }, 502,
         251, damage_kind::link_past_end},
        // Links are unsigned: this one names 4 GiB - 512.
        {"a link below 0",
         [](library_writer& w, const QString& name) { w.set_chain_link(name, 0, -512); }, 502, 251,
         damage_kind::link_past_end},
        {"a link to a block that is no data block",
         [](library_writer& w, const QString&) {
             w.patch_i32([](const library_layout& l) { return l.entries[1].blocks[0] + 4; },
                         static_cast<int32_t>(w.layout().root_node));
         },
         502, 251, damage_kind::node_met, -1},
        // Its second block is now its last, short of the entry's size.
        {"a chain that ends early",
         [](library_writer& w, const QString& name) { w.set_chain_link(name, 1, 0); }, 1004, 502,
         damage_kind::chain_short, 1},
        {"a loop", [](library_writer& w, const QString& name) { w.loop_chain(name, 1, 0); }, 1004,
         502, damage_kind::loop, 1},
        {"a file that ends in the second block",
         [](library_writer& w, const QString&) {
             w.truncate_to(w.layout().entries[1].blocks[1] + 100);
         },
         592, 296, damage_kind::unreadable_block, 1},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const Object& object : objects) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(form_name(form)) + ": " + object.name.toStdString() +
                             ": " + c.what);
                library_writer writer(form);
                writer.add_entry({"a_a.apl", compiled_class_data(333, 16513, modified_time, 0)});
                writer.add_entry({object.name, object.data, QString(1100, u'c')});
                c.damage(writer, object.name);
                load_report report;
                const auto rows = read_rows(writer, &report);
                ASSERT_EQ(rows.size(), 2u);
                // What the load met in the blocks it read is told; the rest
                // of a chain's damage shows in its row alone.
                EXPECT_EQ(report.damage.kind, c.told);
                if (!report.damage.sound()) {
                    const library_layout l = writer.layout();
                    EXPECT_EQ(report.damage.offset,
                              c.told_at < 0
                                  ? l.root_node
                                  : l.entries[1].blocks[static_cast<std::size_t>(c.told_at)]);
                }
                const s_libentry& damaged = row_named(rows, object.name);
                EXPECT_EQ(damaged.i_blocks, 1);
                EXPECT_EQ(damaged.s_pbversion, "PB ??");
                EXPECT_EQ(damaged.s_systemclass, object.system_class);
                EXPECT_FALSE(damaged.dt_modified.has_value());
                EXPECT_FALSE(damaged.dt_regenerate.has_value());
                const int chars = form == library_form::unicode ? c.unicode_chars : c.ansi_chars;
                if (chars >= 0) {
                    EXPECT_EQ(damaged.s_comment, QString(chars, u'c'));
                }
                EXPECT_EQ(row_named(rows, "a_a.apl").s_systemclass, "application");
            }
        }
    }
}

TEST(unv_entity, a_load_reads_and_keeps_no_more_than_the_file_holds) {
    // Every entry of a directory claims the longest comment there is and
    // names the chain of the one entry that holds a long payload, or a chain
    // of its own that runs into that one, or a place of that chain laid with
    // blocks over one another. The load reads no block twice and no more
    // blocks than one chain of the file may (the file's blocks and one): it
    // reads and keeps no more than the file holds, where each row reading for
    // itself would read and keep the long chain once per row.
    constexpr int others = 100;
    constexpr int16_t longest = 32767;
    const QString long_name = "a_long.apl";
    constexpr qsizetype step = 10;  // between blocks laid over one another
    // A row's walk over blocks laid over one another: 66 blocks give the
    // longest comment, 131 in the Unicode form. Rows that start this far
    // apart meet no block another row read.
    constexpr int64_t walk_span = 140 * step;
    struct Case {
        const char* what;
        qsizetype long_data;  // the bytes of the long entry's data
        std::function<void(library_writer&, const QString& name, int i)> redirect;
        damage_kind damage;
        int shared_block;    // the block of the long chain noted; -1: none
        int rows_with_data;  // the rows whose first block is read (i_blocks 1); -1: not looked at
        int whole_comments;  // rows that show the long comment whole; -1: not looked at
    };
    // The long chain's block n; its last for last_block.
    constexpr int last_block = -2;
    const auto long_block = [](library_writer& w, int n) {
        const std::vector<int64_t> blocks = w.layout().entries[0].blocks;
        return n == last_block ? blocks.back() : blocks[static_cast<std::size_t>(n)];
    };
    const Case cases[] = {
        // Rows that name one first block meet: none of them reads it, so
        // that which row keeps it does not follow the directory's order.
        {"every row names one chain", 64,
         [&](library_writer& w, const QString& name, int) {
             w.set_entry_field(name, entry_field::first_block, long_block(w, 0));
         },
         damage_kind::shared_block, 0, 0, 0},
        // Every row reads its own first block; the first to reach the long
        // rest reads it, and which that is follows the tree's order. It
        // reads it to its last block, which ends the chain short of the size
        // the row claims: told first.
        {"every row's chain runs into one", 64,
         [&](library_writer& w, const QString& name, int) {
             w.set_chain_link(name, 0, static_cast<int32_t>(long_block(w, 1)));
         },
         damage_kind::chain_short, last_block, others + 1, -1},
        // Each row meets blocks no other row read: the file's bound ends the
        // load's reads.
        {"every row names blocks laid over one another", 150'000,
         [&](library_writer& w, const QString& name, int i) {
             if (i == 0)
                 w.overlap_chain(QStringLiteral("a_long.apl"), step);
             w.set_entry_field(name, entry_field::first_block,
                               long_block(w, 0) + (i + 1) * walk_span);
         },
         damage_kind::bound_reached, -1, -1, -1},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer(form);
            writer.add_entry({long_name,
                              compiled_class_data(333, 16513, modified_time, 0, c.long_data),
                              QString(longest, u'c')});
            const auto name = [](int i) {
                return QStringLiteral("w_%1.win").arg(i, 5, 10, QLatin1Char('0'));
            };
            // Each has a full first block, and claims a size that holds the
            // longest comment, so that its walk goes on as far as the comment
            // takes it: the walk's own checks of the size end none of them.
            for (int i = 0; i < others; ++i)
                writer.add_entry({name(i), compiled_class_data(333, 16517, modified_time, 0, 600)});
            // The places are those of the whole library.
            for (int i = 0; i < others; ++i) {
                writer.set_entry_field(name(i), entry_field::comment_length, longest);
                writer.set_entry_field(name(i), entry_field::size,
                                       std::numeric_limits<int32_t>::max());
                c.redirect(writer, name(i), i);
            }
            QTemporaryDir dir;
            library_layout layout;
            const QByteArray file = writer.build(&layout);
            const QString path = test::write_file(dir, "lib.pbl", file);
            load_report report;
            const auto rows = read_rows(path, file, layout, form, &report);
            ASSERT_EQ(rows.size(), std::size_t{others + 1});

            EXPECT_LE(report.bytes_read, report.file_size + 512);
            // Text that rows share is kept once.
            std::unordered_set<const QChar*> buffers;
            int64_t kept = 0;
            int rows_with_data = 0;
            int whole_comments = 0;
            for (const s_libentry& row : rows) {
                if (!row.s_comment.isEmpty() && buffers.insert(row.s_comment.constData()).second)
                    kept += row.s_comment.size();
                rows_with_data += row.i_blocks;
                whole_comments += row.s_comment == QString(longest, u'c') ? 1 : 0;
            }
            EXPECT_LE(kept, report.file_size);
            if (c.rows_with_data >= 0) {
                EXPECT_EQ(rows_with_data, c.rows_with_data);
            }
            if (c.whole_comments >= 0) {
                EXPECT_EQ(whole_comments, c.whole_comments);
            }
            // What the load met, as the object list tells it.
            unv_library library;
            std::vector<s_libentry> listed;
            ASSERT_EQ(library.uf_set_filename(path), 1);
            ASSERT_EQ(library.uf_load_library_dump_fast(listed), 1);
            for (const library_damage& damage : {report.damage, library.damage()}) {
                EXPECT_EQ(damage.kind, c.damage);
                EXPECT_EQ(damage.walk, damage_walk::entry_chain);
                if (c.shared_block != -1) {
                    EXPECT_EQ(damage.offset, long_block(writer, c.shared_block));
                }
            }
        }
    }
}

TEST(unv_entity, every_row_keeps_its_own_first_block_whatever_the_directory_s_order) {
    // An intact window with a comment, and a damaged row beside it, before or
    // after it in the tree's order: the damaged row either claims a comment
    // longer than its block, whose chain runs on into the intact row's first
    // block, or names that block as its own first one.
    struct Case {
        const char* what;
        QString damaged;  // sorts before or after "m_good.win"
        bool names_the_block;
        int damaged_blocks;  // the damaged row's i_blocks
    };
    const Case cases[] = {
        {"a chain runs into it from before", "a_bad.win", false, 1},
        {"a chain runs into it from after", "z_bad.win", false, 1},
        {"a row before names it", "a_bad.win", true, 0},
        {"a row after names it", "z_bad.win", true, 0},
    };
    const QString good = "m_good.win";
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer(form);
            writer.add_entry({good, compiled_class_data(333, 16517, modified_time, 0), "Good"});
            // A full first block, so that a chain of it goes on.
            writer.add_entry({c.damaged, compiled_class_data(333, 16517, modified_time, 0, 600)});
            const int64_t good_first = writer.layout().entries[0].blocks[0];
            if (c.names_the_block) {
                writer.set_entry_field(c.damaged, entry_field::first_block, good_first);
            } else {
                writer.set_entry_field(c.damaged, entry_field::comment_length, 2000);
                writer.set_chain_link(c.damaged, 0, static_cast<int32_t>(good_first));
            }
            load_report report;
            const auto rows = read_rows(writer, &report);
            ASSERT_EQ(rows.size(), 2u);
            // Rows that name one first block meet, and neither keeps it; a
            // chain that runs into another row's first block ends there.
            const std::size_t good_row = rows[0].s_objectname == good ? 0 : 1;
            const s_libentry& kept = rows[good_row];
            const s_libentry& bad = rows[1 - good_row];
            EXPECT_EQ(bad.i_blocks, c.damaged_blocks);
            if (c.names_the_block) {
                EXPECT_EQ(kept.i_blocks, 0);
                EXPECT_EQ(kept.s_systemclass, "old");
                EXPECT_EQ(report.row_damage[good_row].kind, damage_kind::shared_block);
            } else {
                EXPECT_EQ(kept.i_blocks, 1);
                EXPECT_EQ(kept.s_pbversion, "PB 12.5");
                EXPECT_EQ(kept.s_systemclass, "window");
                EXPECT_EQ(kept.s_comment, "Good");
                EXPECT_EQ(kept.dt_modified, utc(modified_time));
                EXPECT_TRUE(report.row_damage[good_row].sound());
            }
            // The damaged row's data would be the other entry's: the row
            // says so, and the load tells the block.
            const library_damage shared{damage_kind::shared_block, good_first,
                                        damage_walk::entry_chain};
            EXPECT_EQ(report.row_damage[1 - good_row], shared);
            EXPECT_EQ(report.damage, shared);
        }
    }
}

TEST(unv_entity, a_library_cut_short_tells_its_first_row_past_the_end) {
    // Ten windows of two blocks each, the file cut at 60 % of its length or
    // at 7,072 bytes: the rows stay listed, those whose data lies past the
    // end without it, and the load tells the first of them in the tree's
    // order.
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const bool at_60_percent : {true, false}) {
            SCOPED_TRACE(std::string(form_name(form)) + (at_60_percent ? ": 60 %" : ": 7,072"));
            library_writer writer(form);
            for (int i = 0; i < 10; ++i)
                writer.add_entry({QStringLiteral("w_%1.win").arg(i),
                                  compiled_class_data(333, 16517, modified_time, 0, 600)});
            const int64_t whole = writer.build().size();
            const int64_t cut = at_60_percent ? whole * 6 / 10 : 7072;
            writer.truncate_to(cut);
            load_report report;
            const auto rows = read_rows(writer, &report);
            ASSERT_EQ(rows.size(), 10u);
            int64_t first_past = -1;
            int64_t first_cut = -1;  // a first block the cut falls inside
            int past = 0;
            for (const s_libentry& row : rows) {
                const int64_t first = static_cast<uint32_t>(row.ul_offset);
                if (first < cut && first + 512 > cut)
                    first_cut = first;
                const bool beyond = first >= cut;
                EXPECT_EQ(row.i_blocks, beyond ? 0 : 1) << row.s_objectname.toStdString();
                if (beyond && first_past < 0)
                    first_past = first;
                past += beyond ? 1 : 0;
            }
            ASSERT_GT(past, 0);
            // A row whose first block the cut falls inside comes before
            // those past it: that block is told, cut short.
            const bool cut_inside = first_cut >= 0;
            const int64_t told = cut_inside ? first_cut : first_past;
            EXPECT_EQ(report.damage, (library_damage{cut_inside ? damage_kind::unreadable_block
                                                                : damage_kind::block_past_end,
                                                     told, damage_walk::entry_chain}));
            EXPECT_EQ(damage_message(report.damage),
                      QStringLiteral("The library is damaged: the list may be incomplete "
                                     "(data block at 0x%1 %2)")
                          .arg(QString::number(told, 16).toUpper().rightJustified(8, u'0'),
                               cut_inside ? QStringLiteral("cannot be read whole")
                                          : QStringLiteral("lies past the end of the file")));
        }
    }
}

TEST(unv_library, a_library_in_a_huge_sparse_file_loads_as_the_library_alone) {
    // The file's length is no measure of what a load may hold: a library
    // extended by 64 GiB of holes lists as the library alone does, with the
    // heap it takes alone.
    if (!test::heap_peak::available())
        GTEST_SKIP() << "the heap is counted only under the address sanitizer";
    QTemporaryDir dir;
    if (!test::sparse_files_supported(dir.path()))
        GTEST_SKIP() << "the temporary folder keeps no holes";
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 20; ++i)
        writer.add_entry({QStringLiteral("w_%1.win").arg(i),
                          compiled_class_data(333, 16517, modified_time, 0), "A window"});
    const QString path = test::write_file(dir, "lib.pbl", writer.build());
    const auto load = [&](int64_t& heap) {
        unv_library library;
        std::vector<s_libentry> rows;
        EXPECT_EQ(library.uf_set_filename(path), 1);
        const test::heap_peak peak;
        EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
        heap = peak.bytes();
        EXPECT_TRUE(library.damage().sound());
        return rows;
    };
    int64_t alone_heap = 0;
    const auto alone = load(alone_heap);
    ASSERT_EQ(alone.size(), 20u);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(int64_t{64} << 30));
    }
    int64_t sparse_heap = 0;
    const auto sparse = load(sparse_heap);
    ASSERT_EQ(sparse.size(), alone.size());
    for (std::size_t i = 0; i < sparse.size(); ++i) {
        EXPECT_EQ(sparse[i].s_objectname, alone[i].s_objectname);
        EXPECT_EQ(sparse[i].s_systemclass, "window");
        EXPECT_EQ(sparse[i].s_comment, "A window");
        EXPECT_EQ(sparse[i].i_blocks, 1);
    }
    // A little room for what the allocator rounds differently; a share of
    // the file's length would be 128 MiB or more.
    EXPECT_LE(sparse_heap, alone_heap * 2 + (64 << 10))
        << "alone " << alone_heap << " bytes, in the sparse file " << sparse_heap;
}

TEST(unv_entity, gives_up_rows_whose_first_block_cannot_be_read) {
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
    };
    const QString name = "w_b.win";
    const Case cases[] = {
        {"no data block",
         [&](library_writer& w) { w.set_entry_field(name, entry_field::first_block, 0); }},
        {"a block without the tag",
         [&](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[1].blocks[0]; }, "XXX*");
         }},
        {"an offset past the end",
         [&](library_writer& w) { w.set_entry_field(name, entry_field::first_block, 0x10000000); }},
        {"an offset of 2^31 or more",
         [&](library_writer& w) {
             w.set_entry_field(name, entry_field::first_block, 0xFFFFFE00u);
         }},
    };
    for (const library_form form : {library_form::ansi, library_form::unicode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form_name(form)) + ": " + c.what);
            library_writer writer(form);
            writer.add_entry({"w_a.win", compiled_class_data(333, 16517, modified_time, 0)});
            writer.add_entry({name, compiled_class_data(333, 16517, modified_time, 0), "Note"});
            writer.add_entry({"w_c.win", compiled_class_data(333, 16517, modified_time, 0)});
            c.damage(writer);
            const auto rows = read_rows(writer);
            ASSERT_EQ(rows.size(), 3u);
            const s_libentry& damaged = row_named(rows, name);
            EXPECT_EQ(damaged.i_blocks, 0);
            EXPECT_EQ(damaged.s_pbversion, "old");
            EXPECT_EQ(damaged.s_systemclass, "old");
            EXPECT_TRUE(damaged.s_comment.isEmpty());
            EXPECT_FALSE(damaged.dt_modified.has_value());
            // The rows around it are read as usual.
            EXPECT_EQ(row_named(rows, "w_a.win").s_systemclass, "window");
            EXPECT_EQ(row_named(rows, "w_c.win").s_systemclass, "window");
        }
    }
}

TEST(unv_entity, reads_no_field_past_a_short_last_block) {
    const test::scoped_time_zone zone("UTC0");
    // The file ends 24 bytes into the entry's only block: the version code and
    // class id are there, the times are not.
    library_writer writer(library_form::ansi);
    writer.add_entry({"w_a.win", compiled_class_data(333, 16517, modified_time, modified_time)});
    library_layout layout = writer.layout();
    writer.truncate_to(layout.entries[0].blocks.back() + 24);
    const auto rows = read_rows(writer);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].i_blocks, 1);
    EXPECT_EQ(rows[0].s_pbversion, "PB 12.5");
    EXPECT_EQ(rows[0].s_systemclass, "window");
    EXPECT_FALSE(rows[0].dt_modified.has_value());
    EXPECT_FALSE(rows[0].dt_regenerate.has_value());
}

TEST(unv_entity, getblobstring_cuts_at_the_end_and_at_nul) {
    struct Case {
        QByteArray bytes;
        int32_t offset, len;
        QString ansi, unicode;
    };
    const Case cases[] = {
        {QByteArray("a\0b\0c\0", 6), 1, 2, "a", "ab"},
        {QByteArray("a\0b\0c\0", 6), 3, 5, "b", "bc"},  // cut at the end
        {QByteArray("abc"), 4, 2, "", ""},              // start past the end
        {QByteArray("ab\0\0cd", 6), 1, 3, "ab", "\u6261"},
        {QByteArray("abc"), 0, 2, "", ""},
    };
    const unv_entity ansi(test_table());
    const unv_entity_w unicode(test_table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString() + " @" + std::to_string(c.offset));
        EXPECT_EQ(ansi.getblobstring(c.bytes, c.offset, c.len), c.ansi);
        EXPECT_EQ(unicode.getblobstring(c.bytes, c.offset, c.len), c.unicode);
    }
}

TEST(unv_entity, stamps_owners_along_their_chains) {
    struct Case {
        const char* what;
        std::vector<int32_t> first_blocks;  // per owner, from index 1
        std::vector<int32_t> next;          // l_next_block per block row, from block 1
        std::vector<int32_t> owners;        // the i_object_idx expected per block row
    };
    const Case cases[] = {
        {"a chain of two blocks",
         {0, 0, 0, 0, 7},
         {0, 0, 0, 0, 0, 0, 9, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 5, 0, 5, 0}},
        {"chains that meet end with the higher owner", {1, 3}, {2, 4, 2, 0}, {1, 2, 2, 2}},
        {"a chain that loops ends", {1}, {2, 3, 1}, {1, 1, 1}},
        {"a link of -1 ends the chain", {1}, {-1, 0}, {1, 0}},
        {"a link past the rows adds none", {1}, {9, 0}, {1, 0}},
        {"a first block past the rows", {5, 1}, {0, 0}, {2, 0}},
        {"a first block of 0 or below changes nothing", {0, -3}, {0}, {0}},
    };
    const unv_entity entity(test_table());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<s_xref_libentry> owners(c.first_blocks.size());
        for (std::size_t i = 0; i < owners.size(); ++i) {
            owners[i].i_objectid = static_cast<int32_t>(i + 1);
            owners[i].l_first_block = c.first_blocks[i];
        }
        std::vector<s_xref_block> blocks(c.next.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            blocks[i].l_blockid = static_cast<int32_t>(i + 1);
            blocks[i].l_next_block = c.next[i];
        }
        EXPECT_EQ(entity.uf_build_xref_information(owners, blocks), 1);
        ASSERT_EQ(blocks.size(), c.owners.size());
        for (std::size_t i = 0; i < blocks.size(); ++i)
            EXPECT_EQ(blocks[i].i_object_idx, c.owners[i]) << "block " << i + 1;
    }
}

TEST(unv_entity, keeps_the_owner_the_scan_gave_a_block_no_chain_reaches) {
    std::vector<s_xref_libentry> owners(2);
    owners[0].l_first_block = 1;
    owners[1].l_first_block = 0;
    std::vector<s_xref_block> blocks(3);
    blocks[1].i_object_idx = 7;  // a tag owner from the block scan
    unv_entity(test_table()).uf_build_xref_information(owners, blocks);
    EXPECT_EQ(blocks[0].i_object_idx, 1);
    EXPECT_EQ(blocks[1].i_object_idx, 7);
    EXPECT_EQ(blocks[2].i_object_idx, 0);
}

TEST(unv_entity, owner_indexes_pass_the_16_bit_range) {
    // 40,000 owners, each with a chain of one block.
    constexpr int32_t count = 40000;
    std::vector<s_xref_libentry> owners(count);
    std::vector<s_xref_block> blocks(count);
    for (int32_t i = 0; i < count; ++i) {
        owners[static_cast<std::size_t>(i)].i_objectid = i + 1;
        owners[static_cast<std::size_t>(i)].l_first_block = count - i;
    }
    unv_entity(test_table()).uf_build_xref_information(owners, blocks);
    EXPECT_EQ(blocks.front().i_object_idx, count);
    EXPECT_EQ(blocks.back().i_object_idx, 1);
    EXPECT_EQ(blocks[32767].i_object_idx, count - 32767);
}

TEST(unv_entity, a_file_number_that_is_not_open_reads_no_row) {
    std::vector<s_libentry> rows(2);
    rows[0].ul_offset = 512;
    rows[0].s_filetype = "PCode";
    rows[0].i_blocks = 5;
    rows[1].ul_offset = 0;
    unv_entity(test_table()).uf_parse_entry_information(9999, rows);
    EXPECT_EQ(rows[0].i_blocks, 0);
    EXPECT_TRUE(rows[0].s_pbversion.isEmpty());
    EXPECT_EQ(rows[1].i_blocks, 0);
}

}  // namespace tarnvik
