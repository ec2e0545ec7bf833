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
#include <QProcessEnvironment>
#include <QSet>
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

// Every test works in a runtime folder of its own, removed afterwards. A
// temporary folder with a long path may give one too long for a socket: the
// tests then cannot run here.
class instance_channel_test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(runtime.path()).isDir());
        if (QFile::encodeName(runtime.path()).size() > instance_channel::max_folder_bytes)
            GTEST_SKIP() << "the temporary folder's path is too long for a socket in it";
        ASSERT_EQ(instance_channel::runtime_folder().value_or(QString()), runtime.path());
    }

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
        ASSERT_FALSE(path.isEmpty());  // removed below: never the current folder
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

namespace {

// The folders of a test of where lock and socket go: TMPDIR names "tmp" in a
// folder of the test's own while it lives, and the helpers make in that
// folder what a case needs.
class folder_scene {
public:
    folder_scene()
        : base_(QDir::tempPath() + "/s-XXXXXX"),
          temp_("TMPDIR", QFile::encodeName(base_.filePath("tmp"))) {
        clear();
    }

    // Whether every fallback folder is short enough a path for a socket: not
    // so when the test's own temporary folder has a long path.
    bool fallbacks_fit() const {
        return QFile::encodeName(fallback(instance_channel::max_fallback_folders - 1)).size() <=
               instance_channel::max_folder_bytes;
    }

    bool valid() const { return base_.isValid(); }
    QString path(const QString& name) const { return base_.filePath(name); }
    // "tarnvik-<uid>" in the temporary folder, and the numbered ones after it.
    QString fallback(int n = 0) const {
        const QString first = base_.filePath("tmp/tarnvik-") + QString::number(::geteuid());
        return n == 0 ? first : first + "-" + QString::number(n);
    }

    // Makes the folder `name` with `mode`; `owner` other than this user's
    // only when running as root.
    QString folder(const QString& name, mode_t mode, std::optional<uid_t> owner = {}) const {
        const QString path = base_.filePath(name);
        const QByteArray native = QFile::encodeName(path);
        EXPECT_EQ(::mkdir(native.constData(), 0700), 0) << native.constData();
        EXPECT_EQ(::chmod(native.constData(), mode), 0);
        if (owner) {
            EXPECT_EQ(::chown(native.constData(), *owner, *owner), 0);
        }
        return path;
    }
    QString link(const QString& name, const QString& target) const {
        const QString path = base_.filePath(name);
        EXPECT_TRUE(QFile::link(target, path));
        return path;
    }
    // A private folder whose path is `bytes` long, or nothing when the
    // test's own folder has too long a path for that.
    std::optional<QString> folder_of_length(qsizetype bytes) const {
        const qsizetype name_bytes = bytes - QFile::encodeName(base_.path()).size() - 1;
        if (name_bytes < 1 || name_bytes > 255)
            return std::nullopt;
        return folder(QString(name_bytes, 'x'), 0700);
    }
    // Empties the test's folder but for an empty temporary folder.
    void clear() const {
        if (!base_.isValid())
            return;  // no path: never the current folder
        const QDir dir(base_.path());
        for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::System |
                                                        QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        EXPECT_TRUE(dir.mkdir("tmp"));
    }

private:
    QTemporaryDir base_;
    test::scoped_env temp_;
};

// Whether a socket can be made at `path`: a socket address holds the path
// and the zero byte that ends it in 108 bytes, of which Qt keeps one more for
// the leading zero of an abstract name.
bool socket_fits(const QString& path) {
    return QFile::encodeName(path).size() + 2 <=
           static_cast<qsizetype>(sizeof(sockaddr_un::sun_path));
}

}  // namespace

