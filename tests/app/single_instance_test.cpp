#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/pdf_tools.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

// Starts the program (with recording sheet openers) in its own instance,
// INI file, config folder, runtime folder and temporary folder, on the
// offscreen platform: all of them in this test's folder, which goes with it.
class program_runs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            QDir().mkdir(runtime_folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ASSERT_TRUE(QDir().mkdir(dir.filePath("files")));
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TARNVIK_INSTANCE", QUuid::createUuid().toString(QUuid::Id128));
        environment.insert("TARNVIK_INI", dir.filePath("tarnvik.ini"));
        environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        environment.insert("XDG_RUNTIME_DIR", runtime_folder());
        environment.insert("TMPDIR", dir.path());
        environment.insert("TARNVIK_RECORD", record_file());
    }

    void TearDown() override {
        for (auto& process : processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    QString record_file() const { return dir.filePath("record.txt"); }
    QString runtime_folder() const { return dir.filePath("runtime"); }
    QStringList runtime_files() const {
        return QDir(runtime_folder())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A small file of the test's own to hand to the program.
    QString file(const QString& name) const {
        const QString path = dir.filePath("files/" + name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("test");
        return path;
    }

    // `in_child`, when given, runs in the new process before the program
    // starts (a limit to set, a signal to reset).
    QProcess& start(const QStringList& arguments, const std::function<void()>& in_child = {}) {
        return start_in(environment, arguments, in_child);
    }
    QProcess& start_in(const QProcessEnvironment& in, const QStringList& arguments,
                       const std::function<void()>& in_child = {}) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(in);
        if (!working_folder.isEmpty())
            process->setWorkingDirectory(working_folder);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (in_child)
            process->setChildProcessModifier(in_child);
        process->start(QStringLiteral(TARNVIK_RECORDING_EXE), arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        return *process;
    }

    QStringList records() const {
        QFile file(record_file());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    // Waits until `line` has been recorded, or the process has ended.
    bool wait_for_record(const QString& line, const QProcess& process) const {
        const QDeadlineTimer deadline(120000);
        while (!records().contains(line) && !deadline.hasExpired()) {
            if (process.state() == QProcess::NotRunning)
                return records().contains(line);
            QThread::msleep(20);
        }
        return records().contains(line);
    }

    // Waits until `count` lines have been recorded.
    QStringList wait_for_records(qsizetype count) const {
        const QDeadlineTimer deadline(60000);
        while (records().size() < count && !deadline.hasExpired())
            QThread::msleep(50);
        return records();
    }

    static QString line(const QProcess& process, const QString& what) {
        return QString::number(process.processId()) + " " + what;
    }

    QTemporaryDir dir;
    QProcessEnvironment environment;
    QString working_folder;  // of the starts to come; the test's own when empty
    std::vector<std::unique_ptr<QProcess>> processes;
};

}  // namespace

TEST_F(program_runs, a_second_start_hands_its_file_to_the_first_and_ends) {
    QProcess& first = start({"/data/first.pbl"});
    ASSERT_EQ(wait_for_records(1), QStringList{line(first, "library /data/first.pbl")});

    const QString spaced = dir.filePath("my libs/app one.PBL");
    QProcess& second = start({spaced, "ignored second word"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(wait_for_records(2).value(1), line(first, "library " + spaced));

    QProcess& empty = start({});  // hands over nothing, opens nothing
    ASSERT_TRUE(empty.waitForFinished(60000));
    EXPECT_EQ(empty.exitCode(), 0);
    QThread::msleep(300);
    EXPECT_EQ(records().size(), 2);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The running instance's lock and socket are in the runtime folder it was
    // given: a lock file and a socket file.
    const QStringList files = runtime_files();
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(files.filter(QRegularExpression("\\.lock$")).size(), 1);
}

// Started under a file size limit (a shell's `ulimit -f`), with the signal
// the system sends for a write past it as a shell leaves it, the program
// ends nothing when a write goes past the limit: the save fails with the
// system's reason and is told, the old file stays, and the program goes on
// to end as its user ends it.
TEST_F(program_runs, a_write_past_the_file_size_limit_is_told_and_the_program_goes_on) {
    const QString ini = dir.filePath("tarnvik.ini");
    const QByteArray old_settings = "[Window]\r\nWidth=800\r\n";
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(old_settings), old_settings.size());
    }
    const QString writer = file("write-settings.log");
    QProcess& program = start({writer}, [] {
        std::signal(SIGXFSZ, SIG_DFL);  // this test program ignores it, as the program does
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    const QString pid = QString::number(program.processId()) + QLatin1Char(' ');
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit)
        << "ended by signal " << program.exitCode();
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList lines = records();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.at(0).toStdString(), (pid + "filemon " + writer).toStdString());
    EXPECT_TRUE(lines.at(1).startsWith(pid + "message Tarnvik - Settings: "))
        << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(ini)) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << lines.at(1).toStdString();
    QFile kept(ini);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old_settings);
}

// A lock left behind is stale when no process holds it: whatever a crash left
// in it, the next start shows its frame and opens its file as the first
// instance, and serves the starts after it.
TEST_F(program_runs, a_lock_left_behind_never_stops_a_start) {
    struct Case {
        const char* left;
        std::optional<QByteArray> content;  // what the lock file is made to hold
    };
    const Case cases[] = {
        {"by an instance killed with SIGKILL", std::nullopt},
        {"empty, as by a crash between creating and writing it", QByteArray()},
        {"garbage", QByteArray("\xff\xfe not a lock\n-7\n") + QByteArray(3, '\0')},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const QString tag = QString::number(++n);
        QProcess& killed = start({file("killed" + tag + ".pbl")});
        ASSERT_EQ(wait_for_records(3 * n - 2).size(), 3 * n - 2);
        killed.kill();  // leaves its lock file and its socket file behind
        ASSERT_TRUE(killed.waitForFinished(30000));
        const QStringList locks = QDir(runtime_folder()).entryList({"*.lock"}, QDir::Files);
        ASSERT_EQ(locks.size(), 1);
        if (c.content) {
            QFile lock(QDir(runtime_folder()).filePath(locks.at(0)));
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(*c.content);
        }

        const QString own = file("next" + tag + ".pbl");
        QProcess& next = start({own});
        EXPECT_EQ(wait_for_records(3 * n - 1).value(3 * n - 2), line(next, "library " + own));
        EXPECT_EQ(next.state(), QProcess::Running);  // a first instance with its own frame
        const QString later = file("later" + tag + ".pbl");
        QProcess& third = start({later});
        ASSERT_TRUE(third.waitForFinished(60000));
        EXPECT_EQ(third.exitCode(), 0);
        EXPECT_EQ(wait_for_records(3 * n).value(3 * n - 1), line(next, "library " + later));

        next.kill();  // the next case starts from a lock left behind again
        ASSERT_TRUE(next.waitForFinished(30000));
    }
}

// While the running instance closes, its server goes first and its lock last.
// Starts in between hand their file over to a server or become the first
// instance themselves: every file is opened exactly once, and no start fails.
TEST_F(program_runs, starts_while_the_first_closes_lose_no_file) {
    QProcess& first = start({file("first.pbl")});
    ASSERT_EQ(wait_for_records(1).size(), 1);
    const QString closing = file("close-frame.log");
    QProcess& closer = start({closing});
    ASSERT_TRUE(closer.waitForFinished(60000));
    ASSERT_EQ(wait_for_records(2).value(1), line(first, "filemon " + closing));

    // The first instance lingers for two seconds without a server.
    QStringList own;
    std::vector<QProcess*> racers;
    for (int i = 1; i <= 3; ++i) {
        own.append(file(QStringLiteral("racer%1.pbl").arg(i)));
        racers.push_back(&start({own.back()}));
        QThread::msleep(300);
    }
    const QStringList all = wait_for_records(5);
    ASSERT_EQ(all.size(), 5);
    EXPECT_TRUE(first.waitForFinished(30000));

    // Each racer's file is opened once, by the one racer that became the new
    // first instance and opened its own; the others handed theirs over to it
    // and ended.
    QProcess* opener = nullptr;
    for (size_t i = 0; i < racers.size(); ++i) {
        if (all.contains(line(*racers[i], "library " + own.at(qsizetype(i)))))
            opener = racers[i];
    }
    ASSERT_NE(opener, nullptr) << all.join('\n').toStdString();
    for (const QString& path : own)
        EXPECT_EQ(all.count(line(*opener, "library " + path)), 1) << path.toStdString();
    EXPECT_EQ(opener->state(), QProcess::Running);
    for (QProcess* racer : racers) {
        if (racer != opener) {
            EXPECT_TRUE(racer->waitForFinished(30000));
            EXPECT_EQ(racer->exitCode(), 0);
        }
    }
}

TEST_F(program_runs, a_crashed_instance_does_not_stop_the_next_start) {
    QProcess& crashed = start({"/data/one.pbl"});
    ASSERT_EQ(wait_for_records(1).size(), 1);
    crashed.kill();  // leaves its lock file and its socket file behind
    ASSERT_TRUE(crashed.waitForFinished(30000));

    QProcess& next = start({"/data/two.pbl"});
    EXPECT_EQ(wait_for_records(2).value(1), line(next, "library /data/two.pbl"));
    EXPECT_EQ(next.state(), QProcess::Running);  // a first instance with its own frame
    QProcess& third = start({"/data/three.pbl"});
    ASSERT_TRUE(third.waitForFinished(60000));
    EXPECT_EQ(wait_for_records(3).value(2), line(next, "library /data/three.pbl"));
}

// A relative name is the second start's: the running instance, started in
// another folder that holds files of the same names, is asked to open the
// full path in the folder the second start was made in, whether the file is
// there or not; a name with a blank comes whole, the words after it stay
// behind.
TEST_F(program_runs, a_second_start_s_relative_name_is_its_own_folder_s) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath("files/here/sub")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("files/there/sub")));
    // As the programs see their folders, whatever links lead to them.
    const QString here = QFileInfo(dir.filePath("files/here")).canonicalFilePath();
    const QString there = QFileInfo(dir.filePath("files/there")).canonicalFilePath();
    for (const char* name : {"zz_rel.pbl", "my rel.pbl", "sub/zz_rel.pbl"})
        test::write_all(here + "/" + QString::fromLatin1(name), "first instance's folder");
    test::write_all(there + "/sub/zz_rel.pbl", "second start's folder");

    working_folder = here;
    QProcess& first = start({"zz_rel.pbl"});
    ASSERT_EQ(wait_for_records(1), QStringList{line(first, "library " + here + "/zz_rel.pbl")});

    struct Case {
        QStringList arguments;
        QString opened;  // what the running instance is asked to open
    };
    const Case cases[] = {
        {{"zz_rel.pbl"}, there + "/zz_rel.pbl"},  // missing here, present there
        {{"my rel.pbl", "second"}, there + "/my rel.pbl"},
        {{"sub/zz_rel.pbl"}, there + "/sub/zz_rel.pbl"},  // present in both
        {{"./sub/../zz_rel.pbl"}, there + "/zz_rel.pbl"},
    };
    working_folder = there;
    qsizetype count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess& second = start(c.arguments);
        ASSERT_TRUE(second.waitForFinished(60000));
        EXPECT_EQ(second.exitCode(), 0);
        ++count;
        EXPECT_EQ(wait_for_records(count).value(count - 1).toStdString(),
                  line(first, "library " + c.opened).toStdString());
    }
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// A library whose load takes the program a few seconds in each step: the
// node walk, the rows made of the node blocks, the entries' read and the
// list's rows. What its load reports as the total of each step of the read.
struct slow_library {
    QString path;
    int64_t file_size = 0;
    int64_t nodes = 0;
    int64_t entries = 0;
};

