// A fresh copy of the running program, started with arguments of the
// benchmark's choosing, and what it printed: the programs that measure a
// read or a peak in a process of its own (whose memory and tables nothing
// before it warmed) take their figures from it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <cstddef>
#include <string>
#include <vector>

namespace tarnvik::bench {

// What a fresh copy of this program, started with `args`, printed on its
// standard output; empty when it failed.
inline std::string output_of_child(const std::vector<QByteArray>& args) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return {};
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    std::vector<char*> argv{const_cast<char*>(self.constData())};
    for (const QByteArray& arg : args)
        argv.push_back(const_cast<char*>(arg.constData()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        ::execv(self.constData(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    std::string text;
    char chunk[256];
    ssize_t got = 0;
    while (child > 0 && (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};
    return text;
}

}  // namespace tarnvik::bench
