#include "instance_channel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace tarnvik {

namespace {

// The socket's file name is "tarnvik-" and this many bytes of a hash in hex.
// With a "/" before it, it leaves max_folder_bytes to the folder of the
// longest path Qt's local sockets take on Linux: the 108 bytes of a socket
// address less a byte that ends the path and one that Qt keeps for the
// leading zero of an abstract name.
constexpr int socket_hash_bytes = 8;
static_assert(instance_channel::max_folder_bytes + 1 + 8 + 2 * socket_hash_bytes ==
              sizeof(sockaddr_un::sun_path) - 2);

// The file name for `name` in the runtime folder: letters, digits, "-" and "_".
QString file_name(const QString& name) {
    QString safe;
    for (const QChar c : name)
        safe +=
            (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QChar('_');
    return QStringLiteral("tarnvik-") + safe;
}

// The socket's file name for `service` and `topic`: a hash of the two, of a
// fixed length however long they are, so that every runtime folder short
// enough for max_folder_bytes holds it.
QString socket_file_name(const QString& service, const QString& topic) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(service.toUtf8());
    hash.addData(QByteArrayView("\0", 1));  // "ab"+"c" and "a"+"bc" differ
    hash.addData(topic.toUtf8());
    return QStringLiteral("tarnvik-") +
           QString::fromLatin1(hash.result().left(socket_hash_bytes).toHex());
}

QString too_long_text(qsizetype bytes) {
    return QStringLiteral("too long a path for a socket (%1 bytes, at most %2)")
        .arg(bytes)
        .arg(instance_channel::max_folder_bytes);
}

// Why `path` cannot hold this user's locks and socket, as words that follow
// the path, or nothing when it can: a folder, not a link to one, that this
// user owns and that no one else may enter, list or write (mode 0700), with a
// path short enough for a socket in it.
std::optional<QString> folder_problem(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("missing")
                               : QString::fromLocal8Bit(std::strerror(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a symbolic link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("not a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("another user's");
    if ((st.st_mode & 07777) != 0700)
        return QStringLiteral("open to other users (mode %1)")
            .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (native.size() > instance_channel::max_folder_bytes)
        return too_long_text(native.size());
    return std::nullopt;
}

// The folders in the temporary folder `temp` that may serve when
// XDG_RUNTIME_DIR does not, in the order every start tries them:
// "tarnvik-<user id>", then "tarnvik-<user id>-1" and on. A folder of that
// name that another user made, or a link, takes only its own place, so a
// later start still finds the same folder as this one.
std::vector<QString> fallback_folders(const QString& temp) {
    const QString base = QDir::cleanPath(temp + QStringLiteral("/tarnvik-%1").arg(::geteuid()));
    std::vector<QString> folders{base};
    for (int n = 1; n < instance_channel::max_fallback_folders; ++n)
        folders.push_back(base + QStringLiteral("-%1").arg(n));
    return folders;
}

// Creates the fallback folder `path` for this user when nothing is there;
// why it cannot be made otherwise. A folder too long a path for a socket is
// not made: it could not serve.
std::optional<QString> make_private_folder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (native.size() > instance_channel::max_folder_bytes)
        return too_long_text(native.size());
    if (::mkdir(native.constData(), 0700) == 0) {
        ::chmod(native.constData(), 0700);  // the folder is new and ours: whatever the umask
        return std::nullopt;
    }
    if (errno == EEXIST)
        return std::nullopt;
    return QStringLiteral("cannot be made: ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The causes, one a line, of folders that cannot serve, with a run of
// folders in a row that fail for the same cause on one line.
QString causes_text(const std::vector<std::pair<QString, QString>>& causes) {
    QStringList lines;
    for (std::size_t i = 0; i < causes.size();) {
        std::size_t end = i + 1;
        while (end < causes.size() && causes[end].second == causes[i].second)
            ++end;
        const QString folders =
            end - i == 1 ? causes[i].first
                         : QStringLiteral("%1 to %2").arg(causes[i].first, causes[end - 1].first);
        lines << folders + QStringLiteral(": ") + causes[i].second + QLatin1Char('.');
        i = end;
    }
    return lines.join(QLatin1Char('\n'));
}

// A start creates its lock file empty and locks it right after: an empty lock
// file younger than this may be such a start's, and is not taken over.
constexpr std::chrono::milliseconds fresh_lock_age{1000};

bool written_lately(const struct stat& st) {
    using namespace std::chrono;
    const system_clock::time_point written{duration_cast<system_clock::duration>(
        seconds(st.st_mtim.tv_sec) + nanoseconds(st.st_mtim.tv_nsec))};
    const auto age = system_clock::now() - written;
    return (age < age.zero() ? -age : age) < fresh_lock_age;
}

enum class lock_file_state { live, removed, unusable };

// Looks at the lock file at `path`, which a start could not create because
// something is there already.
//
// A live owner keeps an exclusive lock (flock) on its lock file from creating
// it to removing it, as QLockFile does: a file that nobody has locked has no
// live owner, whatever it holds, and is removed. The removal holds that lock
// itself and checks that the name still leads to the file it locked, so that
// of two starts removing the same stale file neither removes the lock the
// other has created since. A link, a pipe or a file this user cannot read
// in place of the lock holds no owner that can be read either, and goes too.
// A folder there is left alone: the start then runs without a lock.
lock_file_state remove_if_stale(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    const auto same_file = [&native](const struct stat& seen) {
        struct stat now {};
        return ::lstat(native.constData(), &now) == 0 && now.st_ino == seen.st_ino &&
               now.st_dev == seen.st_dev;
    };
    // Gone meanwhile, or removed here: the start tries to create it again.
    const auto removed = [&native] {
        return ::unlink(native.constData()) == 0 || errno == ENOENT ? lock_file_state::removed
                                                                    : lock_file_state::unusable;
    };
    struct stat named {};
    if (::lstat(native.constData(), &named) != 0)
        return errno == ENOENT ? lock_file_state::removed : lock_file_state::unusable;
    if (S_ISDIR(named.st_mode))
        return lock_file_state::unusable;
    const int fd = S_ISREG(named.st_mode)
                       ? ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                       : -1;
    if (fd < 0) {
        if (S_ISREG(named.st_mode) && errno == ENOENT)
            return lock_file_state::removed;
        return same_file(named) ? removed() : lock_file_state::removed;
    }
    lock_file_state state = lock_file_state::unusable;
    struct stat held {};
    if (::fstat(fd, &held) != 0)
        state = lock_file_state::unusable;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        state = errno == EWOULDBLOCK ? lock_file_state::live : lock_file_state::unusable;
    else if (held.st_size == 0 && written_lately(held))
        state = lock_file_state::live;
    else if (!same_file(held))
        state = lock_file_state::removed;  // replaced meanwhile: look at the new one
    else
        state = removed();
    ::close(fd);
    return state;
}

// The locks this process holds, by name, until it ends or releases them.
std::map<QString, std::unique_ptr<QLockFile>>& held_locks() {
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    return held;
}

QByteArray frame_command(const QString& command) {
    const QByteArray text = command.toUtf8();
    const auto size = static_cast<uint32_t>(text.size());
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((size >> (8 * i)) & 0xff));
    return bytes + text;
}

std::optional<uint32_t> read_length(const QByteArray& bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
    return size;
}

constexpr int idle_client_ms = 10000;

}  // namespace

instance_channel::instance_channel(QObject* parent) : QObject(parent) {}

instance_channel::~instance_channel() {
    stop_server();
}

std::optional<QString> instance_channel::runtime_folder(QString* reason) {
    std::vector<std::pair<QString, QString>> causes;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) {
        causes.emplace_back(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("not set"));
    } else if (!QDir::isAbsolutePath(runtime)) {
        causes.emplace_back(QStringLiteral("XDG_RUNTIME_DIR (%1)").arg(runtime),
                            QStringLiteral("not an absolute path"));
    } else {
        const QString folder = QDir::cleanPath(runtime);
        const auto problem = folder_problem(folder);
        if (!problem)
            return folder;
        causes.emplace_back(QStringLiteral("XDG_RUNTIME_DIR (%1)").arg(folder), *problem);
    }
    // Qt gives no temporary folder when TMPDIR names none that exists.
    const QString temp = QDir::tempPath();
    const std::vector<QString> fallbacks =
        QDir::isAbsolutePath(temp) ? fallback_folders(temp) : std::vector<QString>{};
    if (fallbacks.empty())
        causes.emplace_back(QStringLiteral("The temporary folder (TMPDIR)"),
                            QStringLiteral("missing"));
    // A folder that serves already comes first, so that a start finds the
    // folder of the instance that runs even when one before it came free
    // since; else the first that can be made.
    for (const QString& folder : fallbacks) {
        if (!folder_problem(folder))
            return folder;
    }
    for (const QString& folder : fallbacks) {
        auto problem = make_private_folder(folder);
        if (!problem)
            problem = folder_problem(folder);
        if (!problem)
            return folder;
        causes.emplace_back(folder, *problem);
    }
    if (reason)
        *reason = QStringLiteral(
                      "No folder of this user's own holds the lock and the socket "
                      "that let a second start hand its file over:\n") +
                  causes_text(causes);
    return std::nullopt;
}

QString instance_channel::lock_path(const QString& name) {
    const auto folder = runtime_folder();
    return folder ? QDir(*folder).filePath(file_name(name) + QStringLiteral(".lock")) : QString();
}

bool instance_channel::lock_exists(const QString& name,
                                   const std::function<bool()>& server_answers) {
    auto& held = held_locks();
    if (held.count(name) != 0)
        return true;
    const QString path = lock_path(name);
    if (path.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(path);
    // Age never makes a lock stale: a running instance holds it as long as it runs.
    lock->setStaleLockTime(0);
    // A stale lock removed in the first round is created in the second, unless
    // another start was quicker: then that start's lock is live.
    for (int round = 0; round < 2; ++round) {
        // QLockFile reads a lock file that it cannot create: a pipe there
        // would hold it for ever, so only a regular file is left to it.
        struct stat st {};
        const bool in_the_way =
            ::lstat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
        if (!in_the_way && lock->tryLock(0)) {
            held.emplace(name, std::move(lock));
            return false;
        }
        if (!in_the_way && lock->error() != QLockFile::LockFailedError)
            return false;
        if (server_answers && server_answers())
            return true;
        switch (remove_if_stale(path)) {
            case lock_file_state::live:
                return true;
            case lock_file_state::unusable:
                return false;
            case lock_file_state::removed:
                break;
        }
    }
    return true;
}

void instance_channel::release_lock(const QString& name) {
    held_locks().erase(name);
}

QString instance_channel::socket_name(const QString& service, const QString& topic) {
    const auto folder = runtime_folder();
    return folder ? QDir(*folder).filePath(socket_file_name(service, topic)) : QString();
}

bool instance_channel::server_answers(const QString& service, const QString& topic) {
    const QString name = socket_name(service, topic);
    if (name.isEmpty())
        return false;
    QLocalSocket probe;
    probe.connectToServer(name);
    const bool answers = probe.waitForConnected(100);
    probe.abort();
    return answers;
}

int16_t instance_channel::start_server(const QString& service, const QString& topic) {
    stop_server();
    error_text_.clear();
    QString reason;
    const auto folder = runtime_folder(&reason);
    if (!folder) {
        error_text_ = reason;
        return -1;
    }
    const QString name = QDir(*folder).filePath(socket_file_name(service, topic));
    // A server that answers belongs to a live instance: never take its name.
    if (server_answers(service, topic)) {
        error_text_ = QStringLiteral("Another instance answers on %1 already.").arg(name);
        return -1;
    }
    QLocalServer::removeServer(name);  // a socket file left by a crash
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        error_text_ =
            QStringLiteral("The socket %1 cannot listen: %2.").arg(name, server_->errorString());
        delete server_;
        server_ = nullptr;
        return -1;
    }
    connect(server_, &QLocalServer::newConnection, this, &instance_channel::accept_connection);
    return 1;
}

const QString& instance_channel::error_text() const {
    return error_text_;
}

void instance_channel::stop_server() {
    if (server_ == nullptr)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

bool instance_channel::is_serving() const {
    return server_ != nullptr && server_->isListening();
}

void instance_channel::accept_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(idle_client_ms, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const auto size = read_length(*buffer);
            if (!size)
                return;
            if (*size > max_command_bytes) {
                socket->abort();
                return;
            }
            if (static_cast<uint32_t>(buffer->size() - 4) < *size)
                return;
            const QString command = QString::fromUtf8(buffer->mid(4, *size));
            buffer->clear();
            socket->write("\x01", 1);
            socket->flush();
            socket->disconnectFromServer();
            emit remoteexec(command);
        });
    }
}