// Lock and socket live in XDG_RUNTIME_DIR only when it is a folder of this
// user's own that nobody else may enter, with a path that leaves room for the
// socket; else in the first folder of the user's own among "tarnvik-<uid>",
// "tarnvik-<uid>-1" ... in the temporary folder; else nowhere, and the program
// runs as a first instance without a server. Where the test's temporary
// folder has a long path, a folder in it may be too long for a socket: it
// then serves nobody.
TEST(instance_channel, lock_and_socket_live_only_in_a_private_folder) {
    const folder_scene scene;
    ASSERT_TRUE(scene.valid());
    const bool root = ::geteuid() == 0;
    constexpr uid_t someone_else = 65534;
    const QString uid = QString::number(::geteuid());

    struct Case {
        const char* what;
        // XDG_RUNTIME_DIR; nothing when the test's folder is too long a path
        // to make the one the case needs.
        std::function<std::optional<QString>()> runtime_dir;
        std::function<void()> make_fallback;  // what the temporary folder holds already
        std::function<QString()> expected;    // empty: none
        bool needs_root = false;
    };
    using runtime = std::optional<QString>;
    const auto none = [] { return QString(); };
    const auto nothing = [] {};
    const auto unset = [] { return runtime(QString()); };
    const auto fallback = [&](int n) { return [&scene, n] { return scene.fallback(n); }; };
    QString longest;  // the case of the longest path that serves makes it
    const Case cases[] = {
        {"a private runtime folder", [&] { return runtime(scene.folder("private", 0700)); },
         nothing, [&] { return scene.path("private"); }},
        {"a runtime folder open to others", [&] { return runtime(scene.folder("open", 0755)); },
         nothing, fallback(0)},
        {"a runtime folder others may enter",
         [&] { return runtime(scene.folder("enterable", 0711)); }, nothing, fallback(0)},
        {"a runtime folder of another user",
         [&] { return runtime(scene.folder("foreign", 0700, someone_else)); }, nothing, fallback(0),
         true},
        {"a link to a private folder",
         [&] { return runtime(scene.link("linked", scene.folder("target", 0700))); }, nothing,
         fallback(0)},
        {"a relative runtime folder", [] { return runtime(QStringLiteral("run/user")); }, nothing,
         fallback(0)},
        {"no runtime folder", unset, nothing, fallback(0)},
        {"a runtime folder that is not there", [&] { return runtime(scene.path("missing")); },
         nothing, fallback(0)},
        // The socket's name is as long for every service: a folder of this
        // path or shorter holds it, a longer one is passed over.
        {"a private runtime folder of the longest path that serves",
         [&] {
             const auto path = scene.folder_of_length(instance_channel::max_folder_bytes);
             longest = path.value_or(QString());
             return path;
         },
         nothing, [&] { return longest; }},
        {"a private runtime folder a byte too long",
         [&] { return scene.folder_of_length(instance_channel::max_folder_bytes + 1); }, nothing,
         fallback(0)},
        // A name in the temporary folder that does not serve takes only its
        // own place: the next one serves.
        {"a fallback folder open to others", unset,
         [&] { scene.folder("tmp/tarnvik-" + uid, 0777); }, fallback(1)},
        {"a fallback folder of another user", unset,
         [&] { scene.folder("tmp/tarnvik-" + uid, 0700, someone_else); }, fallback(1), true},
        {"a fallback folder that is a link", unset,
         [&] { scene.link("tmp/tarnvik-" + uid, scene.folder("elsewhere", 0700)); }, fallback(1)},
        {"a file in place of the fallback folder", unset,
         [&] { write(scene.fallback(0), "not a folder"); }, fallback(1)},
        {"two fallback folders that do not serve", unset,
         [&] {
             scene.folder("tmp/tarnvik-" + uid, 0755);
             scene.link("tmp/tarnvik-" + uid + "-1", scene.folder("elsewhere", 0700));
         },
         fallback(2)},
        {"every fallback folder open to others", unset,
         [&] {
             for (int n = 0; n < instance_channel::max_fallback_folders; ++n)
                 scene.folder("tmp/" + QFileInfo(scene.fallback(n)).fileName(), 0777);
         },
         none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !root)
            continue;  // only root can give a folder to another user
        c.make_fallback();
        const runtime runtime_dir = c.runtime_dir();
        if (!runtime_dir) {
            scene.clear();
            continue;
        }
        const test::scoped_env runtime_env("XDG_RUNTIME_DIR", QFile::encodeName(*runtime_dir));
        const QString name = unique("Tarnvik by Kvem ");
        const QString service = unique("morlandtrace");
        QString expected = c.expected();
        // A folder too long for a socket serves nobody (the test's own folder
        // may be long): when the one a case names is, none does, since every
        // folder after it is longer still.
        const bool too_long = !expected.isEmpty() && QFile::encodeName(expected).size() >
                                                         instance_channel::max_folder_bytes;
        if (too_long)
            expected.clear();
        QString reason;
        EXPECT_EQ(instance_channel::runtime_folder(&reason).value_or(QString()).toStdString(),
                  expected.toStdString());
        EXPECT_EQ(instance_channel::runtime_folder().value_or(QString()).toStdString(),
                  expected.toStdString())
            << "a later start finds the same folder";

        EXPECT_FALSE(instance_channel::lock_exists(name));  // a first instance either way
        instance_channel server;
        EXPECT_EQ(server.start_server(service, "System"), expected.isEmpty() ? -1 : 1)
            << server.error_text().toStdString();
        if (!expected.isEmpty()) {
            EXPECT_TRUE(server.error_text().isEmpty());
            EXPECT_TRUE(instance_channel::lock_path(name).startsWith(expected + "/"));
            const QString socket = instance_channel::socket_name(service, "System");
            EXPECT_TRUE(socket.startsWith(expected + "/"));
            EXPECT_TRUE(socket_fits(socket));
            EXPECT_TRUE(instance_channel::server_answers(service, "System"));
            EXPECT_EQ(QDir(expected)
                          .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                     QDir::NoDotAndDotDot)
                          .size(),
                      2);  // the lock and the socket
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            // The failed start says why, as runtime_folder does.
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_EQ(server.error_text(), reason);
            if (too_long) {
                EXPECT_TRUE(reason.contains("too long a path for a socket"))
                    << reason.toStdString();
            }
        }
        server.stop_server();
        instance_channel::release_lock(name);
        scene.clear();  // nothing is left behind, and the next case starts from scratch
    }
}

