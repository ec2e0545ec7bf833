#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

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
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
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

}  // namespace tarnvik