std::unique_ptr<QLocalSocket> instance_channel::open_channel(const QString& service,
                                                             const QString& topic,
                                                             int patience_ms) {
    const QString name = socket_name(service, topic);
    if (name.isEmpty())
        return nullptr;
    QDeadlineTimer deadline(patience_ms);
    for (;;) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(name);
        if (socket->waitForConnected(200))
            return socket;
        if (deadline.hasExpired())
            return nullptr;
        QThread::msleep(100);
    }
}

int32_t instance_channel::exec_remote(QLocalSocket& channel, const QString& command,
                                      int timeout_ms) {
    const QByteArray bytes = frame_command(command);
    if (static_cast<uint32_t>(bytes.size() - 4) > max_command_bytes)
        return -1;
    if (channel.write(bytes) != bytes.size())
        return -1;
    QDeadlineTimer deadline(timeout_ms);
    while (channel.bytesToWrite() > 0) {
        if (!channel.waitForBytesWritten(static_cast<int>(deadline.remainingTime())))
            return -1;
    }
    while (channel.bytesAvailable() < 1) {
        if (!channel.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return -1;
    }
    char answer = 0;
    channel.getChar(&answer);
    return answer == 1 ? 1 : -1;
}

void instance_channel::close_channel(QLocalSocket& channel) {
    channel.disconnectFromServer();
}

}  // namespace tarnvik
