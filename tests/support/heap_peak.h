#pragma once

// The most heap a piece of work holds at once, for tests that bound what a
// reader allocates by what it reads. Counted through the address
// sanitizer's allocation hooks, which see every allocation of the process
// (Qt's and the standard library's too); a build without the sanitizer
// cannot count, and its tests say so and skip.

#include <atomic>
#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define TARNVIK_HEAP_PEAK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNVIK_HEAP_PEAK 1
#endif
#endif

#ifdef TARNVIK_HEAP_PEAK
// The sanitizer runtime's allocator interface; g++ ships no header for it.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                  std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace tarnvik::test {

class heap_peak {
public:
    // Whether this build can count.
    static constexpr bool available() {
#ifdef TARNVIK_HEAP_PEAK
        return true;
#else
        return false;
#endif
    }

    // Counts from now: the heap held now is the base.
    heap_peak() {
#ifdef TARNVIK_HEAP_PEAK
        held().store(0);
        peak().store(0);
        __sanitizer_install_malloc_and_free_hooks(&on_malloc, &on_free);
#endif
    }
    ~heap_peak() {
#ifdef TARNVIK_HEAP_PEAK
        __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
#endif
    }
    heap_peak(const heap_peak&) = delete;
    heap_peak& operator=(const heap_peak&) = delete;

    // The most bytes held at once above the base since the count began. A
    // free of what was held before the count began lowers the count too (a
    // hook cannot tell it apart), so work that frees much of the old heap
    // reads a little low: compare works of one kind with each other.
    int64_t bytes() const {
        return peak().load();
    }

private:
    static std::atomic<int64_t>& held() {
        static std::atomic<int64_t> value{0};
        return value;
    }
    static std::atomic<int64_t>& peak() {
        static std::atomic<int64_t> value{0};
        return value;
    }
#ifdef TARNVIK_HEAP_PEAK
    static void on_malloc(const volatile void*, std::size_t size) {
        const int64_t now =
            held().fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
        int64_t top = peak().load();
        while (now > top && !peak().compare_exchange_weak(top, now)) {
        }
    }
    static void on_free(const volatile void* ptr) {
        held().fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(ptr)));
    }
#endif
};

}  // namespace tarnvik::test
