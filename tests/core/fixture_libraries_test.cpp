/*
 * Runs the library readers over real fixture libraries and checks their answers against each
 * other. A directory listing gives records, stored_entries turns each record into the names, sizes
 * and offsets kept in the container, and those drive two ways of reading the same bytes: by entry
 * name and by block offset. Further tests check that the readers report no damage on these files,
 * that one library holds compiled halves alone, and that stored sources match exported text files.
 * Fixture files are read in place, except in the damage test, which works on copies.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "core/library_locator.h"
#include "core/n_pb_pblraw.h"
#include "core/unv_library.h"
#include "core/unv_rawdata_reader.h"
#include "damage_records.h"
#include "support/test_files.h"

namespace tarnvik {

// The real libraries in the shared fixtures, read by every reader of the
// container. Skipped when the fixtures are absent.

namespace {

struct fixture {
    const char* file;
    // Decides both the expected encoding and the bytes per character used to size a comment.
    bool unicode;
};

const fixture fixtures[] = {
    {"test_app.pbl", false}, {"webservice_sendmail.pbl", true}, {"webservice_echo.pbl", true},
    {"pfewnsrv.pbl", true},  {"pbsoapclient170.pbd", true},
};

// The compiled entry's extension for a source extension.
const QHash<QString, QString> compiled_extension = {
    {"srd", "dwo"}, {"sru", "udo"}, {"srw", "win"}, {"srm", "men"},
    {"sra", "apl"}, {"srf", "fun"}, {"srs", "str"}, {"srx", "xxy"},
};

// The stored entry names of one directory record, each with its size and
// whether it is the source half.
struct stored_entry {
    QString name;
    int32_t size;
    // Start of the entry's block chain, handed as it is to uf_get_data and uf_get_entry_data.
    int32_t offset;
    bool source;
};

// Splits a record into its source and compiled halves, leaving out a half whose offset is zero. A
// record "m_genapp_frame" of type "srm" with both offsets set gives "m_genapp_frame.srm" and
// "m_genapp_frame.men".
std::vector<stored_entry> stored_entries(const s_pb_direntry& r) {
    std::vector<stored_entry> entries;
    // A name that already ends in its own type is a complete entry name, so adding an extension
    // would double it. Such a record, or one with an empty name, gives a single entry described by
    // the compiled size and offset.
    const bool known = r.s_objectname.size() > 0 && !r.s_objectname.endsWith("." + r.s_objecttype);
    if (!known) {
        entries.push_back({r.s_objectname, r.l_compiledsize, r.l_compiledoffset, false});
        return entries;
    }
    if (r.l_sourceoffset > 0)
        entries.push_back(
            {r.s_objectname + "." + r.s_objecttype, r.l_sourcesize, r.l_sourceoffset, true});
    if (r.l_compiledoffset > 0)
        entries.push_back({r.s_objectname + "." + compiled_extension.value(r.s_objecttype),
                           r.l_compiledsize, r.l_compiledoffset, false});
    return entries;
}

}  // namespace

TEST(fixture_libraries, every_library_is_located_with_its_form) {
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(f.file));
        // The skip returns from the whole test, so one absent library also ends the checks of
        // those after it.
        if (!path)
            GTEST_SKIP() << "the shared fixtures are absent";
        const auto location = locate_library(*path);
        ASSERT_TRUE(location);
        EXPECT_EQ(location->offset, 0);
        EXPECT_EQ(location->unicode, f.unicode);

        const n_pb_pblraw raw;
        // Starts as the opposite of the expected encoding, so the comparison below passes only if
        // the call really wrote its answer.
        encoding form = f.unicode ? encoding::ansi : encoding::utf16le;
        std::optional<QDateTime> date;
        QString comment;
        EXPECT_EQ(raw.of_libraryinfo(*path, form, date, comment), 1);
        EXPECT_EQ(form, f.unicode ? encoding::utf16le : encoding::ansi);
        EXPECT_TRUE(date);
    }
}

TEST(fixture_libraries, every_entry_is_found_by_name_and_its_payload_is_its_size) {
    const n_pb_pblraw raw;
    const unv_rawdata_reader chains;
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(f.file));
        if (!path)
            GTEST_SKIP() << "the shared fixtures are absent";
        std::vector<s_pb_direntry> records;
        ASSERT_GT(raw.of_librarydirectory(*path, records), 0);
        // Bytes per character: the record holds the comment as text, while entry sizes count
        // bytes.
        const int w = f.unicode ? 2 : 1;
        int entries = 0;
        for (const auto& r : records) {
            for (const auto& e : stored_entries(r)) {
                SCOPED_TRACE(e.name.toStdString());
                ++entries;
                QByteArray payload;
                EXPECT_EQ(chains.uf_get_data(*path, e.offset, payload), 1);
                EXPECT_EQ(payload.size(), e.size);  // the size counts the comment

                QByteArray data;
                ASSERT_EQ(raw.of_getbinarydata(*path, e.name, data), 1);
                // Reading by name drops the comment that stands before a source, while reading by
                // offset keeps it. For an ANSI source of 6676 bytes with a 24-character comment,
                // the data is 6652 bytes; in a Unicode library the same comment would take 48.
                const qsizetype comment_bytes = e.source ? r.s_comment.size() * w : 0;
                EXPECT_EQ(data.size() + comment_bytes, e.size);
                // Comparing with the tail of the payload shows that the bytes missing from the
                // data are the leading ones.
                EXPECT_EQ(data, payload.sliced(payload.size() - data.size()));
            }
        }
        // Without this, a directory that yields no entries would pass with nothing compared.
        EXPECT_GT(entries, 0);
    }
}

TEST(fixture_libraries, every_reader_finds_the_real_libraries_sound) {
    QTemporaryDir dir;
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.file);
        const auto source =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(f.file));
        if (!source)
            GTEST_SKIP() << "the shared fixtures are absent";
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        // QFile::copy does not overwrite, which works here because the fixture names differ. The
        // copies go away with the temporary directory.
        ASSERT_TRUE(QFile::copy(*source, path));
        // A default record means no damage, and is what each reader's record is compared with
        // below.
        const library_damage sound;

        library_damage located;
        EXPECT_TRUE(locate_library(path, &located));
        EXPECT_EQ(located, sound);

        unv_library library;
        // The calls on this object below take no path, so the file name has to be set first.
        ASSERT_EQ(library.uf_set_filename(path), 1);
        std::vector<s_libentry> rows;
        EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
        EXPECT_FALSE(rows.empty());
        // Compared after each call rather than once at the end, so a failure shows which step met
        // the damage.
        EXPECT_EQ(library.damage(), sound);
        // Every name ends with one NUL at its stated length, and every node
        // block's records end where its free byte count says, as its count
        // says: the search, FileMon's owners and the entry actions' check of
        // the listed rows find nothing to tell either.
        std::vector<s_libentry> searched;
        EXPECT_EQ(library.uf_librarydirectory(searched), 1);
        EXPECT_EQ(library.damage(), sound);
        std::vector<uint32_t> owners;
        EXPECT_EQ(library.uf_load_block_owners(owners), 1);
        EXPECT_EQ(library.damage(), sound);
        {
            // A reader of its own, so its damage record tells of this check alone; the rows are
            // those the dump filled above.
            const n_pb_pblraw listed;
            EXPECT_EQ(listed.of_entries_as_listed(path, rows), 1);
            EXPECT_EQ(listed.damage(), sound);
        }
        EXPECT_EQ(library.uf_load_library_xnod(), 1);
        EXPECT_EQ(library.damage(), sound);
        EXPECT_EQ(library.uf_load_library_xref(), 1);
        EXPECT_EQ(library.damage(), sound);
        QByteArray object_info;
        // The return value is not looked at: what counts here is that the walk notes no damage.
        library.uf_load_blocks_of_object_info(object_info);
        EXPECT_EQ(library.damage(), sound);
        std::vector<s_libdir_object> objects;
        std::vector<int16_t> mismatched;
        library.uf_populate_objects(objects, mismatched);
        EXPECT_EQ(library.damage(), sound);

        const n_pb_pblraw raw;
        const unv_rawdata_reader chains;
        std::vector<s_pb_direntry> records;
        ASSERT_GT(raw.of_librarydirectory(path, records), 0);
        EXPECT_EQ(raw.damage(), sound);
        for (const auto& r : records) {
            for (const auto& e : stored_entries(r)) {
                SCOPED_TRACE(e.name.toStdString());
                QByteArray data;
                EXPECT_EQ(raw.of_getbinarydata(path, e.name, data), 1);
                EXPECT_EQ(raw.damage(), sound);
                EXPECT_EQ(chains.uf_get_data(path, e.offset, data), 1);
                EXPECT_EQ(chains.damage(), sound);
                // Read as the entry its directory states: every block before
                // the last full, and the size held exactly.
                EXPECT_EQ(chains.uf_get_entry_data(path, e.offset, e.size, data), 1);
                EXPECT_EQ(chains.damage(), sound);
            }
        }
        encoding form = encoding::ansi;
        std::optional<QDateTime> date;
        QString comment;
        EXPECT_EQ(raw.of_libraryinfo(path, form, date, comment), 1);
        EXPECT_EQ(raw.damage(), sound);
    }
}

TEST(fixture_libraries, the_ansi_sample_stores_comments_inside_the_size) {
    const auto path = test::fixture_path("libraries/test_app.pbl");
    if (!path)
        GTEST_SKIP() << "the shared fixtures are absent";
    std::vector<s_pb_direntry> records;
    n_pb_pblraw().of_librarydirectory(*path, records);
    const auto frame = std::find_if(records.begin(), records.end(), [](const s_pb_direntry& r) {
        return r.s_objectname == "m_genapp_frame" && r.s_objecttype == "srm";
    });
    // Has to stop the test, since the lines below dereference the iterator.
    ASSERT_NE(frame, records.end());
    EXPECT_EQ(frame->s_comment.size(), 24);
    // The stated size covers the comment too: 24 bytes of comment and 6652 of source text.
    EXPECT_EQ(frame->l_sourcesize, 6676);
    QByteArray payload;
    EXPECT_EQ(unv_rawdata_reader().uf_get_data(*path, frame->l_sourceoffset, payload), 1);
    EXPECT_EQ(payload.size(), 6676);
}

TEST(fixture_libraries, a_compiled_library_holds_no_sources) {
    const auto path = test::fixture_path("libraries/pbsoapclient170.pbd");
    if (!path)
        GTEST_SKIP() << "the shared fixtures are absent";
    std::vector<s_pb_direntry> records;
    // An empty listing would let the loop below pass without checking a record.
    ASSERT_GT(n_pb_pblraw().of_librarydirectory(*path, records), 0);
    for (const auto& r : records) {
        SCOPED_TRACE(r.s_objectname.toStdString());
        EXPECT_EQ(r.l_sourceoffset, 0);
        EXPECT_FALSE(r.dt_modified);
        EXPECT_GT(r.l_compiledoffset, 0);
    }
}

TEST(fixture_libraries, stored_sources_are_the_exported_sources_after_their_header_lines) {
    const n_pb_pblraw raw;
    for (const char* library : {"webservice_sendmail.pbl", "webservice_echo.pbl", "pfewnsrv.pbl"}) {
        SCOPED_TRACE(library);
        const auto path =
            test::fixture_path(QStringLiteral("libraries/") + QString::fromUtf8(library));
        const auto exports =
            test::fixture_path(QStringLiteral("exports/") + QString::fromUtf8(library) + ".src");
        if (!path || !exports)
            GTEST_SKIP() << "the shared fixtures are absent";
        std::vector<s_pb_direntry> records;
        raw.of_librarydirectory(*path, records);
        const QStringList files = QDir(*exports).entryList(QDir::Files);
        int compared = 0;
        for (const QString& name : files) {
            // These exports are left out of the comparison and of the count.
            if (name.endsWith(".pbg"))
                continue;
            SCOPED_TRACE(name.toStdString());
            QFile file(QDir(*exports).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QString exported = QString::fromUtf8(file.readAll());
            // A byte order mark left in front would make the check for the header line at the
            // start fail.
            if (exported.startsWith(QChar(0xFEFF)))
                exported.remove(0, 1);
            QByteArray data;
            ASSERT_EQ(raw.of_getbinarydata(*path, name, data), 1);
            // Two bytes make one UTF-16 unit, hence the halved length; passing it means the data
            // needs no terminator. This holds because the libraries named above are all Unicode
            // ones.
            const QString source = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
            // The export puts its header lines before the source, so the stored text has to match
            // the end of the file.
            EXPECT_TRUE(exported.endsWith(source));
            EXPECT_TRUE(exported.startsWith("$PBExportHeader$" + name));

            const auto record =
                std::find_if(records.begin(), records.end(), [&](const s_pb_direntry& r) {
                    // An export's file name is the object name and source type joined by a dot,
                    // the same name of_getbinarydata was given.
                    return r.s_objectname + "." + r.s_objecttype == name;
                });
            ASSERT_NE(record, records.end());
            if (!record->s_comment.isEmpty()) {
                // The comment is not part of the data read by name, so it is looked for in the
                // export's own comment line.
                EXPECT_TRUE(exported.contains("$PBExportComments$" + record->s_comment));
            }
            ++compared;
        }
        // Guards against an export folder that is empty or holds nothing but skipped files.
        EXPECT_GT(compared, 0);
    }
}

}  // namespace tarnvik