slow_library write_slow_library(const QString& path) {
    constexpr int entries = 30'000;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("o_%1.sru").arg(i, 5, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, "x"), QString(), 1330716950});
    library_layout layout;
    slow_library library;
    if (!writer.write_file(path, &layout))
        return library;
    library.path = path;
    library.file_size = QFileInfo(path).size();
    library.nodes = static_cast<int64_t>(layout.nodes.size());
    library.entries = entries;
    return library;
}

}  // namespace

// File > Exit given in each step of a library's load ends the program with
// its job: the job hears the Cancel in the step it is in and goes no further,
// the program waits for it to end (what the job uses goes after it), and the
// process ends with status 0 within a moment of the Exit. It does not wait
// for what the job made to be freed (a million rows take seconds on a busy
// machine; here every freeing is held a minute): the process gives its
// memory back whole.
TEST_F(program_runs, exit_in_every_step_of_a_load_ends_the_program_with_its_job) {
    const slow_library library = write_slow_library(dir.filePath("files/slow.pbl"));
    ASSERT_FALSE(library.path.isEmpty());
    ASSERT_NE(library.nodes, library.entries);  // the steps' totals tell them apart
    const std::pair<QString, const char*> cases[] = {
        {QString::number(library.file_size), "the node walk"},
        {QString::number(library.nodes), "the rows made of the node blocks"},
        {QString::number(library.entries), "the entries' read"},
        {QStringLiteral("rows"), "the list's rows made and sorted"},
    };
    for (const auto& [at, step] : cases) {
        SCOPED_TRACE(step);
        QFile::remove(record_file());
        QProcessEnvironment in = environment;
        in.insert("TARNVIK_INSTANCE", QUuid::createUuid().toString(QUuid::Id128));
        in.insert("TARNVIK_EXIT_AT", at);
        // The job's end takes a second more: a program that does not wait
        // for its job ends before the job is heard of.
        in.insert("TARNVIK_EXIT_HOLD_MS", "1000");
        in.insert("TARNVIK_FREE_HOLD_MS", "60000");
        in.insert("TARNVIK_RECORD_MESSAGES", "1");
        QProcess& program = start_in(in, {library.path});
        const QString pid = QString::number(program.processId()) + QLatin1Char(' ');
        const QString exit_given = pid + "exit " + (at == u"rows" ? QStringLiteral("-1") : at);
        ASSERT_TRUE(wait_for_record(exit_given, program))
            << "the load never reached the step: " << records().join('\n').toStdString();
        QElapsedTimer since_exit;
        since_exit.start();
        // Generous: the figure of a quiet machine lives in a benchmark
        // (BM_exit_during_large_load, bench/library_view_bench.cpp).
        ASSERT_TRUE(program.waitForFinished(30000)) << "the program stayed after Exit";
        EXPECT_LT(since_exit.elapsed(), 30000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // The job stopped where the Exit found it, and ended before the
        // program, which freed nothing of it.
        EXPECT_EQ(records(), (QStringList{exit_given, pid + "job ended"}));
    }
}

// The program writes its settings as it ends; a setting the file holds
// already is not written again. An Exit that changed none leaves the
// settings file as it was (no new file takes its place, no sync to disk is
// waited for, which a busy disk can hold for a second).
TEST_F(program_runs, an_exit_that_changed_no_setting_leaves_the_settings_file_alone) {
    const slow_library library = write_slow_library(dir.filePath("files/slow.pbl"));
    ASSERT_FALSE(library.path.isEmpty());
    const QString settings = environment.value("TARNVIK_INI");
    const auto run_to_its_exit = [&] {
        QProcessEnvironment in = environment;
        in.insert("TARNVIK_INSTANCE", QUuid::createUuid().toString(QUuid::Id128));
        in.insert("TARNVIK_EXIT_AT", QString::number(library.entries));
        QProcess& program = start_in(in, {library.path});
        EXPECT_TRUE(program.waitForFinished(60000)) << "the program stayed after Exit";
        EXPECT_EQ(program.exitCode(), 0);
    };
    run_to_its_exit();  // the first run writes what it found
    const QByteArray written = test::read_all(settings);
    ASSERT_TRUE(written.contains("Width=")) << written.toStdString();
    QFile held(settings);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    run_to_its_exit();
    struct stat named = {};
    struct stat open = {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &named), 0);
    ASSERT_EQ(::fstat(held.handle(), &open), 0);
    EXPECT_EQ(named.st_ino, open.st_ino) << "the settings file was replaced";
    EXPECT_EQ(test::read_all(settings), written);
}

