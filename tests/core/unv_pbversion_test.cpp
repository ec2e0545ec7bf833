/*
 * Checks how unv_pbversion names version codes, parses its CSV table of system classes and chooses
 * where that table comes from. Parsing and lookup are tested on tables passed in as bytes; the
 * choice of source is tested through uf_read_table, with temporary directories standing in for the
 * program's own. A regular file in the directory wins over the built-in table, and anything else
 * under that name leaves the built-in one in use. The last test runs reads against a thread that
 * keeps swapping the file for a pipe.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/unv_pbversion.h"
#include "support/special_files.h"
#include "support/test_files.h"

namespace tarnvik {

TEST(unv_pbversion, names_version_codes) {
    struct Case {
        std::optional<int16_t> code;
        const char* text;
    };
    const Case cases[] = {
        {333, "PB 12.5"}, {325, "PB 12.0"},  {323, "PB 12.0b"}, {256, "PB 10.5b"},
        {283, "PB 10.5"}, {315, "PB 11.0E"}, {319, "PB 11.B5"}, {175, "PK 1.X"},
        {17, "PB 3.0"},   {79, "PB 5.0"},    {114, "PB 6.5"},   {0, "PB ??"},
        {334, "PB ??"},   {324, "PB ??"},    {335, "PB ??"},    {-1, "PB ??"},
        {{}, "PB ??"},
    };
    // An empty table is enough here, since the version names do not come from the CSV rows.
    const unv_pbversion versions(QByteArray{});
    for (const Case& c : cases) {
        // A missing code is traced as -9999 because -1 is itself one of the cases.
        SCOPED_TRACE(c.code ? *c.code : -9999);
        EXPECT_EQ(versions.of_getpbversion(c.code), QString::fromUtf8(c.text));
    }
}

TEST(unv_pbversion, finds_the_first_row_of_a_pair) {
    // A duplicate pair keeps its first row; malformed lines are skipped; the
    // last line may end without a line break.
    const unv_pbversion versions(
        "21,16453,powerobject\r\n333,16517,window\r\n333,16517,second\r\n"
        "bad line\r\n333,x,nothing\r\n1,2,3,4\r\n\r\n333,16522,datawindow");
    // Of the eight lines four are kept, the second 333,16517 row among them. The duplicate stays
    // in the table; it is the lookup that stops at the first match.
    EXPECT_EQ(versions.ds_systemclass().size(), 4u);
    struct Case {
        int32_t code, id;
        int16_t result;
        const char* name;
    };
    // Both numbers must match, in this order: 325 with a known id finds nothing, nor does the
    // known pair reversed.
    const Case cases[] = {
        {333, 16517, 1, "window"}, {21, 16453, 1, "powerobject"}, {333, 16522, 1, "datawindow"},
        {333, 16699, -1, ""},      {325, 16517, -1, ""},          {16517, 333, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "," + std::to_string(c.id));
        QString name = "previous";  // overwritten in both outcomes
        EXPECT_EQ(versions.of_getsystemclass(c.code, c.id, name), c.result);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }

    // With no rows at all the lookup still clears the caller's name.
    QString name = "previous";
    EXPECT_EQ(unv_pbversion(QByteArray{}).of_getsystemclass(21, 16453, name), -1);
    EXPECT_EQ(name, "");
}

TEST(unv_pbversion, loads_the_built_in_table_unless_one_lies_in_the_directory) {
    // A table in this directory would be taken instead of the built-in one, and the checks below
    // would then test the wrong rows.
    const QString beside = QDir(QCoreApplication::applicationDirPath())
                               .filePath(QString::fromLatin1(unv_pbversion::is_tablename));
    ASSERT_FALSE(QFile::exists(beside)) << "a table beside the test program";

    QString source;
    const QByteArray text =
        unv_pbversion::uf_read_table(QCoreApplication::applicationDirPath(), &source);
    EXPECT_EQ(source, ":/pb_systemclasses.csv");
    const unv_pbversion built_in;
    const auto& rows = built_in.ds_systemclass();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().vmid, 21);
    EXPECT_EQ(rows.front().systemclass, "powerobject");
    EXPECT_EQ(rows.back().vmid, 335);
    // Every line ends in CR LF and was imported; codes ascend, then ids.
    EXPECT_TRUE(text.endsWith("\r\n"));
    // As many line breaks as rows means that the parser skipped no line of the built-in table.
    EXPECT_EQ(text.count("\r\n"), static_cast<qsizetype>(rows.size()));
    // The strict comparison also rules out a duplicate pair, so first-match lookup hides no
    // built-in row.
    for (std::size_t i = 1; i < rows.size(); ++i)
        EXPECT_LT(std::pair(rows[i - 1].vmid, rows[i - 1].classid),
                  std::pair(rows[i].vmid, rows[i].classid));
    QString name;
    EXPECT_EQ(built_in.of_getsystemclass(333, 16517, name), 1);
    EXPECT_EQ(name, "window");
    EXPECT_EQ(built_in.of_getsystemclass(21, 16454, name), 1);
    EXPECT_EQ(name, "function_object");
    EXPECT_EQ(built_in.of_getsystemclass(335, 16511, name), 1);
    EXPECT_EQ(name, "nonvisualobject");

    QTemporaryDir program_dir;
    const QString table_name = QString::fromLatin1(unv_pbversion::is_tablename);
    // The one-row file replaces the built-in table and is not merged with it, hence the size of 1
    // below.
    test::write_file(program_dir, table_name, "333,16517,own_window\r\n");
    const unv_pbversion overridden(unv_pbversion::uf_read_table(program_dir.path(), &source));
    EXPECT_EQ(source, program_dir.filePath(table_name));
    EXPECT_EQ(overridden.ds_systemclass().size(), 1u);
    EXPECT_EQ(overridden.of_getsystemclass(333, 16517, name), 1);
    EXPECT_EQ(name, "own_window");
}

// A table beside the program that is no file is never opened: the built-in
// table serves, and the start does not wait for a writer of a pipe.
TEST(unv_pbversion, a_table_that_is_not_a_file_leaves_the_built_in_one) {
    const QString table_name = QString::fromLatin1(unv_pbversion::is_tablename);
    const QByteArray built_in = unv_pbversion::uf_read_table(QString());
    // Were this empty, the comparisons below would also pass for a read that returned nothing.
    ASSERT_FALSE(built_in.isEmpty());
    struct Case {
        const char* what;
        std::function<bool(const QString& path)> make;
    };
    const Case cases[] = {
        {"a named pipe", [](const QString& path) { return !test::make_fifo(path).isEmpty(); }},
        {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
        {"a link to a named pipe",
         [](const QString& path) {
             return !test::make_fifo(path + ".fifo").isEmpty() && QFile::link(path + ".fifo", path);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir program_dir;
        const QString path = program_dir.filePath(table_name);
        ASSERT_TRUE(c.make(path));
        // For the link case this resolves to the pipe behind it, so the guard gets the pipe's own
        // path.
        const QString fifo = QFileInfo(path).canonicalFilePath();
        // It has to exist before the read starts, because a read that blocks on the pipe would not
        // reach any later line.
        const test::fifo_guard guard(fifo);
        QString source;
        EXPECT_EQ(unv_pbversion::uf_read_table(program_dir.path(), &source), built_in);
        EXPECT_EQ(source, ":/pb_systemclasses.csv");
        EXPECT_FALSE(guard.released()) << "the table was read from a pipe";
    }
}

// A table swapped for a pipe between a look at the name and its open is not
// waited on either: while the name changes under it, a read gives the file's
// table or the built-in one, and never waits for a writer. Every pipe keeps a
// name of its own, by which a reader that waits on it after all is freed, so
// that the test fails instead of hanging.
TEST(unv_pbversion, a_table_swapped_for_a_pipe_while_it_is_read_is_not_waited_on) {
    QTemporaryDir dir;
    const QString table = dir.filePath(QString::fromLatin1(unv_pbversion::is_tablename));
    const QByteArray own = "333,16517,own_window\r\n";
    const QByteArray built_in = unv_pbversion::uf_read_table(QString());
    // The POSIX calls below take bytes, so names are converted to the file system's encoding
    // first.
    const auto native = [&dir](const QString& name) {
        return QFile::encodeName(dir.filePath(name));
    };

    // Guards the list of pipes, which the swapper extends while the freer walks it.
    std::mutex pipes_mutex;
    std::vector<QByteArray> pipes;
    std::atomic<bool> done{false};
    std::atomic<bool> waited{false};
    std::thread swapper([&] {
        // The upper bound limits how many pipes can pile up in the directory if done is set late.
        for (int n = 0; !done && n < 100000; ++n) {
            // The file is completed under another name and then renamed over the table, so a
            // reader sees whole content and not a half-written file.
            test::write_file(dir, "regular", own);
            ::rename(native("regular").constData(), QFile::encodeName(table).constData());
            const QByteArray pipe = native(QStringLiteral("pipe%1").arg(n));
            if (::mkfifo(pipe.constData(), 0600) != 0)
                continue;
            {
                const std::lock_guard lock(pipes_mutex);
                // The pipe is listed before it appears under the table's name. In the opposite
                // order a reader could block on a pipe that the freer does not know yet.
                pipes.push_back(pipe);
            }
            ::link(pipe.constData(), native("step").constData());
            ::rename(native("step").constData(), QFile::encodeName(table).constData());
        }
    });
    const auto reading_ends = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    std::thread freer([&] {
        // Reading should be over after one second. If done is still unset half a second later, a
        // read is taken to be stuck, and only then are the pipes opened.
        const auto patience = reading_ends + std::chrono::milliseconds(500);
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < patience)
                continue;
            const std::lock_guard lock(pipes_mutex);
            for (const QByteArray& pipe : pipes) {
                // A non-blocking open for writing fails when nobody has the pipe open for reading,
                // so success reveals a waiting reader. The open lets that reader's own open
                // return, and the close gives it end of file.
                const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    waited = true;
                }
            }
        }
    });
    int reads = 0;
    int unexpected = 0;
    while (std::chrono::steady_clock::now() < reading_ends) {
        const QByteArray text = unv_pbversion::uf_read_table(dir.path());
        ++reads;
        // Either table is a valid outcome, depending on what the name pointed to at that moment;
        // an empty or mixed result is not.
        if (text != own && text != built_in)
            ++unexpected;
    }
    // Must come before the joins: the freer loops until it sees this flag, and the swapper would
    // otherwise run through all its rounds.
    done = true;
    swapper.join();
    freer.join();
    EXPECT_FALSE(waited) << "a read waited for a writer of a pipe";
    EXPECT_EQ(unexpected, 0) << "of " << reads << " reads";
}

}  // namespace tarnvik
