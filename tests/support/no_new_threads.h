#pragma once

// Makes the threads this process starts fail as they do when the system has
// none to give: while a no_new_threads lives, a thread started without a
// stack size of its own (std::thread, std::async) asks for a stack larger
// than any address space holds, and its start fails with EAGAIN ("Resource
// temporarily unavailable"), as at the system's limit of threads. Root is
// held to it too, as to no limit of processes. Threads already running go on.
//
//   test::no_new_threads none;
//   ASSERT_TRUE(none.holds());
//   ... start a thread: std::system_error ...

#include <pthread.h>

#include <cstddef>

namespace tarnvik::test {

class no_new_threads {
public:
    no_new_threads() {
        if (::pthread_getattr_default_np(&old_) != 0)
            return;
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        holds_ = ::pthread_attr_setstacksize(&huge, std::size_t{1} << 46) == 0 &&
                 ::pthread_setattr_default_np(&huge) == 0;
        ::pthread_attr_destroy(&huge);
        if (!holds_)
            ::pthread_attr_destroy(&old_);
    }
    ~no_new_threads() {
        if (!holds_)
            return;
        ::pthread_setattr_default_np(&old_);
        ::pthread_attr_destroy(&old_);
    }
    no_new_threads(const no_new_threads&) = delete;
    no_new_threads& operator=(const no_new_threads&) = delete;

    bool holds() const { return holds_; }

private:
    pthread_attr_t old_{};
    bool holds_ = false;
};

}  // namespace tarnvik::test
