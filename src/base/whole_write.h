#pragma once

#include <QByteArrayView>
#include <QString>
#include <cerrno>
#include <functional>

class QFileDevice;
class QIODevice;

namespace tarnvik {

// Every file the program keeps for the user (an export, a PBG, a report, a
// PDF, the settings) is written by write_file_whole, and by nothing else.
//
// Qt's QSaveFile alone does not keep a file whole: the bytes of a small write
// wait in its buffer, and when the flush that commit() does as it closes
// fails (a full disk), commit() still reports success and puts the cut-short
// file in place of the old one. write_file_whole writes every byte, flushes
// every byte, has the system put them on disk, and only then lets the new
// file take the old one's place. Otherwise the new file is removed, the old
// one stays byte for byte, and the result carries the system's reason.

// What became of a file written whole.
struct whole_file {
    bool written = false;
    // Why it was not written: the system's words ("No space left on
    // device"), or a sentence naming what stands in the file's place; empty
    // when `fill` gave up without an error of the file's own.
    QString reason;

    explicit operator bool() const { return written; }
};

// Has a write past the process's file size limit (a shell's `ulimit -f`)
// fail with EFBIG ("File too large"), told as a full disk is, where the
// system would otherwise end the whole program with SIGXFSZ, every sheet
// lost and nothing said. Called once at the program's start, before any
// thread starts, as database servers do.
void fail_writes_past_the_size_limit();
// Gives SIGXFSZ the system's default back, which ends a process at a write
// past its size limit: for a program this one starts (child_process.h). It
// only calls sigaction, so it may run between fork and exec.
void restore_the_size_limit_signal();

// Writes `bytes` as the whole content of `path`.
whole_file write_file_whole(const QString& path, QByteArrayView bytes);

// Writes the content that `fill` writes to the device it is handed (a new
// file beside `path`) as the whole content of `path`. `fill` returns false to
// give up; what it wrote is then dropped. Only a regular file, or none, is
// replaced: a folder, a pipe or a device in `path`'s place is left alone.
// Every write to the device is taken whole or fails (whole_writes below), so
// that a writer that stops at its first failed write and says nothing of it
// (one streaming through QDataStream, as QPdfWriter does) cannot hide a cut.
whole_file write_file_whole(const QString& path, const std::function<bool(QFileDevice&)>& fill);

// The steps below are for devices that are not a whole file of their own
// (a temporary part of a job, a stream handed to another writer).

// Writes that the disk cuts short are failures. When a write stops part of
// the way (a full disk, a file size limit), Qt keeps the bytes written and
// sets no error: these functions write again what is left, so that the
// system's error ("No space left on device") is the file's error and the
// write fails.

// Writes all of `bytes` to `file`; false, with the file's error set, when
// not all of them could be written.
bool write_whole(QFileDevice& file, QByteArrayView bytes);

// Writes everything `file` still holds in its buffer; false, with the file's
// error set, when not all of it could be written.
bool flush_whole(QFileDevice& file);

// A device that remembers a write cut short, whatever error it shows now: a
// later write that fits the file's buffer clears the error a failed one set.
class write_cut {
public:
    // Whether a write has failed.
    virtual bool cut() const = 0;
    // The system's reason for the first failed write; empty while none has.
    virtual QString cut_reason() const = 0;
    // The system's error number for it (ENOSPC, EFBIG); 0 while none has.
    virtual int cut_error() const = 0;

protected:
    ~write_cut() = default;
};

// Whether a write to `device` has failed, for a device that remembers it
// (whole_writes); false for any other.
bool was_cut(const QIODevice& device);
// The system's error number for the first failed write to `device`, for a
// device that remembers it; 0 for any other, or while no write has failed.
int cut_error(const QIODevice& device);

// A file device whose writes are each taken whole or fail. Qt takes a write
// larger than its buffer straight to the system, and when the disk cuts it
// short it returns the short count with no error set; a writer that then
// stops, as QDataStream does, leaves a cut file that nothing reports. Here
// what is left is written again, which fails with the system's error: the
// write then returns -1 with the file's error set to the system's reason.
template <class File>
class whole_writes final : public File, public write_cut {
public:
    using File::File;

    bool cut() const override { return cut_; }
    QString cut_reason() const override { return cut_reason_; }
    int cut_error() const override { return cut_error_; }

protected:
    qint64 writeData(const char* data, qint64 len) override {
        qint64 at = 0;
        while (at < len) {
            const qint64 written = File::writeData(data + at, len - at);
            if (written <= 0) {
                // The failed write's own error number, before the flush
                // below makes calls of its own.
                const int error = errno;
                // A flush cut short says only "Unknown error": flushing
                // again gives the file the system's reason.
                flush_whole(*this);
                if (!cut_) {
                    cut_reason_ = this->errorString();
                    cut_error_ = error;
                }
                cut_ = true;
                return -1;
            }
            at += written;
        }
        return len;
    }

private:
    bool cut_ = false;
    QString cut_reason_;
    int cut_error_ = 0;
};

}  // namespace tarnvik