// File > Exit given while the search reads a library, and Yes to its
// question, ends the program without waiting for the read: the read, held at
// its first report until the program quits, hears the Cancel at its next
// question and stops, and the process ends with status 0.
TEST_F(program_runs, exit_during_a_search_stops_the_library_read) {
    const QString root = dir.filePath("files/search");
    ASSERT_TRUE(QDir().mkpath(root));
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 3; ++i)
        writer.add_entry({QStringLiteral("o_%1.sru").arg(i), source_data(library_form::ansi, "x"),
                          QString(), 1330716950});
    ASSERT_TRUE(writer.write_file(root + "/held.pbl"));
    QProcessEnvironment in = environment;
    in.insert("TARNVIK_SEARCH_EXIT", root);
    in.insert("TARNVIK_RECORD_MESSAGES", "1");
    QProcess& program = start_in(in, {file("first.pbl")});
    const QString pid = QString::number(program.processId()) + QLatin1Char(' ');
    ASSERT_TRUE(wait_for_record(pid + "exit search", program))
        << "the search never read the library: " << records().join('\n').toStdString();
    // Generous: whether the read waited is told by the read itself.
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program stayed after Exit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QStringList told = {pid + "exit search",
                              pid +
                                  "message Tarnvik: Find in progress, do you really want to "
                                  "quit or cancel?",
                              pid + "search stopped"};
    EXPECT_EQ(records().filter(QRegularExpression("^\\d+ (exit|message|went|search) ")).join('\n'),
              told.join('\n'))
        << "the read went on past the Exit";
}

