#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "core/unv_library.h"
#include "lists/udw_base.h"

namespace tarnvik {

class dw_store;
class library_walk_progress;

// A list whose reload reads its whole library: the object list and the
// cross-reference. The read, and the making of the rows from what it read,
// run on a thread of their own under a library_walk_progress, while the
// window's event loop keeps turning; a read past a second shows a progress
// window whose Cancel stops it and leaves the list empty. The list takes the
// rows in one step once they are made.
class udw_walked_list : public udw_base {
    Q_OBJECT
public:
    // Whether a reload's walk over the file is under way, and a request that
    // it stop at its next report (the list then comes up empty).
    bool walking() const { return walk_ != nullptr; }
    void cancel_walk();

    // Runs on the thread of a reload's walk once the walk and the rows made
    // of it are done (or given up for a Cancel), before the list takes them;
    // none by default. Tests hold a reload there to order what the window's
    // thread does against it. Set it while no reload runs.
    static void set_rows_made_hook(std::function<void()> hook);
    // The same once the read has ended (or was given up for a Cancel),
    // before the rows are made of it.
    static void set_read_hook(std::function<void()> hook);

signals:
    // A reload that walks the file ended; `cancelled` when the user stopped
    // the walk, which leaves the list without the rows it did not reach.
    void walk_ended(bool cancelled);

protected:
    explicit udw_walked_list(QWidget* parent) : udw_base(parent) {}

    // What walk_rows did: the read's code (0 for a Cancel), whether the user
    // cancelled, and whether the rows come sorted by the list's order.
    struct walked {
        int16_t rc = 0;
        bool cancelled = false;
        bool sorted = false;
        bool out_of_memory = false;  // the read or the rows took more than the system gave
    };
    // Reads the library off this thread under a progress window titled
    // `title` that says `label`: read(progress) reads it and gives its code,
    // then fill(made) puts what it read into `made`, a store of the list's
    // definition, which is sorted there when the list's order is by columns
    // alone (the same in any store of the rows). An order by an expression,
    // which may read what only the list has (a drop-down's rows, the current
    // row), is left to the list once it holds the rows. A Cancel during the
    // read or the making leaves `made` empty, as does memory the system
    // cannot give them (std::bad_alloc): a file can make a list as large as
    // it likes, and the program goes on. Then, still off this thread,
    // ordered(made) reads what the caller wants of the rows in the order the
    // list will show them when they came sorted. The caller takes the rows
    // from `made`, and says walk_ended once it has.
    walked walk_rows(const QString& title, const QString& label, dw_store& made,
                     const std::function<int16_t(const unv_library::walk_progress&)>& read,
                     const std::function<void(dw_store&)>& fill,
                     const std::function<void(const dw_store&)>& ordered = {});

private:
    // The walk of the reload under way, set while it lasts.
    library_walk_progress* walk_ = nullptr;
};

}  // namespace tarnvik
