#include "views/unv_pb_to_filemon.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <system_error>
#include <thread>

#include "base/regular_file.h"
#include "core/block_owner_index.h"
#include "core/library_format.h"
#include "core/unv_library.h"
#include "runtime/datawindow/dw_store.h"

namespace tarnvik {

namespace {

// How long one slice of the row walk may keep the event loop waiting; the
// clock is read after every row, since one row may cost far more than another.
constexpr int64_t slice_ms = 10;
// The owners a row names before it counts the rest.
constexpr int64_t names_per_row = 20;

// What tells a library file that was read from the same file changed since.
struct file_stamp {
    int64_t size = -1;
    QDateTime modified;
    bool operator==(const file_stamp&) const = default;
};

std::optional<file_stamp> stamp_of(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return file_stamp{info.size(), info.lastModified()};
}

// What one read of a library file gave: the owners of every block, null
// when the file holds none; or that `progress` stopped the walk, which says
// nothing about the file.
struct owners_read {
    std::shared_ptr<const block_owner_index> index;
    bool stopped = false;
};

// Reads the owners of the library in `library`'s file. Reads only through the
// library object's own file handles, so it may run on a worker while
// `library` is used nowhere else.
owners_read read_owners(unv_library& library, const QString& path,
                        const unv_library::walk_progress& progress = {}) {
    if (library.uf_set_filename(path) != 1)
        return {};
    // The owners of the blocks links reach, which the walk reads one by one:
    // a few bytes a block, at most 8,388,608 blocks however long the file.
    // Where the system has not even that to give, the file names no owners,
    // as one without a library does, and the program goes on.
    try {
        std::shared_ptr<const block_owner_index> index;
        const int16_t read = block_owner_index::load_while_still_wanted(library, index, progress);
        return {std::move(index), read == 0};  // 0: the read was stopped
    } catch (const std::bad_alloc&) {
        library.release_xref();
        return {};
    }
}

// See unv_pb_to_filemon::library_reads_stopped and set_read_ended_hook.
std::atomic<int64_t> reads_stopped{0};
std::function<void()> read_ended_hook;

}  // namespace

// The libraries read for the FileMon views, shared by all of them for the
// whole run, and the reads under way. Used on the interface thread only; a
// read runs on a thread of its own, which hands its result back through the
// interface thread's event loop. A read whose views are all gone, and every
// read when the program ends, is told to stop: it ends within a
// megabyte of the file and leaves nothing in the cache, so that closing a
// view or the program does not wait for a large library to be read.
//
// The library objects are made and destroyed on the interface thread, since
// they share class-wide tables with every other library object there; the
// worker only reads the file into the one object it was given.
class filemon_library_cache {
public:
    struct entry {
        file_stamp stamp;
        std::shared_ptr<const block_owner_index> index;  // null: no library in the file
    };

    static filemon_library_cache& instance() {
        // Never destroyed: a read still running when the program ends is
        // waited for then (end_reads) and must still find its cache.
        static auto* cache = new filemon_library_cache;
        return *cache;
    }

    // The entry for `path` when it was read from the file as it is now.
    const entry* fresh(const QString& path, const file_stamp& stamp) const {
        const auto it = entries_.find(path);
        return it != entries_.end() && it->second.stamp == stamp ? &it->second : nullptr;
    }

    // Reads `path` on this thread.
    const entry& read_now(const QString& path, const file_stamp& stamp) {
        ++reads_;
        unv_library library;
        entry& e = entries_[path];
        e = {stamp, read_owners(library, path).index};
        return e;
    }

    // Reads `path` on a worker; `waiter` hears of it through library_ready,
    // unless it is gone by then. A read of the path under way serves it too.
    void read_later(const QString& path, const file_stamp& stamp, unv_pb_to_filemon* waiter) {
        auto& job = reads_under_way_[path];
        // A waiter hears of a read once, however often it asked for it.
        if (std::find(job.waiters.begin(), job.waiters.end(), waiter) == job.waiters.end())
            job.waiters.emplace_back(waiter);
        if (job.library) {
            // Wanted again: a read told to stop goes on if it has not yet
            // stopped; one that has is started anew when it hands back.
            job.stop->store(false);
            return;
        }
        if (!end_registered_) {
            // Registered after the library object's class-wide tables exist,
            // so that it runs before they go: the readers use them.
            end_registered_ = true;
            qAddPostRoutine(&filemon_library_cache::end_reads);
            std::atexit(&filemon_library_cache::end_reads);
        }
        ++reads_;
        job.stamp = stamp;
        job.library = std::make_unique<unv_library>();
        job.stop = std::make_shared<std::atomic<bool>>(false);
        unv_library* library = job.library.get();
        QPointer<QObject> home = &home_;
        auto read = [this, library, path, home, stop = job.stop] {
            // Whether the read was stopped is the walk's own answer: the
            // shared flag may since have been cleared by a view that asked
            // for the library again, and a stopped read says nothing about
            // the file.
            auto [index, stopped] =
                read_owners(*library, path, [&stop](int64_t, int64_t) { return !stop->load(); });
            if (stopped)
                ++reads_stopped;
            if (read_ended_hook)
                read_ended_hook();
            if (home)
                QMetaObject::invokeMethod(
                    home,
                    [this, path, index = std::move(index), stopped] {
                        finished(path, index, stopped);
                    },
                    Qt::QueuedConnection);
        };
        try {
            job.thread = std::thread(read);
        } catch (const std::system_error&) {
            // No thread to be had (the system's limit of them): the library
            // is read here, and its waiters hear of it as of any other read.
            read();
        }
    }

