// The C library's heap settings and the hand-back of its free pages
// (heap_memory.h).
#include "heap_memory.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

// After a C library header, which defines __GLIBC__ with glibc.
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tarnvik {

namespace {

// A hand-back is queued and has not run yet.
std::atomic<bool> give_back_queued{false};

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
            heap_give_back();
        },
        Qt::QueuedConnection);
}

}  // namespace tarnvik
