#pragma once

#include <QByteArrayView>

class QFileDevice;

namespace tarnvik {

// Writes that the disk cuts short are failures. When a write stops part of
// the way (a full disk, a file size limit), Qt keeps the bytes written and
// sets no error: a file saved so would be committed cut short with no word
// said. These functions write again what is left, so that the system's
// error ("No space left on device") is the file's error and the write fails.

// Writes all of `bytes` to `file`; false, with the file's error set, when
// not all of them could be written.
bool write_whole(QFileDevice& file, QByteArrayView bytes);

// Writes everything `file` still holds in its buffer; false, with the file's
// error set, when not all of it could be written.
bool flush_whole(QFileDevice& file);

}  // namespace tarnvik
