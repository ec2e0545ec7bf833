#include "search_scan_worker.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <utility>

#include "core/unv_library.h"
#include "runtime/datawindow/dw_store.h"
#include "views/uds_libraryobjects.h"
#include "views/udw_library_list.h"

namespace tarnvik {

library_scan::library_scan() = default;
library_scan::~library_scan() = default;

search_scan_worker::search_scan_worker() : library_(std::make_unique<unv_library>()) {
    qRegisterMetaType<std::shared_ptr<tarnvik::library_scan>>();
}

search_scan_worker::~search_scan_worker() {
    // What the library object holds of its last read (the node blocks of a
    // million entries, the damage per row) is freed on a thread of its own,
    // or kept while the program ends, which would otherwise wait for it to
    // be freed here before its reader thread may end.
    if (library_)
        udw_library_list::free_later(std::shared_ptr<unv_library>(std::move(library_)));
}

namespace {

std::function<void(const QString&, int64_t, int64_t)> progress_hook;
std::function<void(const library_scan&)> read_hook;

// What a stopped read had made: its slices, the directory's rows, and the
// rows of a walk it stopped.
struct made_rows {
    std::vector<std::unique_ptr<uds_libraryobjects>> slices;
    std::vector<s_libentry> entries;
    std::vector<s_libentry> walked;
};

}  // namespace

void search_scan_worker::scan(quint64 run, const QString& path, const QString& name,
                              const QString& pattern) {
    const auto still_wanted = [this, run] { return run > cancelled_.load(); };
    if (!still_wanted()) {
        // Passed over, but answered: the sheet counts what it is owed.
        auto skipped = std::make_shared<library_scan>();
        skipped->run = run;
        skipped->path = path;
        skipped->name = name;
        skipped->stopped = true;
        emit scanned(std::move(skipped));
        return;
    }
    auto result = read_library(*library_, run, path, name, pattern, still_wanted);
    if (read_hook)
        read_hook(*result);
    emit scanned(std::move(result));
}

void search_scan_worker::set_progress_hook(
    std::function<void(const QString&, int64_t, int64_t)> hook) {
    progress_hook = std::move(hook);
}

void search_scan_worker::set_read_hook(std::function<void(const library_scan&)> hook) {
    read_hook = std::move(hook);
}

std::shared_ptr<library_scan> search_scan_worker::read_library(
    unv_library& library, uint64_t run, const QString& path, const QString& name,
    const QString& pattern, const std::function<bool()>& still_wanted) {
    auto result = std::make_shared<library_scan>();
    result->run = run;
    result->path = path;
    result->name = name;
    std::vector<s_libentry> entries;
    // A read stopped before its end is no news about the file: neither what
    // it made so far nor the damage it met. What it made is let go of as
    // the lists' loads let go of theirs, so that neither the sheet's stop
    // nor the program's end waits for a million rows to be freed here.
    // The rows a walk the stop ended had made, which the library object set
    // aside, go with them: the next read of the object does not find them
    // still held.
    const auto stop = [&result, &entries, &library] {
        result->stopped = true;
        result->rows = 0;
        std::vector<s_libentry> set_aside = library.take_stopped_rows();
        if (!result->slices.empty() || entries.capacity() > 0 || set_aside.capacity() > 0) {
            for (const auto& slice : result->slices)
                slice->moveToThread(nullptr);  // freed on another thread
            udw_library_list::free_later(std::make_shared<made_rows>(
                made_rows{std::exchange(result->slices, {}), std::exchange(entries, {}),
                          std::move(set_aside)}));
        }
        result->damaged = {};
        result->damage = {};
        return result;
    };
    const auto wanted = [&still_wanted] { return !still_wanted || still_wanted(); };
    if (library.uf_set_filename(path) != 1) {
        // A header cut short is a damaged library, not a file without one.
        result->damage = library.damage();
        return result;
    }
    result->located = true;
    // The directory's read asks for the Cancel in each of its loops, as the
    // object list's load does. Its rows come without their file's path,
    // which append_slice gives them as they are listed.
    const int16_t rc = library.uf_librarydirectory(entries, [&](int64_t done, int64_t total) {
        if (progress_hook)
            progress_hook(path, done, total);
        return wanted();
    });
    if (rc == 0)
        return stop();
    result->damage = library.damage();
    // A directory that cannot be read lists nothing for its file.
    if (rc != 1 || entries.empty())
        return result;
    result->damaged = damaged_rows(entries, library.entry_damage());

    const bool whole = entries.size() <= static_cast<std::size_t>(slice_rows);
    std::vector<s_libentry> part;
    // The slices are cut from the directory's end, each slice's rows let go
    // of as they move out: a million rows moved out and let go of at once,
    // behind the last question, take tens of milliseconds no Cancel enters.
    // The slices are put in the directory's order at the end.
    const std::size_t slices = (entries.size() + slice_rows - 1) / slice_rows;
    for (std::size_t left = slices; left > 0; --left) {
        if (!wanted())
            return stop();
        auto slice = std::make_unique<uds_libraryobjects>();
        if (whole) {
            slice->of_set_entries(entries);
        } else {
            const auto begin =
                entries.begin() + static_cast<std::ptrdiff_t>((left - 1) * slice_rows);
            part.assign(std::make_move_iterator(begin), std::make_move_iterator(entries.end()));
            entries.erase(begin, entries.end());
            slice->of_set_entries(part);
        }
        if (!pattern.isEmpty())
            slice->of_filter_objectname(pattern);
        const int32_t rows = slice->RowCount();
        if (rows < 1)
            continue;
        result->rows += rows;
        result->slices.push_back(std::move(slice));
    }
    std::reverse(result->slices.begin(), result->slices.end());
    QThread* const ui_thread =
        QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    // The slices are handed to the user-interface thread, which appends them
    // and frees them: once they are all made, so that a stop frees them here.
    if (ui_thread)
        for (const auto& slice : result->slices)
            if (slice->thread() != ui_thread)
                slice->moveToThread(ui_thread);
    return result;
}

int64_t search_scan_worker::append_slice(uds_libraryobjects& slice, dw_store& target,
                                         const QString& path) {
    const int64_t ll_copied = slice.of_rowcopy(target);
    if (ll_copied > 0) {
        // The rows just appended are the last ones: they take their library's
        // path, in one write.
        const int32_t first = target.RowCount() - static_cast<int32_t>(ll_copied) + 1;
        target.set_column_values(
            QStringLiteral("filename"), first,
            std::vector<dw_value>(static_cast<std::size_t>(ll_copied), dw_value(path)));
    }
    return ll_copied;
}

}  // namespace tarnvik
