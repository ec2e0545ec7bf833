#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace tarnvik {

// The single-instance channel of one user: a named lock that marks a running
// instance (the run time's named mutex), and a local socket over which a
// second start hands its command line to the running instance (the run time's
// DDE execute on a service and topic). Lock and socket live in the user's
// runtime folder (see runtime_folder), where no other user can place, read or
// take over a file, so the instances of different users never meet.
//
// Wire format of one execute: the command's UTF-8 length as four bytes, little
// endian, then the command; the server answers one byte, 1, once it has read
// the whole command, before it acts on it.
class instance_channel : public QObject {
    Q_OBJECT
public:
    explicit instance_channel(QObject* parent = nullptr);
    ~instance_channel() override;

    // The folder of this user's locks and sockets: XDG_RUNTIME_DIR when it
    // names, by an absolute path, a folder (not a link) that this user owns
    // with mode 0700; else "tarnvik-<user id>" in the temporary folder, created
    // with mode 0700 and refused when it is a link, another user's, or open to
    // anyone else. Nothing when neither serves: the program then runs without
    // a lock and a server.
    static std::optional<QString> runtime_folder();

    // Creates the lock `name` for this process, which holds it until it ends
    // or releases it. True when the lock existed already: held by another live
    // process, or created before by this one. False when this call created it,
    // and also when it could not be created for another reason (no runtime
    // folder, say: the program then runs as a first instance).
    //
    // A lock file that no live process holds is stale and taken over: its
    // owner was killed, or it holds no owner that can be read (empty, garbage,
    // unreadable). Only while `server_answers`, when given, says that a server
    // still answers for the running instance does such a lock count as
    // existing. An empty lock file written a moment ago is left alone: a start
    // may just have created it and not yet locked it.
    static bool lock_exists(const QString& name, const std::function<bool()>& server_answers = {});
    // Gives up the lock `name` that this process created; nothing else.
    static void release_lock(const QString& name);
    // The path of the lock file `name`, or empty when there is no runtime folder.
    static QString lock_path(const QString& name);

    // True when a server answers for `service` and `topic` right now.
    static bool server_answers(const QString& service, const QString& topic);

    // Serves `service` and `topic`: 1 when listening, -1 when the socket cannot
    // be set up (no runtime folder) or another live instance serves it already.
    // A socket file left behind by a crashed instance is removed first.
    int16_t start_server(const QString& service, const QString& topic);
    void stop_server();
    bool is_serving() const;

    // Connects to the server of `service` and `topic`, trying again for up to
    // `patience_ms` while none answers (the first instance may still be
    // starting); 0 tries once. The connected channel, or nothing.
    static std::unique_ptr<QLocalSocket> open_channel(const QString& service, const QString& topic,
                                                      int patience_ms);
    // Sends `command` as one execute and waits up to `timeout_ms` for the
    // answer: 1 when the server accepted it, -1 when it did not answer.
    static int32_t exec_remote(QLocalSocket& channel, const QString& command, int timeout_ms);
    static void close_channel(QLocalSocket& channel);

    // The socket path for `service` and `topic` in the runtime folder, or
    // empty when there is no runtime folder.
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
