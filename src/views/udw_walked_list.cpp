#include "udw_walked_list.h"

#include <algorithm>
#include <new>
#include <utility>

#include "runtime/datawindow/dw_store.h"
#include "views/library_walk_progress.h"

namespace tarnvik {

namespace {

std::function<void()> read_hook;
std::function<void()> rows_made_hook;

// Whether `criteria` order the rows by columns of `list` alone, so that the
// order is the same in any store of the rows; not an expression, which may
// read what only the list has (its drop-down's rows, its current row).
bool sorts_by_columns(const dw_store& list, const QString& criteria) {
    if (criteria == u"?")
        return false;
    const QStringList entries = split_sort_entries(criteria);
    return std::all_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return list.column_number(split_sort_entry(entry).text) > 0;
    });
}

}  // namespace

void udw_walked_list::cancel_walk() {
    if (walk_ != nullptr)
        walk_->cancel();
}

void udw_walked_list::set_rows_made_hook(std::function<void()> hook) {
    rows_made_hook = std::move(hook);
}

void udw_walked_list::set_read_hook(std::function<void()> hook) {
    read_hook = std::move(hook);
}

udw_walked_list::walked udw_walked_list::walk_rows(
    const QString& title, const QString& label, dw_store& made,
    const std::function<int16_t(const unv_library::walk_progress&)>& read,
    const std::function<void(dw_store&)>& fill,
    const std::function<void(const dw_store&)>& ordered) {
    walked result;
    library_walk_progress walk(*this, title, label);
    walk_ = &walk;
    // The rows are made with the read, off this thread: hundreds of
    // thousands of them took this thread a second, with the window standing
    // still and Cancel dead.
    made.SetDataObject(DataObject());
    const QString order = store().sort_criteria();
    result.sorted = sorts_by_columns(store(), order) && made.SetSort(order) == 1;
    try {
        walk.run([&](const unv_library::walk_progress& progress) {
            result.rc = read(progress);
            if (read_hook)
                read_hook();
            // The rows of a large library take a while after the read: the
            // window says so, where its bar would stand at the read's end.
            if (!walk.cancelled()) {
                walk.making(QStringLiteral("Making the rows..."));
                fill(made);
            }
            if (result.sorted && !walk.cancelled()) {
                made.Sort();
                if (ordered)
                    ordered(made);
            }
            if (rows_made_hook)
                rows_made_hook();
        });
    } catch (const std::bad_alloc&) {
        result.out_of_memory = true;
    }
    // A Cancel after the read, while the rows were made, ends the reload as
    // one during the read does.
    result.cancelled = walk.cancelled() && !result.out_of_memory;
    if (result.cancelled || result.out_of_memory) {
        result.rc = 0;
        made.Reset();
    }
    walk_ = nullptr;
    return result;
}

}  // namespace tarnvik