    // `waiter` is going and waits for no read any more: a read that no one
    // else waits for is told to stop.
    void let_go(const unv_pb_to_filemon* waiter) {
        for (auto& [path, job] : reads_under_way_) {
            std::erase_if(job.waiters, [waiter](const QPointer<unv_pb_to_filemon>& w) {
                return w.isNull() || w.data() == waiter;
            });
            if (job.waiters.empty() && job.stop)
                job.stop->store(true);
        }
    }

    // The reads running now.
    int reads_under_way() const { return static_cast<int>(reads_under_way_.size()); }

    // Stops every read under way, waits for it and drops it: the program is
    // ending, and no reader may outlive what it reads with.
    static void end_reads() {
        auto& cache = instance();
        for (auto& [path, job] : cache.reads_under_way_)
            if (job.stop)
                job.stop->store(true);
        for (auto& [path, job] : cache.reads_under_way_) {
            if (job.thread.joinable())
                job.thread.join();
            job.library.reset();
        }
        cache.reads_under_way_.clear();
    }

    std::size_t bytes() const {
        std::size_t total = 0;
        for (const auto& [path, e] : entries_)
            total += e.index ? e.index->memory_bytes() : 0;
        return total;
    }
    int64_t reads() const { return reads_; }
    void clear() { entries_.clear(); }

private:
    struct job {
        file_stamp stamp;
        std::unique_ptr<unv_library> library;
        // Set to have the read stop at its next report; shared with its thread.
        std::shared_ptr<std::atomic<bool>> stop;
        std::thread thread;
        std::vector<QPointer<unv_pb_to_filemon>> waiters;
    };

    void finished(const QString& path, std::shared_ptr<const block_owner_index> index,
                  bool stopped) {
        auto it = reads_under_way_.find(path);
        if (it == reads_under_way_.end())
            return;
        job done = std::move(it->second);
        reads_under_way_.erase(it);
        if (done.thread.joinable())
            done.thread.join();  // it has nothing left to do but end
        done.library.reset();
        if (stopped) {
            // Nothing is kept of a stopped read; a view that asked for the
            // library again after the stop has it read anew.
            for (const auto& waiter : done.waiters)
                if (waiter)
                    read_later(path, done.stamp, waiter);
            return;
        }
        entries_[path] = {done.stamp, index};
        for (const auto& waiter : done.waiters)
            if (waiter)
                waiter->library_ready(path, index);
    }

