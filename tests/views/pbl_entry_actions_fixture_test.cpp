/*
 * Compares the output of the entry actions with reference files kept in an exports folder, for
 * three Unicode libraries. Each test copies a library into a temporary folder, lists its entries
 * through unv_library and hands the listed rows to pbl_entry_actions. Exported sources must match
 * character for character once both sides are decoded, while pbg files are compared after their
 * line ends, trailing blanks and object order are evened out. If a library or its exports folder
 * is absent, the test that needs it is skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "views/pbl_entry_actions.h"

namespace tarnvik {

namespace {

const char* const unicode_libraries[] = {"webservice_sendmail.pbl", "webservice_echo.pbl",
                                         "pfewnsrv.pbl"};

using test::read_all;

// An exported file's text: UTF-8 without its byte-order mark.
QString exported_text(const QString& path) {
    QByteArray bytes = read_all(path);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return QString::fromUtf8(bytes);
}

// Joins each pair low byte first. The casts to uint8_t keep a byte of 0x80 or more from being
// sign-extended over the high half: E9 00 must give U+00E9, not U+FFE9. A lone last byte is
// dropped, so callers have to check for an even size themselves.
QString from_utf16le(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                            (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return text;
}

// The fixture library copied into `dir`, and its exports folder; none when
// the shared fixtures are absent.
std::optional<std::pair<QString, QString>> copy_fixture(const QTemporaryDir& dir,
                                                        const QString& name) {
    const auto library = test::fixture_path(QStringLiteral("libraries/") + name);
    const auto exports = test::fixture_path(QStringLiteral("exports/") + name + ".src");
    if (!library || !exports)
        return std::nullopt;
    // The pbg file is written beside the library, so working on a copy keeps it out of the shared
    // fixtures.
    const QString copy = dir.filePath(name);
    QFile::copy(*library, copy);
    return std::pair{copy, *exports};
}

// A function that returns a value cannot use ASSERT_EQ, so a failed load is recorded and the
// caller goes on with whatever rows there are, perhaps none.
std::vector<s_libentry> rows_of(const QString& path) {
    unv_library library;
    EXPECT_EQ(library.uf_set_filename(path), 1);
    std::vector<s_libentry> rows;
    EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
    return rows;
}

// The match is case-sensitive and tied to the end of the name: "w_main.srw" passes, "w_main.SRW"
// and "w_main.srw.bak" do not.
bool is_source_name(const QString& name) {
    static const QRegularExpression source(QStringLiteral("\\.sr[afmqsuwpjxd]$"));
    return source.match(name).hasMatch();
}

}  // namespace

TEST(entry_actions_fixtures, exported_sources_equal_the_development_environments) {
    int compared = 0;
    for (const char* library_name : unicode_libraries) {
        SCOPED_TRACE(library_name);
        QTemporaryDir dir;
        const auto fixture = copy_fixture(dir, QString::fromUtf8(library_name));
        if (!fixture)
            GTEST_SKIP() << "the shared fixtures are absent";
        const auto& [path, exports] = *fixture;
        std::set<QString> expected_names;
        for (const QString& file : QDir(exports).entryList(QDir::Files))
            if (is_source_name(file))
                expected_names.insert(file);
        std::set<QString> exported_names;
        for (const s_libentry& row : rows_of(path)) {
            if (!is_source_name(row.s_objectname))
                continue;
            SCOPED_TRACE(row.s_objectname.toStdString());
            QByteArray data;
            ASSERT_EQ(pbl_entry_actions::of_export_data(path, row.s_objectname, row.ul_offset,
                                                        row.l_size, row.i_comment_len, data),
                      1);
            EXPECT_EQ(data.size() % 2, 0);
            EXPECT_FALSE(data.startsWith("\xFF\xFE")) << "no byte-order mark";
            EXPECT_EQ(from_utf16le(data), exported_text(QDir(exports).filePath(row.s_objectname)));

            // View Source shows the same text.
            QString text, title;
            ASSERT_EQ(pbl_entry_actions::ue_viewsource(path, row.s_objectname, row.ul_offset,
                                                       row.l_size, row.i_comment_len, text, title),
                      1);
            EXPECT_EQ(text, from_utf16le(data));
            EXPECT_EQ(title, row.s_objectname);
            exported_names.insert(row.s_objectname);
            ++compared;
        }
        // Catches a reference file for which the library listed no entry, which the loop over the
        // rows cannot notice.
        EXPECT_EQ(exported_names, expected_names);
    }
    // The total over all three libraries; two empty name sets would compare equal, and this count
    // would still fail.
    EXPECT_EQ(compared, 30);
}

TEST(entry_actions_fixtures, pbg_files_equal_the_development_environments) {
    for (const char* library_name : unicode_libraries) {
        SCOPED_TRACE(library_name);
        QTemporaryDir dir;
        const auto fixture = copy_fixture(dir, QString::fromUtf8(library_name));
        if (!fixture)
            GTEST_SKIP() << "the shared fixtures are absent";
        const auto& [path, exports] = *fixture;
        std::vector<pbl_entry_actions::pbg_row> rows;
        for (const s_libentry& row : rows_of(path))
            rows.push_back({row.s_objectname, row.s_filename});
        test::scripted_dialogs dialogs;
        // The answer has to be queued before the call that may ask for it.
        dialogs.answer_message(1);
        ASSERT_EQ(pbl_entry_actions::ue_generatepbg(rows, path), 1);

        // Normalised: text, LF line ends, no trailing blanks; object lines
        // as a set, since the list's order is not the environment's.
        const auto normalise = [](const QString& text) {
            QStringList head;
            // A multiset, so that an object listed twice on one side and once on the other still
            // differs.
            std::multiset<QString> objects;
            bool in_objects = false;
            for (QString line : text.split(QChar(u'\n'), Qt::SkipEmptyParts)) {
                // The carriage return goes first: in "x  \r" the blanks are not at the end until
                // it is removed.
                if (line.endsWith(QChar(u'\r')))
                    line.chop(1);
                while (line.endsWith(QChar(u' ')))
                    line.chop(1);
                if (in_objects && line != QStringLiteral("@end;"))
                    objects.insert(line);
                else
                    head << line;
                // Tested after the line is filed, so the "@begin Objects" line itself stays in the
                // ordered head.
                if (line == QStringLiteral("@begin Objects"))
                    in_objects = true;
            }
            return std::pair{head, objects};
        };
        const QString pbg = QString::fromUtf8(library_name).replace(".pbl", ".pbg");
        const QByteArray written = read_all(dir.filePath(pbg));
        // ASCII text written as UTF-16 would hold zero bytes; the pbg has to be single-byte text
        // even for a Unicode library.
        EXPECT_FALSE(written.contains('\0'));
        const auto actual = normalise(QString::fromLatin1(written));
        const auto expected = normalise(exported_text(QDir(exports).filePath(pbg)));
        EXPECT_EQ(actual.first, expected.first);
        EXPECT_EQ(actual.second, expected.second);
        // Two files without object lines would also compare equal.
        EXPECT_FALSE(actual.second.empty());
    }
}

}  // namespace tarnvik
