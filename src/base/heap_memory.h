#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace tarnvik {

// The C library's heap as the program uses it with lists of millions of rows.
//
// The arrays of a large list (megabytes each) stay in the heap once freed, so
// that a list filled or sorted again reuses their pages instead of mapping
// them anew and faulting every page in again: heap_keep_freed_arrays(), once
// at the program's start. What they leave behind when a large list goes is
// handed back to the system at the event loop's next turn:
// heap_give_back_later(), called by the list as it lets its rows go.
void heap_keep_freed_arrays();

// Hands the heap's free pages back to the system from the next turn of the
// application's event loop on, off its thread, so that a list closed and
// another opened in one handler still reuse the pages; many calls before that
// turn hand back once. Without an application, at once. Callable from any
// thread.
void heap_give_back_later();

// Hands the heap's free pages back to the system now.
void heap_give_back();

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes)
// with large pages, where it can, before anything is written there. The
// system hands fresh memory out a 4 KiB page at a time, at a cost for each
// page that passes the work a list does with it: the arrays of a list of
// millions of rows (its cells, its order, a sort's entries) are written once
// each, and their first touches would cost more than the writing. A hint
// only: memory already touched, and memory where the system gives no large
// pages, stays as it is.
void advise_large_pages(const void* data, std::size_t bytes);

// Room for `count` elements in `v` (nothing where it has that much), asked
// in large pages before the elements it holds move in (see
// advise_large_pages).
template <class T>
void reserve_in_large_pages(std::vector<T>& v, std::size_t count) {
    if (count <= v.capacity())
        return;
    std::vector<T> room;
    room.reserve(count);
    advise_large_pages(room.data(), room.capacity() * sizeof(T));
    room.insert(room.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(room);
}

// How many bytes of a large array a reader writes between two asks whether
// its work is still wanted (the Cancel). Fresh memory costs its first touch:
// on a busy machine a megabyte of records moved into new room has taken 25
// to 35 ms of the thread's time, and a read asks at least every 50 ms.
inline constexpr std::size_t bytes_per_ask = std::size_t{1} << 19;

// The elements of `T` in bytes_per_ask bytes (at least one).
template <class T>
constexpr std::size_t elements_per_ask() {
    return std::max<std::size_t>(1, bytes_per_ask / sizeof(T));
}

// reserve_in_large_pages for the arrays of a read that a Cancel may stop:
// the elements move into the new room a slice of bytes_per_ask at a time,
// and still_wanted() is asked before every slice but the first (so that an
// array of less than a slice asks nothing). False, and `v` empty with its
// room freed, when the answer is no: the read that grew it is given up.
template <class T, class StillWanted>
bool reserve_in_large_pages_while_still_wanted(std::vector<T>& v, std::size_t count,
                                               StillWanted&& still_wanted) {
    if (count <= v.capacity())
        return true;
    std::vector<T> room;
    room.reserve(count);
    advise_large_pages(room.data(), room.capacity() * sizeof(T));
    constexpr std::size_t slice = elements_per_ask<T>();
    for (std::size_t at = 0; at < v.size(); at += slice) {
        if (at > 0 && !still_wanted()) {
            std::vector<T>().swap(v);
            return false;
        }
        const auto from = v.begin() + static_cast<std::ptrdiff_t>(at);
        const auto to = v.begin() + static_cast<std::ptrdiff_t>(std::min(v.size(), at + slice));
        room.insert(room.end(), std::make_move_iterator(from), std::make_move_iterator(to));
    }
    v.swap(room);
    return true;
}

// Room for one more element in `v`: where it has none, it grows as a vector
// grows, to twice what it holds (at least 1,024), so that what a read keeps
// follows what it has read, never a count the file states. The records move
// into the new room through reserve_in_large_pages_while_still_wanted, a
// slice at a time with still_wanted() asked between: a growth past half a
// million records takes longer than a read may go without asking. False,
// and `v` empty with its room freed, when the answer is no.
template <class T, class StillWanted>
bool room_for_one_more_while_still_wanted(std::vector<T>& v, StillWanted&& still_wanted) {
    if (v.size() < v.capacity())
        return true;
    return reserve_in_large_pages_while_still_wanted(
        v, std::max<std::size_t>(1024, 2 * v.capacity()), still_wanted);
}

// `v` made `count` copies of `value`, written a slice of bytes_per_ask at a
// time, with still_wanted() asked before every slice but the first. False,
// and `v` empty with its room freed, when the answer is no.
template <class T, class StillWanted>
bool assign_while_still_wanted(std::vector<T>& v, std::size_t count, const T& value,
                               StillWanted&& still_wanted) {
    v.clear();
    v.reserve(count);
    constexpr std::size_t slice = elements_per_ask<T>();
    for (std::size_t at = 0; at < count; at += slice) {
        if (at > 0 && !still_wanted()) {
            std::vector<T>().swap(v);
            return false;
        }
        v.insert(v.end(), std::min(slice, count - at), value);
    }
    return true;
}

// `v` made `count` long, new elements `value`: where it lacks the room, it
// grows as a vector grows (to twice what it holds, or to `count` where that
// is more), the new room asked in large pages (see reserve_in_large_pages).
template <class T>
void resize_in_large_pages(std::vector<T>& v, std::size_t count, const T& value = T()) {
    if (count > v.capacity())
        reserve_in_large_pages(v, std::max(count, 2 * v.size()));
    v.resize(count, value);
}

// The bytes this process can hope to hold at most: the machine's physical
// memory, capped by the process's limits on its address space and on its data
// (RLIMIT_AS, RLIMIT_DATA) where they are set. What a file makes a reader
// keep (a record per block of a huge file) is held to a share of this, so
// that the machine's memory, not the file's claims, bounds the reader.
int64_t memory_the_process_can_hold();

}  // namespace tarnvik