// The frame's close box clicked while a list of the library is saved as PDF
// ends the program once the PDF is written: the process ends with status 0,
// and the file holds every page of the list.
TEST_F(program_runs, a_close_during_a_list_s_pdf_ends_the_program_after_it) {
    library_writer writer(library_form::ansi);
    for (int i = 0; i < 3000; ++i)
        writer.add_entry({QStringLiteral("o_%1.sru").arg(i, 4, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, "x"), QString(), 1330716950});
    const QString library = dir.filePath("files/many.pbl");
    ASSERT_TRUE(writer.write_file(library));
    const QString pdf = dir.filePath("files/list.pdf");
    QProcessEnvironment in = environment;
    in.insert("TARNVIK_PDF_CLOSE", pdf);
    in.insert("TARNVIK_RECORD_MESSAGES", "1");
    QProcess& program = start_in(in, {library});
    const QString pid = QString::number(program.processId()) + QLatin1Char(' ');
    ASSERT_TRUE(wait_for_record(pid + "close asked", program))
        << "the PDF never showed its progress: " << records().join('\n').toStdString();
    const QStringList pages = records().filter(QRegularExpression("^\\d+ pdf \\d+$"));
    ASSERT_EQ(pages.size(), 1) << records().join('\n').toStdString();
    // Generous: the PDF of thousands of rows under sanitizers on a busy
    // machine; a program that forgot the close never ends.
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program stayed after the PDF";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(QString::number(test::pdf_page_count(pdf)), pages.first().section(' ', 2));
    EXPECT_GT(test::pdf_page_count(pdf), 10);
    EXPECT_TRUE(records().filter(" message ").isEmpty()) << records().join('\n').toStdString();
}

