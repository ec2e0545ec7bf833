#pragma once

// Files that are not regular files, for tests of the code that must refuse
// them: a named pipe, a UNIX socket, and a guard that keeps a test from
// hanging when the code under test opens a pipe that no one writes to.
//
//   const QString fifo = test::make_fifo(dir.filePath("pipe"));
//   test::fifo_guard guard(fifo);           // frees a reader blocked on it
//   frame.wf_openfile(fifo);
//   EXPECT_FALSE(guard.released()) << "the open waited for a writer";

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace tarnvik::test {

// Makes a named pipe at `path` and gives the path (empty when it failed).
inline QString make_fifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// A UNIX socket bound at a path for as long as the object lives.
class bound_socket {
public:
    explicit bound_socket(const QString& path) : path_(path) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
            return;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd_ >= 0 &&
            ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~bound_socket() {
        if (fd_ >= 0) {
            ::close(fd_);
            QFile::remove(path_);
        }
    }
    bound_socket(const bound_socket&) = delete;
    bound_socket& operator=(const bound_socket&) = delete;
    bool is_bound() const { return fd_ >= 0; }

private:
    QString path_;
    int fd_ = -1;
};

// Watches a named pipe while a call under test runs. When the call has not
// come back after `patience`, the guard frees whoever waits in an open of the
// pipe: a reader by opening it for writing (the reader then reads the end of
// the file), a writer by opening it for reading (what it writes is drained).
// So the test goes on and can fail instead of hanging.
class fifo_guard {
public:
    explicit fifo_guard(const QString& fifo,
                        std::chrono::milliseconds patience = std::chrono::seconds(3))
        : name_(QFile::encodeName(fifo)), watcher_([this, patience] { watch(patience); }) {}
    ~fifo_guard() {
        done_ = true;
        watcher_.join();
    }
    fifo_guard(const fifo_guard&) = delete;
    fifo_guard& operator=(const fifo_guard&) = delete;

    // Whether someone had to be freed.
    bool released() const { return released_; }

private:
    void watch(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        int reader = -1;
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            if (reader < 0) {
                // Succeeds only while a reader has the pipe open, as a blocked
                // open does.
                const int fd = ::open(name_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    released_ = true;
                    continue;
                }
                reader = ::open(name_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            }
            char bytes[4096];
            while (reader >= 0 && ::read(reader, bytes, sizeof bytes) > 0)
                released_ = true;
        }
        if (reader >= 0)
            ::close(reader);
    }

    QByteArray name_;
    std::atomic<bool> done_{false};
    std::atomic<bool> released_{false};
    std::thread watcher_;
};

}  // namespace tarnvik::test
