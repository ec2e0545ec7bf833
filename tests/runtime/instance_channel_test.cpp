#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <cstring>
#include <functional>
#include <future>
#include <optional>

#include "runtime/instance_channel.h"
#include "support/scoped_env.h"

namespace tarnvik {

namespace {

QString unique(const char* base) {
    return QString::fromLatin1(base) + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs `work` on another thread while this one serves events, as a second
// process would.
template <typename F>
auto on_other_thread(F work) {
    auto result = std::async(std::launch::async, work);
    const QDeadlineTimer deadline(20000);
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents();
    return result.get();
}

int32_t send(const QString& service, const QString& command, int patience_ms = 2000) {
    auto channel = instance_channel::open_channel(service, "System", patience_ms);
    if (!channel)
        return -100;
    const int32_t rc = instance_channel::exec_remote(*channel, command, 5000);
    instance_channel::close_channel(*channel);
    return rc;
}

void write(const QString& path, const QByteArray& bytes, std::optional<QDateTime> written = {}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    if (written) {
        ASSERT_TRUE(file.setFileTime(*written, QFileDevice::FileModificationTime));
    }
}

// The id of a process that has ended.
qint64 ended_process_id() {
    QProcess process;
    process.start("true", QStringList());
    process.waitForFinished(10000);
    return process.processId() != 0 ? process.processId() : 999999;
}

// Every test works in a runtime folder of its own, removed afterwards.
class instance_channel_test : public ::testing::Test {
protected:
    test::scoped_runtime_folder runtime;
};

}  // namespace

TEST_F(instance_channel_test, a_lock_exists_once_it_was_created) {
    const QString name = unique("Tarnvik by Kvem ");
    const QString other = unique("other ");
    EXPECT_FALSE(instance_channel::lock_exists(name));
    EXPECT_TRUE(instance_channel::lock_exists(name));
    EXPECT_FALSE(instance_channel::lock_exists(other));
    EXPECT_TRUE(QFileInfo(instance_channel::lock_path(name)).isFile());
    EXPECT_EQ(QFileInfo(instance_channel::lock_path(name)).absolutePath(), runtime.path());
    instance_channel::release_lock(name);
    instance_channel::release_lock(other);
    EXPECT_FALSE(QFileInfo::exists(instance_channel::lock_path(name)));
}

// A lock file that no live process holds is stale, whatever it holds: the
// start takes it over. One that a live process holds is never taken.
TEST_F(instance_channel_test, a_lock_without_a_live_owner_is_taken_over) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // A lock records its process by id and by the file name of its executable.
    const QByteArray app = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
    const QDateTime minute_ago = QDateTime::currentDateTime().addSecs(-60);
    const auto file = [](QByteArray content, std::optional<QDateTime> written) {
        return [content, written](const QString& path) { write(path, content, written); };
    };
    const QString outside = QDir(runtime.path()).filePath("outside.txt");
    enum class outcome { taken_over, exists, runs_without_lock };
    struct Case {
        const char* what;
        std::function<void(const QString& path)> make;
        outcome expected;
    };
    const Case cases[] = {
        {"empty, left by a crash while it was written", file("", minute_ago), outcome::taken_over},
        {"garbage", file(QByteArray("\x01\xfe#!lock\n\n") + QByteArray(4, '\0'), minute_ago),
         outcome::taken_over},
        {"garbage written in the future",
         file("not a lock", QDateTime::currentDateTime().addDays(2)), outcome::taken_over},
        {"the record of a process that has ended",
         file(QByteArray::number(ended_process_id()) + "\n" + app + "\n" + host + "\n", minute_ago),
         outcome::taken_over},
        // The process id names a live process of the same program that does
        // not hold the lock: the id was given again to another process.
        {"the record of a live process that does not hold it",
         file(QByteArray::number(QCoreApplication::applicationPid()) + "\n" + app + "\n" + host +
                  "\n",
              minute_ago),
         outcome::taken_over},
        {"a link to a file elsewhere",
         [&](const QString& path) {
             write(outside, "kept");
             QFile::link(outside, path);
         },
         outcome::taken_over},
        {"a pipe", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
         outcome::taken_over},
        // A start creates its lock file empty and locks it right after.
        {"empty and written just now", file("", std::nullopt), outcome::exists},
        {"a folder", [](const QString& path) { QDir().mkdir(path); }, outcome::runs_without_lock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = unique("Tarnvik by Kvem ");
        const QString path = instance_channel::lock_path(name);
        c.make(path);
        EXPECT_EQ(instance_channel::lock_exists(name), c.expected == outcome::exists);
        QLockFile lock(path);
        qint64 pid = 0;
        QString hostname, appname;
        if (c.expected == outcome::taken_over) {  // this process's own record now
            EXPECT_TRUE(lock.getLockInfo(&pid, &hostname, &appname));
            EXPECT_EQ(pid, QCoreApplication::applicationPid());
        } else {
            EXPECT_NE(pid, QCoreApplication::applicationPid());
        }
        instance_channel::release_lock(name);
        QDir(path).removeRecursively();
        QFile::remove(path);
    }
    EXPECT_TRUE(QFileInfo(outside).isFile());  // a link is removed, never what it leads to

    // A lock held by a live process stays that process's.
    const QString name = unique("Tarnvik by Kvem ");
    QLockFile live(instance_channel::lock_path(name));
    ASSERT_TRUE(live.tryLock(0));
    EXPECT_TRUE(instance_channel::lock_exists(name));
    EXPECT_TRUE(live.isLocked());
    EXPECT_TRUE(QFileInfo::exists(instance_channel::lock_path(name)));
}

// A lock without a live owner still counts while a server answers for the
// instance: a start then hands over to that server.
TEST_F(instance_channel_test, a_stale_lock_counts_while_a_server_answers) {
    const QString name = unique("Tarnvik by Kvem ");
    const QString service = unique("morlandtrace");
    write(instance_channel::lock_path(name), "", QDateTime::currentDateTime().addSecs(-60));
    const auto answers = [&] { return instance_channel::server_answers(service, "System"); };
    instance_channel server;
    ASSERT_EQ(server.start_server(service, "System"), 1);
    EXPECT_TRUE(instance_channel::lock_exists(name, answers));
    server.stop_server();
    EXPECT_FALSE(instance_channel::lock_exists(name, answers));
    instance_channel::release_lock(name);
}

// Lock and socket live in XDG_RUNTIME_DIR only when it is a folder of this
// user's own that nobody else may enter; else in a folder of the user's own in
// the temporary folder; else nowhere, and the program runs as a first
// instance without a server.
TEST_F(instance_channel_test, lock_and_socket_live_only_in_a_private_folder) {
    const QTemporaryDir base;
    const test::scoped_env temp("TMPDIR", QFile::encodeName(base.filePath("tmp")));
    ASSERT_TRUE(QDir(base.path()).mkdir("tmp"));
    const QString fallback = base.filePath("tmp/tarnvik-") + QString::number(::geteuid());
    const bool root = ::geteuid() == 0;
    constexpr uid_t someone_else = 65534;

    // Makes a folder with `mode` in `base`; `owner` other than this user's
    // only when running as root.
    const auto folder = [&](const QString& name, mode_t mode, std::optional<uid_t> owner = {}) {
        const QString path = base.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        EXPECT_EQ(::mkdir(native.constData(), 0700), 0);
        EXPECT_EQ(::chmod(native.constData(), mode), 0);
        if (owner) {
            EXPECT_EQ(::chown(native.constData(), *owner, *owner), 0);
        }
        return path;
    };
    const auto link = [&](const QString& name, const QString& target) {
        const QString path = base.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    };

    struct Case {
        const char* what;
        std::function<QByteArray()> runtime_dir;  // XDG_RUNTIME_DIR
        std::function<void()> make_fallback;      // what the temporary folder holds already
        std::function<QString()> expected;        // empty: none
        bool needs_root = false;
    };
    const auto none = [] { return QString(); };
    const auto nothing = [] {};
    const auto in_fallback = [&] { return fallback; };
    const Case cases[] = {
        {"a private runtime folder", [&] { return QFile::encodeName(folder("private", 0700)); },
         nothing, [&] { return base.filePath("private"); }},
        {"a runtime folder open to others", [&] { return QFile::encodeName(folder("open", 0755)); },
         nothing, in_fallback},
        {"a runtime folder others may enter",
         [&] { return QFile::encodeName(folder("enterable", 0711)); }, nothing, in_fallback},
        {"a runtime folder of another user",
         [&] { return QFile::encodeName(folder("foreign", 0700, someone_else)); }, nothing,
         in_fallback, true},
        {"a link to a private folder",
         [&] { return QFile::encodeName(link("linked", folder("target", 0700))); }, nothing,
         in_fallback},
        {"a relative runtime folder", [] { return QByteArray("run/user"); }, nothing, in_fallback},
        {"no runtime folder", [] { return QByteArray(); }, nothing, in_fallback},
        {"a runtime folder that is not there",
         [&] { return QFile::encodeName(base.filePath("missing")); }, nothing, in_fallback},
        {"a fallback folder open to others", [] { return QByteArray(); },
         [&] { folder("tmp/tarnvik-" + QString::number(::geteuid()), 0777); }, none},
        {"a fallback folder of another user", [] { return QByteArray(); },
         [&] { folder("tmp/tarnvik-" + QString::number(::geteuid()), 0700, someone_else); }, none,
         true},
        {"a fallback folder that is a link", [] { return QByteArray(); },
         [&] { link("tmp/tarnvik-" + QString::number(::geteuid()), folder("elsewhere", 0700)); },
         none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root)
            continue;  // only root can give a folder to another user
        c.make_fallback();
        const test::scoped_env runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir());
        const QString expected = c.expected();
        EXPECT_EQ(instance_channel::runtime_folder().value_or(QString()).toStdString(),
                  expected.toStdString());

        const QString name = unique("Tarnvik by Kvem ");
        const QString service = unique("morlandtrace");
        EXPECT_FALSE(instance_channel::lock_exists(name));  // a first instance either way
        instance_channel server;
        EXPECT_EQ(server.start_server(service, "System"), expected.isEmpty() ? -1 : 1);
        if (!expected.isEmpty()) {
            EXPECT_TRUE(instance_channel::lock_path(name).startsWith(expected + "/"));
            EXPECT_TRUE(
                instance_channel::socket_name(service, "System").startsWith(expected + "/"));
            EXPECT_EQ(QDir(expected)
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot)
                          .size(),
                      2);  // the lock and the socket
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        server.stop_server();
        instance_channel::release_lock(name);
        // Nothing is left behind, and the next case starts from scratch.
        QDir(fallback).removeRecursively();
        QFile::remove(fallback);
    }
}

TEST_F(instance_channel_test, commands_reach_the_server_whole_and_are_answered) {
    const QString service = unique("morlandtrace");
    instance_channel server;
    ASSERT_EQ(server.start_server(service, "System"), 1);
    EXPECT_TRUE(server.is_serving());
    QSignalSpy received(&server, &instance_channel::remoteexec);

    const QStringList commands = {"/tmp/app.pbl", "\"/tmp/my libs/ä.pbl\"", "",
                                  QString(70000, 'x')};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.left(40).toStdString());
        EXPECT_EQ(on_other_thread([&] { return send(service, command); }), 1);
        ASSERT_TRUE(received.count() > 0 || received.wait(2000));
        EXPECT_EQ(received.takeFirst().at(0).toString(), command);
    }
}

