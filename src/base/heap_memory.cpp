// The C library's heap settings and the hand-back of its free pages
// (heap_memory.h).
#include "heap_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

// After a C library header, which defines __GLIBC__ with glibc.
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnvik {

namespace {

// A hand-back is queued and has not run yet.
std::atomic<bool> give_back_queued{false};

// The hand-back goes over every free page of the heap and has the system drop
// them: tens of milliseconds once a list of hundreds of thousands of rows
// goes, for which the window would stand still. A thread of its own does it,
// one at a time: one asked while another runs has that one go round again.
// The application's thread starts it, and joins it as the application goes.
class give_back_thread {
public:
    void start() {
        {
            const std::lock_guard lock(mutex_);
            if (running_) {
                again_ = true;
                return;
            }
            running_ = true;
        }
        join();  // the last one has ended
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // No thread to be had: here, then.
            {
                const std::lock_guard lock(mutex_);
                running_ = false;
            }
            heap_give_back();
        }
    }
    void join() {
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run() {
        for (;;) {
            heap_give_back();
            const std::lock_guard lock(mutex_);
            if (!again_) {
                running_ = false;
                return;
            }
            again_ = false;
        }
    }
    std::mutex mutex_;
    bool running_ = false;
    bool again_ = false;
    std::thread thread_;
};

give_back_thread& give_back_beside() {
    static give_back_thread* const beside = [] {
        qAddPostRoutine([] { give_back_beside().join(); });
        return new give_back_thread;
    }();
    return *beside;
}

}  // namespace

void heap_keep_freed_arrays() {
#ifdef __GLIBC__
    // Blocks up to 64 MiB come from the heap, not from a mapping of their
    // own, and the heap keeps up to 256 MiB free at its top: without them
    // glibc maps each array of more than 32 MiB anew.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

void heap_give_back() {
#ifdef __GLIBC__
    // Free pages anywhere in the heap, not only at its top, which the trim
    // threshold above keeps.
    malloc_trim(0);
#endif
}

void heap_give_back_later() {
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app) {
        heap_give_back();
        return;
    }
    if (give_back_queued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        app,
        [] {
            give_back_queued = false;
            give_back_beside().start();
        },
        Qt::QueuedConnection);
}

void advise_large_pages(const void* data, std::size_t bytes) {
    constexpr uintptr_t page = 4096;
    constexpr uintptr_t large_page = uintptr_t{2} << 20;
    // Room under a large page gets none: the advice would only reach the
    // memory around it.
    const auto from = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(page - 1);
    if (to > from && to - from >= large_page)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

int64_t memory_the_process_can_hold() {
    int64_t held = std::numeric_limits<int64_t>::max();
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && page_size > 0 && pages <= held / page_size)
        held = int64_t{pages} * page_size;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
            limit.rlim_cur < static_cast<rlim_t>(held))
            held = static_cast<int64_t>(limit.rlim_cur);
    }
    return held;
}

}  // namespace tarnvik
