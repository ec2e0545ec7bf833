/*
 * Reads real libraries kept as fixtures and compares their rows with what is known of them: the
 * exported source files for some, tables written out here for the others. Both tests get their
 * rows from one helper, which finds the library in its file, walks its node tree, parses the nodes
 * and then has the entry reader complete the rows. A library whose fixture is absent is passed
 * over, and a test is skipped only when it found none of its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <set>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/text_codec.h"
#include "core/library_locator.h"
#include "core/unv_entity.h"
#include "core/unv_entity_w.h"
#include "core/unv_node.h"
#include "core/unv_node_w.h"
#include "support/scoped_time_zone.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// The rows of a real library: its node blocks from the root, a node before
// its left and right subtrees, through the node parser, then the entry
// information reader with the program's own system class table.
std::vector<s_libentry> library_rows(const QString& path) {
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the function left by hand with no rows.
    const auto location = locate_library(path);
    EXPECT_TRUE(location.has_value()) << path.toStdString();
    if (!location)
        return {};
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // The form found in the file, not the file's name, picks the parser, the place of the root
    // node and, further down, the entry reader. The three must agree.
    std::unique_ptr<unv_node> parser;
    if (location->unicode)
        parser = std::make_unique<unv_node_w>();
    else
        parser = std::make_unique<unv_node>();
    // The root node lies 1,024 bytes behind the library's start, or 1,536 in the Unicode form. The
    // start is added because a library need not begin at offset 0 of its file.
    std::vector<int64_t> stack{location->offset + (location->unicode ? 1536 : 1024)};
    // Offsets already visited. Without them, a link back to an earlier node would keep the walk
    // going for ever.
    std::set<int64_t> seen;
    while (!stack.empty()) {
        const int64_t at = stack.back();
        stack.pop_back();
        // Near the end of the file this gives fewer than 3,072 bytes, and past it none.
        const QByteArray block = bytes.mid(at, 3072);
        const byte_view node(block);
        if (!seen.insert(at).second || !node.has_tag(0, "NOD*"))
            continue;
        parser->uf_first_block(block);
        for (const qsizetype link : {12, 4}) {  // right pushed first, so left is read first
            // A child's offset counts from the start of the file, so the library's own offset is
            // not added. A link that cannot be read is taken as 0, and 0 or less means no child.
            if (const int32_t child = node.i32(link).value_or(0); child > 0)
                stack.push_back(child);
        }
    }
    // The rows are asked for once, after every node block has been handed over.
    std::vector<s_libentry> rows;
    parser->uf_parse(rows);

    std::unique_ptr<unv_entity> entity;
    if (location->unicode)
        entity = std::make_unique<unv_entity_w>();
    else
        entity = std::make_unique<unv_entity>();
    const int16_t number = file_open_read(path);
    entity->uf_parse_entry_information(number, rows);
    file_close(number);
    return rows;
}

// "w_main.srw" gives "srw". A name without a dot comes back whole, since the index of -1 becomes
// 0.
QString extension_of(const QString& name) {
    return name.mid(name.lastIndexOf(u'.') + 1);
}

// "w_main.win" gives "w_main", the part a compiled form shares with its source. A name without a
// dot comes back whole here too, as left() does for a negative length.
QString stem_of(const QString& name) {
    return name.left(name.lastIndexOf(u'.'));
}

// An exported source as a set element. All three fields take part in the order, so an entry with
// the right name but a wrong type or comment counts as a different one.
struct source_file {
    QString name, objecttype, comment;
    bool operator<(const source_file& other) const {
        return std::tie(name, objecttype, comment) <
               std::tie(other.name, other.objecttype, other.comment);
    }
    // Comparing two sets for equality uses this operator on their elements; the order above is not
    // enough for it.
    bool operator==(const source_file& other) const = default;
};

}  // namespace

TEST(entry_fixtures, unicode_libraries_list_their_exported_sources_and_compiled_forms) {
    const QMap<QString, QString> kinds{
        {"srw", "Window"},     {"sru", "Userobject"}, {"srm", "Menu"},
        {"srs", "Structure"},  {"srj", "Project"},    {"srx", "Proxy"},
        {"srd", "Datawindow"}, {"srf", "Function"},   {"sra", "Application"}};
    // The lazy group and the optional \r keep the carriage return of a CRLF line end out of the
    // comment: "$PBExportComments$Main" followed by \r gives "Main".
    const QRegularExpression comment_line(QStringLiteral("^\\$PBExportComments\\$(.*?)\\r?$"),
                                          QRegularExpression::MultilineOption);
    bool any = false;
    for (const char* library : {"webservice_sendmail.pbl", "webservice_echo.pbl", "pfewnsrv.pbl"}) {
        SCOPED_TRACE(library);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(library));
        const auto exports =
            test::fixture_path(QStringLiteral("exports/") + QString::fromUtf8(library) + ".src");
        // The library and its folder of exports are of use only together.
        if (!path || !exports)
            continue;
        any = true;

        std::set<source_file> expected;
        for (const QFileInfo& info : QDir(*exports).entryInfoList(QDir::Files)) {
            // These exports are expected to have no source row in the library.
            if (info.suffix() == "pbg")
                continue;
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            const auto match = comment_line.match(text);
            // A suffix the map lacks becomes "?", so that the comparison shows it, and a file
            // without a comment line expects an empty comment.
            expected.insert({info.fileName(), kinds.value(info.suffix(), "?"),
                             match.hasMatch() ? match.captured(1) : QString()});
        }

        const auto rows = library_rows(*path);
        std::set<source_file> sources;
        std::set<QString> stems;
        for (const source_file& s : expected)
            stems.insert(stem_of(s.name));
        for (const s_libentry& row : rows) {
            SCOPED_TRACE(row.s_objectname.toStdString());
            EXPECT_EQ(row.i_blocks, 1);
            EXPECT_EQ(row.i_libversion, 600);
            // Sources are only gathered here and compared after the loop, since the order of the
            // folder is not that of the nodes. The checks below are for the other rows.
            if (row.s_filetype == "Source") {
                sources.insert({row.s_objectname, row.s_objecttype, row.s_comment});
                continue;
            }
            // A row that is not a source must belong to an exported one: "w_main.win" needs some
            // "w_main" among the exports.
            EXPECT_TRUE(stems.count(stem_of(row.s_objectname)));
            const QString extension = extension_of(row.s_objectname);
            if (extension == "prp") {
                EXPECT_EQ(row.s_filetype, "Setup");
            } else if (extension == "xxy") {
                EXPECT_EQ(row.s_filetype, "Binary");
            } else {
                // Compiled by a version the names do not cover; the class from
                // the table.
                EXPECT_EQ(row.s_filetype, "PCode");
                EXPECT_EQ(row.s_pbversion, "PB ??");
                EXPECT_FALSE(row.s_systemclass.isEmpty());
            }
        }
        // Comparing whole sets shows a source the reader missed as well as one it made up.
        EXPECT_EQ(sources, expected);
    }
    if (!any)
        GTEST_SKIP() << "no fixtures";
}

TEST(entry_fixtures, ansi_library_and_compiled_library_match_their_tables) {
    // Held until the test ends, so that the machine's own time zone has no part in the times
    // compared below.
    const test::scoped_time_zone zone("UTC0");
    // One expected row. In the tables below only PCode rows carry a version and a time; Source and
    // Setup rows leave them empty.
    struct Row {
        const char* name;
        const char* objecttype;
        const char* filetype;
        const char* pbversion;
        const char* systemclass;
        const char* comment;
        const char* modified;  // UTC; empty for none
    };
    struct Library {
        const char* file;
        std::vector<Row> rows;  // in node order
    };
    const Library libraries[] = {
        {"test_app.pbl",
         {
             {"aa.apl", "Application", "PCode", "PB 6.5", "application", "",
              "1997-11-11T21:43:03Z"},
             {"aa.sra", "Application", "Source", "", "", "", ""},
             {"aa.pra", "Application", "Setup", "", "", "", ""},
             {"m_genapp_frame.srm", "Menu", "Source", "", "", "Generated MDI frame menu", ""},
             {"m_genapp_sheet.srm", "Menu", "Source", "", "", "Generated MDI sheet menu", ""},
             {"w_genapp_about.srw", "Window", "Source", "", "", "Generated About window", ""},
             {"w_genapp_frame.srw", "Window", "Source", "", "", "Generated MDI frame window", ""},
             {"w_genapp_sheet.srw", "Window", "Source", "", "", "Generated MDI sheet window", ""},
             {"w_genapp_toolbars.srw", "Window", "Source", "", "",
              "Generated toolbar configuration window", ""},
             {"m_genapp_frame.men", "Menu", "PCode", "PB 6.5", "menu", "", "1997-10-09T07:46:31Z"},
             {"m_genapp_sheet.men", "Menu", "PCode", "PB 6.5", "menu", "", "1997-10-09T07:46:32Z"},
             {"w_genapp_about.win", "Window", "PCode", "PB 6.5", "window", "",
              "1997-10-09T07:46:31Z"},
             {"w_genapp_frame.win", "Window", "PCode", "PB 6.5", "window", "",
              "1997-10-09T07:46:32Z"},
             {"w_genapp_sheet.win", "Window", "PCode", "PB 6.5", "window", "",
              "1997-11-11T21:40:46Z"},
             {"w_genapp_toolbars.win", "Window", "PCode", "PB 6.5", "window", "",
              "1997-10-09T07:46:32Z"},
         }},
        // Compiled by a version whose code (-1) names nothing.
        {"pbsoapclient170.pbd",
         {
             {"soapexception.udo", "Userobject", "PCode", "PB ??", "", "", "2017-06-27T11:30:05Z"},
             {"soapconnection.udo", "Userobject", "PCode", "PB ??", "", "", "2017-06-27T11:30:05Z"},
         }},
    };
    bool any = false;
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.file);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(library.file));
        if (!path)
            continue;
        any = true;
        const auto rows = library_rows(*path);
        // This has to end the test when the counts differ, because the loop uses one index for
        // both lists.
        ASSERT_EQ(rows.size(), library.rows.size());
        // Rows are compared by position, so the order the parser gives them in counts as well as
        // what they hold.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& expected = library.rows[i];
            const s_libentry& row = rows[i];
            SCOPED_TRACE(expected.name);
            EXPECT_EQ(row.s_objectname, QString::fromUtf8(expected.name));
            EXPECT_EQ(row.s_objecttype, QString::fromUtf8(expected.objecttype));
            EXPECT_EQ(row.s_filetype, QString::fromUtf8(expected.filetype));
            EXPECT_EQ(row.s_pbversion, QString::fromUtf8(expected.pbversion));
            EXPECT_EQ(row.s_systemclass, QString::fromUtf8(expected.systemclass));
            EXPECT_EQ(row.s_comment, QString::fromUtf8(expected.comment));
            // A row without a time becomes a null string, which equals the empty one in the table.
            // One with a time is written in UTC with a closing Z, as the table has it.
            EXPECT_EQ(row.dt_modified ? row.dt_modified->toUTC().toString(Qt::ISODate) : QString(),
                      QString::fromUtf8(expected.modified));
            EXPECT_EQ(row.i_blocks, 1);
        }
    }
    if (!any)
        GTEST_SKIP() << "no fixtures";
}

}  // namespace tarnvik
