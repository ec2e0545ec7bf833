#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace tarnvik {

// The program reads and writes regular files only. A folder, a named pipe, a
// socket or a device that a user names is told apart before anything opens
// it: opening a pipe waits until someone is at its other end, and a device
// such as /dev/zero never ends. The opens below never wait: they open without
// blocking and check again what they got, so a file swapped for a pipe
// between a check and the open is refused all the same.

enum class file_kind { missing, regular, folder, fifo, socket, device, other };

// What `name` names, following symbolic links; `missing` when nothing can be
// found there (a dangling link among them).
file_kind kind_of_file(const QString& name);

// The message for a path that names something other than a regular file:
// "<name> is a folder, not a file.". Empty for a regular or missing file.
QString not_a_file_text(const QString& name, file_kind kind);

// The same reason without the name and the full stop, for a message that has
// named the file already and gives its reason in parentheses, as it gives the
// system's ("Permission denied"): "a folder, not a file". Empty for a regular
// or missing file.
QString not_a_file_reason(file_kind kind);

// Opens `file` under its file name when it is a regular file, read-only or
// for writing (QIODevice::WriteOnly, with Append or else Truncate; a missing
// file is created). Anything else is refused without waiting and the file
// stays closed. True when the file is open. The file is opened through the
// handle that was checked, so while it is open fileName() is empty: keep the
// name where a message needs it. A refused open leaves the system's reason in
// errno (the file's QFile::errorString() does not have it): that of the check
// of the name or of the open that failed; errno is not set for a name that
// was refused for being no regular file.
bool open_regular_file(QFile& file, QIODevice::OpenMode mode = QIODevice::ReadOnly);

}  // namespace tarnvik
