#include "search_scan_worker.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

#include "core/unv_library.h"
#include "runtime/datawindow/dw_store.h"
#include "views/uds_libraryobjects.h"

namespace tarnvik {

library_scan::library_scan() = default;
library_scan::~library_scan() = default;

search_scan_worker::search_scan_worker() {
    qRegisterMetaType<std::shared_ptr<tarnvik::library_scan>>();
}

search_scan_worker::~search_scan_worker() = default;

void search_scan_worker::scan(quint64 run, const QString& path, const QString& name,
                              const QString& pattern) {
    if (run <= cancelled_.load()) {
        // Passed over, but answered: the sheet counts what it is owed.
        auto skipped = std::make_shared<library_scan>();
        skipped->run = run;
        skipped->path = path;
        skipped->name = name;
        emit scanned(std::move(skipped));
        return;
    }
    if (!library_)
        library_ = std::make_unique<unv_library>();
    emit scanned(read_library(*library_, run, path, name, pattern));
}

std::shared_ptr<library_scan> search_scan_worker::read_library(unv_library& library, uint64_t run,
                                                               const QString& path,
                                                               const QString& name,
                                                               const QString& pattern) {
    auto result = std::make_shared<library_scan>();
    result->run = run;
    result->path = path;
    result->name = name;
    if (library.uf_set_filename(path) != 1)
        return result;
    result->located = true;
    std::vector<s_libentry> entries;
    // A directory that cannot be read lists nothing for its file.
    if (library.uf_librarydirectory(entries) != 1 || entries.empty())
        return result;
    result->damaged = damaged_rows(entries, library.entry_damage());
    result->damage = library.damage();

    QThread* const ui_thread =
        QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    const bool whole = entries.size() <= static_cast<std::size_t>(slice_rows);
    std::vector<s_libentry> part;
    for (std::size_t first = 0; first < entries.size(); first += slice_rows) {
        auto slice = std::make_unique<uds_libraryobjects>();
        if (whole) {
            slice->of_set_entries(entries);
        } else {
            const auto begin = entries.begin() + static_cast<std::ptrdiff_t>(first);
            const auto end = entries.begin() + static_cast<std::ptrdiff_t>(
                                                   std::min(entries.size(), first + slice_rows));
            part.assign(std::make_move_iterator(begin), std::make_move_iterator(end));
            slice->of_set_entries(part);
        }
        if (!pattern.isEmpty())
            slice->of_filter_objectname(pattern);
        const int32_t rows = slice->RowCount();
        if (rows < 1)
            continue;
        result->rows += rows;
        // The slice is handed to the user-interface thread, which appends it
        // and frees it.
        if (ui_thread && slice->thread() != ui_thread)
            slice->moveToThread(ui_thread);
        result->slices.push_back(std::move(slice));
    }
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