TEST_F(instance_channel_test, a_second_server_does_not_take_a_live_name) {
    const QString service = unique("morlandtrace");
    instance_channel first;
    ASSERT_EQ(first.start_server(service, "System"), 1);
    instance_channel second;
    EXPECT_EQ(second.start_server(service, "System"), -1);
    EXPECT_TRUE(first.is_serving());
}

TEST_F(instance_channel_test, a_socket_left_by_a_crash_does_not_stop_a_start) {
    const QString service = unique("morlandtrace");
    const QString name = instance_channel::socket_name(service, "System");
    // A socket file bound and never removed, as a crashed instance leaves it.
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(path.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.constData(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(path)));
    instance_channel server;
    EXPECT_EQ(server.start_server(service, "System"), 1);
}

TEST_F(instance_channel_test, no_server_means_no_channel_after_the_patience) {
    auto channel = instance_channel::open_channel(unique("nobody"), "System", 300);
    EXPECT_EQ(channel, nullptr);
}

TEST_F(instance_channel_test, a_client_waits_for_a_server_that_is_still_starting) {
    const QString service = unique("morlandtrace");
    instance_channel server;
    QSignalSpy received(&server, &instance_channel::remoteexec);
    auto pending = std::async(std::launch::async, [&] { return send(service, "late.pbl", 5000); });
    QThread::msleep(400);
    ASSERT_EQ(server.start_server(service, "System"), 1);
    const QDeadlineTimer deadline(10000);
    while (pending.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready &&
           !deadline.hasExpired())
        QCoreApplication::processEvents();
    EXPECT_EQ(pending.get(), 1);
    ASSERT_TRUE(received.count() > 0 || received.wait(2000));
    EXPECT_EQ(received.at(0).at(0).toString(), "late.pbl");
}

}  // namespace tarnvik