    QObject home_;
    std::map<QString, entry> entries_;
    std::map<QString, job> reads_under_way_;
    int64_t reads_ = 0;
    bool end_registered_ = false;
};

unv_pb_to_filemon::unv_pb_to_filemon(QObject* parent) : QObject(parent) {}

unv_pb_to_filemon::~unv_pb_to_filemon() {
    filemon_library_cache::instance().let_go(this);
}

void unv_pb_to_filemon::set_log_folder(const QString& folder) {
    log_folder_ = folder;
    resolved_.clear();
    folder_names_.reset();
}

bool unv_pb_to_filemon::is_library_path(const QString& path) {
    static const QString endings[] = {QStringLiteral(".pbd"), QStringLiteral(".pbl"),
                                      QStringLiteral(".dll"), QStringLiteral(".exe")};
    return std::any_of(std::begin(endings), std::end(endings), [&](const QString& ending) {
        return path.endsWith(ending, Qt::CaseInsensitive);
    });
}

namespace {

// A whole number from 0 up, blanks around it allowed; none for anything else
// (a sign, a fraction, a word, more digits than 64 bits hold safely).
std::optional<int64_t> whole_number(QStringView text) {
    text = text.trimmed();
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    int64_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

}  // namespace

unv_pb_to_filemon::block_range unv_pb_to_filemon::range_of(const QString& other) {
    static const QString offset_label = QStringLiteral("Offset: ");
    static const QString length_label = QStringLiteral("Length: ");
    block_range range;
    if (!other.startsWith(offset_label))
        return range;
    const qsizetype at = other.indexOf(length_label);
    if (at < 0)
        return range;
    range.what = block_range::kind::nothing;
    // Everything between the two labels is the offset, everything after the
    // second one the length; a label inside the offset makes it no number.
    const auto offset =
        at >= offset_label.size()
            ? whole_number(QStringView(other).sliced(offset_label.size(), at - offset_label.size()))
            : std::nullopt;
    const auto length = whole_number(QStringView(other).sliced(at + length_label.size()));
    if (!offset || !length || *length == 0)
        return range;
    const int64_t block = library_format::block_size;
    const int64_t first = *offset / block + 1;
    const int64_t last = (*offset + *length - 1) / block + 1;
    // Block numbers are 32-bit, which reaches 1 TiB: no library lies beyond.
    if (first > std::numeric_limits<int32_t>::max())
        return range;
    range.what = block_range::kind::blocks;
    range.first = static_cast<int32_t>(first);
    range.count = static_cast<int32_t>(
        std::min<int64_t>(last - first + 1, std::numeric_limits<int32_t>::max()));
    return range;
}

QString unv_pb_to_filemon::resolve(const QString& path_text) {
    if (const auto it = resolved_.constFind(path_text); it != resolved_.constEnd())
        return *it;
    QString found;
    if (QFileInfo(path_text).isAbsolute() && kind_of_file(path_text) == file_kind::regular) {
        found = path_text;
    } else if (!log_folder_.isEmpty()) {
        // The name after the last separator, Windows' or ours.
        const qsizetype cut =
            std::max(path_text.lastIndexOf(u'\\'), path_text.lastIndexOf(u'/')) + 1;
        const QString name = path_text.mid(cut);
        const QDir folder(log_folder_);
        if (!name.isEmpty() && name != u"." && name != u"..") {
            if (kind_of_file(folder.filePath(name)) == file_kind::regular) {
                found = folder.filePath(name);
            } else {
                if (!folder_names_) {
                    // Listed once, by the name in any letter case: a log of
                    // thousands of paths looks each up, not the folder through.
                    QStringList names =
                        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
                    std::sort(names.begin(), names.end());
                    QHash<QString, QStringList> by_name;
                    for (const QString& candidate : names)
                        by_name[candidate.toCaseFolded()].append(candidate);
                    folder_names_ = std::move(by_name);
                }
                const auto it = folder_names_->constFind(name.toCaseFolded());
                if (it != folder_names_->constEnd()) {
                    for (const QString& candidate : *it) {
                        if (kind_of_file(folder.filePath(candidate)) == file_kind::regular) {
                            found = folder.filePath(candidate);
                            break;
                        }
                    }
                }
            }
        }
    }
    if (!found.isEmpty())
        found = QFileInfo(found).absoluteFilePath();
    resolved_.insert(path_text, found);
    return found;
}

QString unv_pb_to_filemon::uf_get_info(QString& as_path, int32_t al_block, int32_t al_size) {
    if (as_path.isEmpty() || !is_library_path(as_path))
        return {};
    const QString path = resolve(as_path);
    const auto stamp = path.isEmpty() ? std::nullopt : stamp_of(path);
    if (!stamp)
        return {};
    auto& cache = filemon_library_cache::instance();
    const auto* entry = cache.fresh(path, *stamp);
    if (entry == nullptr)
        entry = &cache.read_now(path, *stamp);
    return entry->index ? entry->index->owners(al_block, al_size, names_per_row) : QString();
}

int16_t unv_pb_to_filemon::uf_populate(dw_store& adw_data) {
    drop_fill();  // an earlier fill is abandoned
    data_ = &adw_data;
    rows_ = adw_data.RowCount();
    next_row_ = 1;
    path_column_ = adw_data.column_number(QStringLiteral("path"));
    other_column_ = adw_data.column_number(QStringLiteral("other"));
    object_column_ = adw_data.column_number(QStringLiteral("object"));
    libraries_.clear();
    library_numbers_.clear();
    next_pending_ = 0;
    ++generation_;
    QTimer::singleShot(0, this, [this, g = generation_] {
        if (g == generation_)
            scan_slice();
    });
    return 1;
}

void unv_pb_to_filemon::stop() {
    ++generation_;
    drop_fill();
}

void unv_pb_to_filemon::drop_fill() {
    data_ = nullptr;
    pending_ = {};
    indexes_.clear();
    awaited_.clear();
    range_texts_.clear();
    waiting_ = 0;
}

void unv_pb_to_filemon::scan_slice() {
    if (data_ == nullptr)
        return;
    if (path_column_ < 1 || other_column_ < 1 || object_column_ < 1) {
        next_row_ = rows_ + 1;  // a list without the columns has nothing to look up
    }
    QElapsedTimer clock;
    clock.start();
    const auto clear_object = [this](int32_t row) {
        if (!data_->GetItemString(row, object_column_).isEmpty())
            data_->SetItem(row, object_column_, dw_value(QString()));
    };
    for (; next_row_ <= rows_; ++next_row_) {
        if (clock.elapsed() >= slice_ms)
            break;
        const int32_t row = next_row_;
        const block_range range = range_of(data_->GetItemString(row, other_column_));
        if (range.what == block_range::kind::no_access)
            continue;
        const QString path_text = data_->GetItemString(row, path_column_);
        const QString path = range.what == block_range::kind::blocks && is_library_path(path_text)
                                 ? resolve(path_text)
                                 : QString();
        if (path.isEmpty()) {
            clear_object(row);
            continue;
        }
        auto it = library_numbers_.constFind(path);
        if (it == library_numbers_.constEnd()) {
            it = library_numbers_.insert(path, static_cast<int32_t>(libraries_.size()));
            libraries_.push_back(path);
        }
        pending_.push_back({row, *it, range.first, range.count});
    }
    emit progress(std::min(next_row_ - 1, rows_), rows_);
    if (next_row_ <= rows_) {
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_)
                scan_slice();
        });
        return;
    }
    request_libraries();
}