// A start while the program ends, its job still ending, is no hand-over to a
// program that does not answer: it opens its file itself.
TEST_F(program_runs, a_start_while_the_program_ends_opens_its_file_itself) {
    const slow_library library = write_slow_library(dir.filePath("files/slow.pbl"));
    ASSERT_FALSE(library.path.isEmpty());
    QProcessEnvironment ending = environment;
    ending.insert("TARNVIK_EXIT_AT", QString::number(library.entries));
    // Longer than a start waits for a server that does not answer.
    ending.insert("TARNVIK_EXIT_HOLD_MS", "8000");
    ending.insert("TARNVIK_RECORD_MESSAGES", "1");
    QProcess& first = start_in(ending, {library.path});
    const QString first_pid = QString::number(first.processId()) + QLatin1Char(' ');
    ASSERT_TRUE(wait_for_record(first_pid + "exit " + QString::number(library.entries), first));
    // The window goes at once; the job takes its time to end.
    QThread::msleep(500);
    ASSERT_EQ(first.state(), QProcess::Running);

    QProcessEnvironment next_in = environment;
    next_in.insert("TARNVIK_RECORD_MESSAGES", "1");
    const QString own = file("own.pbl");
    QProcess& next = start_in(next_in, {own});
    EXPECT_TRUE(wait_for_record(line(next, "library " + own), next))
        << records().join('\n').toStdString();
    EXPECT_EQ(next.state(), QProcess::Running);  // a first instance with its own frame
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(records().filter(" message ").isEmpty()) << records().join('\n').toStdString();
}

}  // namespace tarnvik
