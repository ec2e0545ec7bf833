#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace tarnvik {

class block_owner_index;
class dw_store;

// Names, for every access that a FileMon log records on a library file, the
// library objects that own the accessed bytes: the `object` column of the
// FileMon list, from the `path` and `other` columns.
//
// An access "Offset: <o> Length: <n>" touches bytes o to o+n-1, and every
// 512-byte block that holds one of them is looked up, the blocks numbered
// from 1 at the start of the file (also in an executable whose library
// starts further in). A text that does not begin with "Offset: " or has no
// "Length: " leaves the row as it is; an offset or length that is not a
// whole number from 0 up, or a length of 0, names no object. A row names at
// most its first 20 owners and counts the rest ("...; ... and 4,990 more"):
// an access over a whole library of thousands of objects, or far past its
// end, stays a line a user can read, and the list stays small.
//
// FileMon ran on Windows and logs Windows paths. A path is taken as it
// stands when it is absolute here and names a regular file; otherwise its
// file name is looked for in the folder that holds the log, first as
// written, then in any letter case (the first match in name order). The
// folder is listed once per log, and each path text is resolved once.
//
// What each library file holds is kept for the whole run in one cache that
// every FileMon view shares, as compact owner indexes per block (see
// core/block_owner_index.h), keyed on the file's path, size and modification
// time: an unchanged library is read once, a changed one again, and a file
// that held no library is tried again once it changes.
//
// uf_populate works in slices of the event loop and reads libraries on a
// worker thread, so the program stays responsive on a large log or library;
// it says how far it got through progress() and ends with populated(). The
// owners of a range are worked out once per fill however many rows share it.
// A read that no lookup waits for any more (their views closed) is stopped
// and leaves nothing in the cache; so is one still running when the program
// ends, which is waited for, once stopped, before the program's statics go.
// A large library thus never holds up a close.
class unv_pb_to_filemon : public QObject {
    Q_OBJECT
public:
    explicit unv_pb_to_filemon(QObject* parent = nullptr);
    ~unv_pb_to_filemon() override;

    // The folder in which paths that name no file here are looked for.
    void set_log_folder(const QString& folder);

    // Starts filling `object` in the rows `adw_data` holds now; 1. The store
    // must outlive this object or the fill (an earlier fill is abandoned).
    int16_t uf_populate(dw_store& adw_data);
    bool is_populating() const { return data_ != nullptr; }
    // Abandons the fill under way: it writes nothing more and says nothing.
    void stop();

    // The owners of `al_size` blocks from block `al_block` of the library
    // that `as_path` names (resolved as above), at once: a library that the
    // cache has no fresh entry for is read on this thread. Empty for a path
    // without a library ending (".pbl", ".pbd", ".dll", ".exe", any letter
    // case), a file not found, or a file that holds no library.
    QString uf_get_info(QString& as_path, int32_t al_block, int32_t al_size);

    // The blocks that an access's `other` text touches.
    struct block_range {
        enum class kind {
            no_access,  // not an access with offset and length: the row stays as it is
            nothing,    // an offset or length that names no block: no object
            blocks,     // blocks first .. first + count - 1
        };
        kind what = kind::no_access;
        int32_t first = 0;
        int32_t count = 0;
    };
    static block_range range_of(const QString& other);
    // Whether `path` ends like a library file the lookup reads.
    static bool is_library_path(const QString& path);

    // The path of the file `path_text` names (see above), empty when none.
    QString resolve(const QString& path_text);

    // The cache shared by all lookups: the bytes its owner indexes hold, and
    // how many times a library file was read into it (for tests and
    // measurements).
    static std::size_t cache_bytes();
    static int64_t library_reads();
    // The library reads running now.
    static int library_reads_under_way();
    // The library reads that ended because they were told to stop, as each
    // read's own walk reports it (counted on the reading thread, before the
    // read hands back, also as the program ends).
    static int64_t library_reads_stopped();
    // Runs on a read's thread once its walk has ended, before its answer
    // goes back; none by default. Tests hold a read there to order what the
    // interface thread does against it. Set it while no read runs.
    static void set_read_ended_hook(std::function<void()> hook);
    // Empties the cache (tests start from a known state).
    static void clear_cache();

signals:
    // How far the fill is: `done` of `total` rows walked, then `done` of
    // `total` accesses to libraries named.
    void progress(int32_t done, int32_t total);
    // Every row of the last uf_populate is filled.
    void populated();

private:
    friend class filemon_library_cache;

    struct pending_row {
        int32_t row;
        int32_t library;  // index into libraries_
        int32_t first;
        int32_t count;
    };

    // One slice of the walk over the rows, then of the writing of owners.
    void scan_slice();
    void write_slice();
    // Asks for the libraries the rows need; writes once all are there.
    void request_libraries();
    void library_ready(const QString& path, std::shared_ptr<const block_owner_index> index);
    void finish();
    // Lets go of what a fill holds: its store, rows to write, indexes and
    // texts; it writes nothing more.
    void drop_fill();

    QString log_folder_;
    QHash<QString, QString> resolved_;  // path text -> file path, empty when none
    // The log folder's files by their case-folded name, each list in name order.
    std::optional<QHash<QString, QStringList>> folder_names_;

    dw_store* data_ = nullptr;
    int32_t rows_ = 0;
    int32_t next_row_ = 0;
    int path_column_ = 0, other_column_ = 0, object_column_ = 0;
    std::vector<QString> libraries_;
    QHash<QString, int32_t> library_numbers_;
    std::vector<std::shared_ptr<const block_owner_index>> indexes_;
    std::vector<bool> awaited_;  // per library: asked of a read and not yet there
    // The owner text of each range written in this fill.
    std::map<std::tuple<int32_t, int32_t, int32_t>, QString> range_texts_;
    std::vector<pending_row> pending_;
    std::size_t next_pending_ = 0;
    int waiting_ = 0;
    int64_t generation_ = 0;  // of the fill under way: slices of an earlier one end
};

}  // namespace tarnvik
