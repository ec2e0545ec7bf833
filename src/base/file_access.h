#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class QFile;

namespace tarnvik {

// Files opened for reading and known by number, as the run time hands them
// out: numbers from 1 up, -1 for a failure. A number stays valid until it is
// closed. Several threads may open and close numbers at the same time; each
// number is read by one thread at a time (the one that opened it), so a thread
// reading a library in the background has files of its own.

enum class seek_origin { beginning, current, end };

// Opens a file for reading as a byte stream. Others may read and write it
// meanwhile. The number, or -1 when the file cannot be opened or is not a
// regular file (a folder, pipe, socket or device is refused without waiting).
int16_t file_open_read(const QString& name);
// Moves the position; the new absolute position, or -1 when the number is not
// open or the target lies before the start. A target past the end is allowed;
// the next read then comes back empty.
int64_t file_seek(int16_t file, int64_t distance, seek_origin origin = seek_origin::beginning);
// Reads up to `max` bytes at the position into `bytes`, replacing its content.
// The count read, or -1 at the end of the file, for a failure and for a number
// that is not open (`bytes` is then empty).
int64_t file_read(int16_t file, QByteArray& bytes, int64_t max);
// Closes the file; false when the number was not open.
bool file_close(int16_t file);
// The length of a named file; -1 when it does not exist.
int64_t file_length(const QString& name);
// The open file behind a number, for readers that work on a device; null when
// the number is not open.
QFile* file_device(int16_t file);

// The file number of a call that opens its own file, closed on every path.
class scoped_file {
public:
    explicit scoped_file(const QString& name) : number_(file_open_read(name)) {}
    ~scoped_file() {
        if (number_ >= 1)
            file_close(number_);
    }
    scoped_file(const scoped_file&) = delete;
    scoped_file& operator=(const scoped_file&) = delete;
    int16_t number() const { return number_; }
    bool is_open() const { return number_ >= 1; }

private:
    int16_t number_;
};

}  // namespace tarnvik
