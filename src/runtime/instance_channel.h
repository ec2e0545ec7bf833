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
    // with mode 0700 and whose path is at most max_folder_bytes long; else the
    // first such folder among "tarnvik-<user id>", "tarnvik-<user id>-1" ...
    // (max_fallback_folders of them) in the temporary folder, created with
    // mode 0700 where none is there. A name that is a link, another user's
    // folder or one open to anyone else is passed over, and every start looks
    // in the same order, so that a later start finds the folder of the
    // instance that runs. Nothing when none serves, with the cause of each in
    // `reason`: the program then runs without a lock and a server.
    static std::optional<QString> runtime_folder(QString* reason = nullptr);

    // The longest path of a runtime folder in bytes: the socket in it, named
    // by a hash of fixed length, then fits the 106 bytes of path that Qt's
    // local sockets take (a socket address holds 108, with a byte that ends
    // the path and one Qt keeps for abstract names), whatever the service is
    // called.
    static constexpr int max_folder_bytes = 81;
    // How many names in the temporary folder are tried for a runtime folder.
    static constexpr int max_fallback_folders = 16;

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
    // be set up (no runtime folder, a failed listen) or another live instance
    // serves it already; error_text() then says why. A socket file left
    // behind by a crashed instance is removed first.
    int16_t start_server(const QString& service, const QString& topic);
    // Why the last start_server failed, for a user to read; empty after one
    // that succeeded.
    const QString& error_text() const;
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

    // The socket path for `service` and `topic` in the runtime folder:
    // "tarnvik-" and a hash of the two, or empty when there is no runtime
    // folder.
    static QString socket_name(const QString& service, const QString& topic);

    // Commands longer than this many UTF-8 bytes are refused.
    static constexpr uint32_t max_command_bytes = 1u << 20;

signals:
    // A client sent `command`; it has been answered already.
    void remoteexec(const QString& command);

private:
    void accept_connection();

    QLocalServer* server_ = nullptr;
    QString error_text_;
};

}  // namespace tarnvik
