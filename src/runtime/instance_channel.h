#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace tarnvik {

// The single-instance channel of one user: a named lock that marks a running
// instance (the run time's named mutex), and a local socket over which a
// second start hands its command line to the running instance (the run time's
// DDE execute on a service and topic). Lock and socket names carry the user's
// id, so the instances of different users never meet.
//
// Wire format of one execute: the command's UTF-8 length as four bytes, little
// endian, then the command; the server answers one byte, 1, once it has read
// the whole command, before it acts on it.
class instance_channel : public QObject {
    Q_OBJECT
public:
    explicit instance_channel(QObject* parent = nullptr);
    ~instance_channel() override;

    // Creates the lock `name` for this process, which holds it until it ends.
    // True when the lock existed already: held by another live process, or
    // created before by this one. False when this call created it, and also
    // when it could not be created for another reason (the program then runs
    // as a first instance). A lock left by a process that died is taken over.
    static bool lock_exists(const QString& name);

    // Serves `service` and `topic`: 1 when listening, -1 when the socket cannot
    // be set up or another live instance serves it already. A socket file left
    // behind by a crashed instance is removed first.
    int16_t start_server(const QString& service, const QString& topic);
    void stop_server();
    bool is_serving() const;

    // Connects to the server of `service` and `topic`, trying again for up to
    // `patience_ms` while none answers (the first instance may still be
    // starting). The connected channel, or nothing.
    static std::unique_ptr<QLocalSocket> open_channel(const QString& service, const QString& topic,
                                                      int patience_ms);
    // Sends `command` as one execute and waits up to `timeout_ms` for the
    // answer: 1 when the server accepted it, -1 when it did not answer.
    static int32_t exec_remote(QLocalSocket& channel, const QString& command, int timeout_ms);
    static void close_channel(QLocalSocket& channel);

    // The socket name for `service` and `topic` of the current user.
    static QString socket_name(const QString& service, const QString& topic);

    // Commands longer than this many UTF-8 bytes are refused.
    static constexpr uint32_t max_command_bytes = 1u << 20;

signals:
    // A client sent `command`; it has been answered already.
    void remoteexec(const QString& command);

private:
    void accept_connection();

    QLocalServer* server_ = nullptr;
};

}  // namespace tarnvik
