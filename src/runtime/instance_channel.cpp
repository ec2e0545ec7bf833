#include "instance_channel.h"

#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>
#include <map>

namespace tarnvik {

namespace {

// A name made of letters, digits, "-" and "_" only, with the user's id.
QString user_scoped(const QString& name) {
    QString safe;
    for (const QChar c : name)
        safe +=
            (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') ? c : QChar('_');
    return QStringLiteral("tarnvik-%1-%2").arg(safe).arg(::getuid());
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

bool instance_channel::lock_exists(const QString& name) {
    static std::map<QString, std::unique_ptr<QLockFile>> held;
    if (held.count(name) != 0)
        return true;
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(user_scoped(name) + ".lock"));
    lock->setStaleLockTime(0);  // only a lock whose process is gone is stale
    if (lock->tryLock(0)) {
        held.emplace(name, std::move(lock));
        return false;
    }
    return lock->error() == QLockFile::LockFailedError;
}

QString instance_channel::socket_name(const QString& service, const QString& topic) {
    return user_scoped(service + QLatin1Char('-') + topic);
}

int16_t instance_channel::start_server(const QString& service, const QString& topic) {
    stop_server();
    const QString name = socket_name(service, topic);
    {
        // A server that answers belongs to a live instance: never take its name.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(100)) {
            probe.abort();
            return -1;
        }
    }
    QLocalServer::removeServer(name);  // a socket file left by a crash
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name)) {
        delete server_;
        server_ = nullptr;
        return -1;
    }
    connect(server_, &QLocalServer::newConnection, this, &instance_channel::accept_connection);
    return 1;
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