// When no folder serves, the reason names each place tried and why it does
// not serve, a run of folders in a row that fail alike on one line.
TEST(instance_channel, without_a_folder_the_reason_names_each_cause) {
    const folder_scene scene;
    ASSERT_TRUE(scene.valid());
    if (!scene.fallbacks_fit())
        GTEST_SKIP() << "the temporary folder's path is too long for a socket in a folder in it";
    const test::scoped_env runtime_env("XDG_RUNTIME_DIR",
                                       QFile::encodeName(scene.folder("open", 0755)));
    scene.link("tmp/" + QFileInfo(scene.fallback(0)).fileName(), scene.folder("elsewhere", 0700));
    for (int n = 1; n < instance_channel::max_fallback_folders; ++n)
        scene.folder("tmp/" + QFileInfo(scene.fallback(n)).fileName(), 0777);
    const int last = instance_channel::max_fallback_folders - 1;
    QString reason;
    EXPECT_FALSE(instance_channel::runtime_folder(&reason).has_value());
    EXPECT_EQ(
        reason.toStdString(),
        QString("No folder of this user's own holds the lock and the socket that let a "
                "second start hand its file over:\n"
                "XDG_RUNTIME_DIR (%1): open to other users (mode 0755).\n"
                "%2: a symbolic link.\n"
                "%3 to %4: open to other users (mode 0777).")
            .arg(scene.path("open"), scene.fallback(0), scene.fallback(1), scene.fallback(last))
            .toStdString());

    // A temporary folder in which no folder can be made: a file (with a name
    // no longer than "tmp", so that the folders in it are short enough).
    write(scene.path("f"), "not a folder");
    const test::scoped_env in_a_file("TMPDIR", QFile::encodeName(scene.path("f")));
    EXPECT_FALSE(instance_channel::runtime_folder(&reason).has_value());
    EXPECT_TRUE(reason.contains(QString("%1/tarnvik-%2 to %1/tarnvik-%2-%3: cannot be made: ")
                                    .arg(scene.path("f"))
                                    .arg(::geteuid())
                                    .arg(last)))
        << reason.toStdString();
}

// A start that finds its runtime folder among the numbered ones finds it
// again after the name before it came free: a second start reaches the
// instance that runs.
TEST(instance_channel, a_later_start_finds_the_folder_of_the_instance_that_runs) {
    const folder_scene scene;
    ASSERT_TRUE(scene.valid());
    if (!scene.fallbacks_fit())
        GTEST_SKIP() << "the temporary folder's path is too long for a socket in a folder in it";
    const test::scoped_env runtime_env("XDG_RUNTIME_DIR", QByteArray());
    const QString squatted = scene.folder("tmp/" + QFileInfo(scene.fallback(0)).fileName(), 0777);
    const QString service = unique("morlandtrace");
    instance_channel server;
    ASSERT_EQ(server.start_server(service, "System"), 1) << server.error_text().toStdString();
    EXPECT_TRUE(
        instance_channel::socket_name(service, "System").startsWith(scene.fallback(1) + "/"));
    ASSERT_TRUE(QDir(squatted).removeRecursively());
    EXPECT_TRUE(instance_channel::server_answers(service, "System"));
    EXPECT_EQ(instance_channel::runtime_folder().value_or(QString()).toStdString(),
              scene.fallback(1).toStdString());
    EXPECT_EQ(on_other_thread([&] { return send(service, "second.pbl"); }), 1);
}

// The socket's name is a hash of fixed length of what it serves: as long for
// every service and topic, and another for each.
TEST_F(instance_channel_test, the_socket_name_is_short_and_apart_for_each_service) {
    const QStringList services = {"morlandtrace", QString(300, 'm'), "a b", "a_b", "ab"};
    QSet<QString> names;
    for (const QString& service : services) {
        for (const QString& topic : {QString("System"), QString("c"), QString()}) {
            const QString name =
                QFileInfo(instance_channel::socket_name(service, topic)).fileName();
            SCOPED_TRACE((service.left(20) + "/" + topic + " -> " + name).toStdString());
            // In the longest runtime folder, a socket of that name can be made.
            EXPECT_TRUE(socket_fits(QString(instance_channel::max_folder_bytes, 'x') + "/" + name));
            EXPECT_TRUE(name.startsWith("tarnvik-"));
            names.insert(name);
        }
    }
    EXPECT_EQ(names.size(), services.size() * 3);
    EXPECT_NE(instance_channel::socket_name("a", "bc"), instance_channel::socket_name("ab", "c"));
}

// A test program started without XDG_RUNTIME_DIR leaves nothing in the
// temporary folder: its main gives it a private runtime folder, which goes
// when it ends, in place of the "runtime-<user>" that Qt would make.
TEST(test_program, leaves_no_runtime_folder_in_the_temporary_folder) {
    const QTemporaryDir temp;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", temp.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(temp.path())
                  .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                  .join(", ")
                  .toStdString(),
              "");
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