void unv_pb_to_filemon::request_libraries() {
    auto& cache = filemon_library_cache::instance();
    indexes_.assign(libraries_.size(), nullptr);
    awaited_.assign(libraries_.size(), false);
    waiting_ = 0;
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        const auto stamp = stamp_of(libraries_[i]);
        if (!stamp)
            continue;  // gone since it was found: no owners
        if (const auto* entry = cache.fresh(libraries_[i], *stamp)) {
            indexes_[i] = entry->index;
        } else {
            ++waiting_;
            awaited_[i] = true;
            cache.read_later(libraries_[i], *stamp, this);
        }
    }
    if (waiting_ == 0)
        write_slice();
}

void unv_pb_to_filemon::library_ready(const QString& path,
                                      std::shared_ptr<const block_owner_index> index) {
    const auto it = library_numbers_.constFind(path);
    if (data_ == nullptr || it == library_numbers_.constEnd() || waiting_ == 0)
        return;
    // Only a library this fill waits for counts, and only once: the fill
    // writes when every one of them is there.
    const auto i = static_cast<std::size_t>(*it);
    if (i >= awaited_.size() || !awaited_[i])
        return;
    awaited_[i] = false;
    indexes_[i] = std::move(index);
    if (--waiting_ == 0)
        write_slice();
}

void unv_pb_to_filemon::write_slice() {
    if (data_ == nullptr)
        return;
    QElapsedTimer clock;
    clock.start();
    for (; next_pending_ < pending_.size(); ++next_pending_) {
        if (next_pending_ > 0 && clock.elapsed() >= slice_ms)
            break;
        const pending_row& p = pending_[next_pending_];
        const auto& index = indexes_[static_cast<std::size_t>(p.library)];
        // Rows that share a range share its text.
        auto [text, added] = range_texts_.try_emplace({p.library, p.first, p.count});
        if (added && index)
            text->second = index->owners(p.first, p.count, names_per_row);
        const QString& owners = text->second;
        if (!owners.isEmpty() || !data_->GetItemString(p.row, object_column_).isEmpty())
            data_->SetItem(p.row, object_column_, dw_value(owners));
    }
    if (next_pending_ < pending_.size()) {
        const auto done = next_pending_;
        emit progress(static_cast<int32_t>(done), static_cast<int32_t>(pending_.size()));
        QTimer::singleShot(0, this, [this, g = generation_] {
            if (g == generation_)
                write_slice();
        });
        return;
    }
    finish();
}

void unv_pb_to_filemon::finish() {
    drop_fill();
    emit populated();
}

std::size_t unv_pb_to_filemon::cache_bytes() {
    return filemon_library_cache::instance().bytes();
}

int64_t unv_pb_to_filemon::library_reads() {
    return filemon_library_cache::instance().reads();
}

int unv_pb_to_filemon::library_reads_under_way() {
    return filemon_library_cache::instance().reads_under_way();
}

int64_t unv_pb_to_filemon::library_reads_stopped() {
    return reads_stopped.load();
}

void unv_pb_to_filemon::set_read_ended_hook(std::function<void()> hook) {
    read_ended_hook = std::move(hook);
}

void unv_pb_to_filemon::clear_cache() {
    filemon_library_cache::instance().clear();
}

}  // namespace tarnvik
