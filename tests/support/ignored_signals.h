#pragma once

// What a process ignores, as the system lists it in /proc/<pid>/status: a
// "SigIgn:" line with a mask in hexadecimal, bit n-1 for signal n. A stand-in
// program notes its line with the shell alone (no program of its own), so a
// test sees what a program started that way inherits:
//
//   sh -c "$(test::sig_ign_line_script)" > noted
//   EXPECT_FALSE(test::ignores(noted_line, SIGXFSZ));

#include <QByteArray>
#include <QFile>
#include <QString>

namespace tarnvik::test {

// Whether the mask of a SigIgn line (the text after "SigIgn:") holds `signal`.
inline bool ignores(const QString& sig_ign, int signal) {
    bool ok = false;
    const qulonglong mask = sig_ign.trimmed().toULongLong(&ok, 16);
    return ok && (mask >> (signal - 1) & 1) != 0;
}

// The mask of this process.
inline QString own_sig_ign() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return QString::fromLatin1(line.mid(7));
    return {};
}

// Shell commands that print the mask of the shell that runs them.
inline const char* const sig_ign_line_script =
    "while read -r name value; do [ \"$name\" = SigIgn: ] && echo \"$value\"; "
    "done < /proc/self/status";

}  // namespace tarnvik::test
