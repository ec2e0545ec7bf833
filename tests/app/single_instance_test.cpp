#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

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

    QProcess& start(const QStringList& arguments) {
        auto& process = processes.emplace_back(std::make_unique<QProcess>());
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
