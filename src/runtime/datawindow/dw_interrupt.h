#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <vector>

#include "base/heap_memory.h"

namespace tarnvik {

// A store filled and sorted on a thread of its own for a list (hundreds of
// thousands of rows take seconds) asks now and then whether the work is still
// wanted: a Cancel must stop it within a moment, in every step. The thread
// that does the work opens a scope on the flag that says so; the store's long
// loops (the filling of rows, the reading of sort keys, the sort's runs and
// merges) call dw_check_interrupt(), which throws dw_interrupted once the
// flag is set. The store is then left half made: the thread throws it
// away. Without a scope, on any thread, the checks cost a load and never
// throw. This is the store's form of the one Cancel a library's load asks
// for (see unv_library::walk_progress in core/unv_library.h).
class dw_interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "the work was cancelled"; }
};

class dw_interrupt_scope {
public:
    explicit dw_interrupt_scope(const std::atomic<bool>& cancelled);
    ~dw_interrupt_scope();
    dw_interrupt_scope(const dw_interrupt_scope&) = delete;
    dw_interrupt_scope& operator=(const dw_interrupt_scope&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// Throws dw_interrupted when the innermost scope of this thread has its flag
// set.
void dw_check_interrupt();

// Calls dw_check_interrupt() once every `every` calls: for loops whose steps
// cost a few nanoseconds.
class dw_interrupt_ticker {
public:
    explicit dw_interrupt_ticker(uint32_t every = 4096) : every_(every), left_(every) {}
    void tick() {
        if (--left_ == 0) {
            left_ = every_;
            dw_check_interrupt();
        }
    }

private:
    uint32_t every_;
    uint32_t left_;
};

// How many elements a sort orders whole before it asks for the Cancel: its
// first runs, which it then merges into runs twice as long, and so on.
inline constexpr size_t dw_sort_run = 8192;

// Sorts [first, last) by `less` and asks for the Cancel between pieces of
// the work, never inside a comparison (a sort of millions of rows makes tens
// of millions of them, and a count in each cost the sort as much again):
// runs of dw_sort_run elements are sorted by `sort_run`, then merged in
// passes, with an ask after each run and each merge. Each merge moves the
// shorter of its two runs aside, so that the sort needs room for half the
// elements at most, as std::stable_sort does. A stable `sort_run` makes the
// whole stable: merges keep equal elements in their runs' order. With
// std::sort, the order is the stable one only where `less` holds no two
// elements equal.
template <class It, class Less, class SortRun>
void dw_sort_in_runs(It first, It last, Less less, SortRun sort_run) {
    const size_t n = size_t(last - first);
    for (size_t at = 0; at < n; at += dw_sort_run) {
        sort_run(first + at, first + std::min(n, at + dw_sort_run), less);
        dw_check_interrupt();
    }
    // The room for the shorter run is taken once, whole: grown pass by pass
    // it came as fresh memory each time, and on a list of two million rows
    // its first touches cost the sort more than all its comparisons.
    std::vector<typename std::iterator_traits<It>::value_type> aside;
    if (n > dw_sort_run)
        reserve_in_large_pages(aside, n / 2);
    for (size_t width = dw_sort_run; width < n; width *= 2) {
        for (size_t at = 0; at + width < n; at += 2 * width) {
            const It left = first + at;
            const It middle = left + width;
            const It end = first + std::min(n, at + 2 * width);
            if (!less(*middle, *(middle - 1)))
                continue;  // the runs are in order already
            if (middle - left <= end - middle) {
                // The left run aside, merged from the front: what is written
                // never passes what is still to be read of the right run.
                aside.assign(std::make_move_iterator(left), std::make_move_iterator(middle));
                auto a = aside.begin();
                It r = middle, out = left;
                while (a != aside.end() && r != end)
                    *out++ = less(*r, *a) ? std::move(*r++) : std::move(*a++);
                std::move(a, aside.end(), out);
            } else {
                // The right run aside, merged from the back; of equal
                // elements, the right run's go last.
                aside.assign(std::make_move_iterator(middle), std::make_move_iterator(end));
                auto a = aside.end();
                It l = middle, out = end;
                while (a != aside.begin() && l != left)
                    *--out = less(*(a - 1), *(l - 1)) ? std::move(*--l) : std::move(*--a);
                std::move_backward(aside.begin(), a, out);
            }
            dw_check_interrupt();
        }
    }
}

// A sort of the order dw_sort_in_runs gives: stable.
template <class It, class Less>
void dw_interruptible_stable_sort(It first, It last, Less less) {
    dw_sort_in_runs(first, last, less, [](It f, It l, Less& c) { std::stable_sort(f, l, c); });
}

// The same for a `less` under which no two elements are equal (places break
// ties), where every sort gives the one order: runs sorted unstably, which is
// quicker.
template <class It, class Less>
void dw_interruptible_sort(It first, It last, Less less) {
    dw_sort_in_runs(first, last, less, [](It f, It l, Less& c) { std::sort(f, l, c); });
}

// Whether [first, last) is in the order of `less`, asking for the Cancel
// before every dw_sort_run elements.
template <class It, class Less>
bool dw_is_sorted_in_runs(It first, It last, Less less) {
    const size_t n = size_t(last - first);
    for (size_t at = 0; at < n; at += dw_sort_run) {
        dw_check_interrupt();
        if (!std::is_sorted(first + (at == 0 ? 0 : at - 1), first + std::min(n, at + dw_sort_run),
                            less))
            return false;
    }
    return true;
}

}  // namespace tarnvik
