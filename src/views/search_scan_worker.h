#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "views/damaged_rows.h"

namespace tarnvik {

class dw_store;
class uds_libraryobjects;
class unv_library;

// What the background read made of one library file that the object search
// took by its extension: whether a library was found in it and its entries
// that passed the name filter, in slices of at most search_scan_worker::
// slice_rows rows, so that the user-interface thread appends one slice per
// turn of its event loop. The slices belong to the user-interface thread.
struct library_scan {
    uint64_t run = 0;
    QString path;  // the file's full path
    QString name;  // its name without the directory
    bool located = false;
    int64_t rows = 0;  // the rows of all slices
    std::vector<std::unique_ptr<uds_libraryobjects>> slices;
    // The entries whose chain the directory's load found running into
    // another entry's.
    damaged_rows damaged;
    // The first damage the directory's load met, whether or not it gave
    // rows; none for a sound library.
    library_damage damage;
    // The read was stopped before its end: it gives no rows and no damage.
    bool stopped = false;

    library_scan();
    ~library_scan();
    library_scan(const library_scan&) = delete;
    library_scan& operator=(const library_scan&) = delete;
};

// Reads the directories of library files away from the user-interface thread,
// one file after another in the order asked, each through a library object and
// files of its own. The search sheet moves the worker to its thread, queues
// scan() calls and receives scanned() on its own thread.
//
// A read asks for the Cancel in every loop over the file's records (the node
// walk, the rows made of the nodes, the entries' read) and between the
// slices it makes: the read of a library of a million entries stops within
// a moment, and a library not read whole gives no rows.
class search_scan_worker : public QObject {
    Q_OBJECT
public:
    // The most rows one slice holds: about a few milliseconds of appending.
    static constexpr int32_t slice_rows = 1000;

    search_scan_worker();
    ~search_scan_worker() override;

    // Any thread: scans of runs up to `run` stop. One that has not begun is
    // passed over; one under way stops at its read's next question and gives
    // no rows.
    void cancel_through(uint64_t run) { cancelled_.store(run); }

    // On the worker's thread: locates a library in `path`, reads its
    // directory, filters the entries on their name with `pattern` (the list
    // component's LIKE; empty: no filter) and emits scanned(). A file without
    // a library, or whose directory cannot be read, gives no rows.
    Q_INVOKABLE void scan(quint64 run, const QString& path, const QString& name,
                          const QString& pattern);

    // The scan as the worker makes it, on the calling thread with `library`.
    // `still_wanted`, when given, is asked as the read goes: false, the
    // Cancel (see unv_library::walk_progress), stops it, and the scan comes
    // back stopped, without rows or damage.
    static std::shared_ptr<library_scan> read_library(
        unv_library& library, uint64_t run, const QString& path, const QString& name,
        const QString& pattern, const std::function<bool()>& still_wanted = {});

    // On the thread that owns `target` and `slice`: appends the rows of
    // `slice` at the end of `target` and gives them `path` as their file name.
    // The rows appended.
    static int64_t append_slice(uds_libraryobjects& slice, dw_store& target, const QString& path);

    // Runs on the thread of a library's read at every report of its progress
    // (see unv_library::walk_progress), with the library's path, before the
    // read asks whether it was stopped; none by default. Tests hold a read
    // there to order what the window does against it. Set it while no read
    // runs.
    static void set_progress_hook(
        std::function<void(const QString& path, int64_t done, int64_t total)> hook);
    // The same on the worker's thread once a read it began has ended (or was
    // stopped), before its result goes back.
    static void set_read_hook(std::function<void(const library_scan& result)> hook);

signals:
    void scanned(std::shared_ptr<tarnvik::library_scan> result);

private:
    std::atomic<uint64_t> cancelled_{0};
    // Made with the worker, on the window's thread: the first library object
    // of a process reads the system's time zone, tens of milliseconds that
    // would come before a read's first question of its Cancel.
    std::unique_ptr<unv_library> library_;
};

}  // namespace tarnvik
