#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/heap_memory.h"
#include "runtime/datawindow/dw_interrupt.h"

namespace tarnvik {

// Orders `elements` by key(element), an unsigned integer, equal keys in the
// order they stand, by counting each key: one pass in place of a comparison
// sort's many, for keys of a range no wider than the elements are many
// (blocks by their owner's number). False, and the elements as they were,
// for keys of a wider range. The count and the placing each ask for the
// Cancel every few thousand elements.
template <class T, class Key>
bool dw_interruptible_counting_sort(std::vector<T>& elements, Key key, bool descending) {
    if (elements.size() < 2)
        return false;
    uint64_t low = key(elements.front()), high = low;
    for (const T& e : elements) {
        const uint64_t k = key(e);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    const uint64_t range = high - low;
    if (range >= elements.size())
        return false;
    // The place of each key's first element, keys in the order asked for.
    const auto bucket = [&](uint64_t k) {
        return descending ? static_cast<size_t>(range - (k - low)) : static_cast<size_t>(k - low);
    };
    std::vector<uint32_t> place(static_cast<size_t>(range) + 1, 0);
    dw_interrupt_ticker ticker;
    for (const T& e : elements) {
        ticker.tick();
        ++place[bucket(key(e))];
    }
    uint32_t next = 0;
    for (uint32_t& p : place)
        p = std::exchange(next, next + p);
    std::vector<T> sorted;
    resize_in_large_pages(sorted, elements.size());
    for (const T& e : elements) {
        ticker.tick();
        sorted[place[bucket(key(e))]++] = e;
    }
    elements = std::move(sorted);
    return true;
}

}  // namespace tarnvik
