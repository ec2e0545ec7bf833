#pragma once

// Makes the threads this process starts fail as they do when the system has
// none to give: while a no_new_threads lives, a thread started without a
// stack size of its own (std::thread, std::async) asks for a stack larger
// than the address space in which the system places a mapping, and its start
// fails with EAGAIN ("Resource temporarily unavailable"), as at the system's
// limit of threads. Root is held to it too, as to no limit of processes.
// Threads already running go on.
//
// A system that does start such a thread (one that maps more than it can
// hold) does not hold: the constructor starts a probe thread, and holds()
// is true only when that start failed.
//
//   test::no_new_threads none;
//   if (!none.holds())
//       GTEST_SKIP() << none.why_not();
//   ... start a thread: std::system_error ...

#include <pthread.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

namespace tarnvik::test {

class no_new_threads {
public:
    no_new_threads() {
        if (::pthread_getattr_default_np(&old_) != 0) {
            why_not_ = "the default thread attributes cannot be read";
            return;
        }
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        set_ = ::pthread_attr_setstacksize(&huge, huge_stack) == 0 &&
               ::pthread_setattr_default_np(&huge) == 0;
        ::pthread_attr_destroy(&huge);
        if (!set_) {
            ::pthread_attr_destroy(&old_);
            why_not_ = "the default stack size cannot be set";
            return;
        }
        pthread_t probe;
        const int started = ::pthread_create(
            &probe, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
        if (started == 0) {
            ::pthread_join(probe, nullptr);
            why_not_ = "a thread with a stack of 4 PiB starts here";
        } else if (started != EAGAIN) {
            why_not_ = std::string("a thread's start fails otherwise: ") + std::strerror(started);
        } else {
            holds_ = true;
        }
    }
    ~no_new_threads() {
        if (!set_)
            return;
        ::pthread_setattr_default_np(&old_);
        ::pthread_attr_destroy(&old_);
    }
    no_new_threads(const no_new_threads&) = delete;
    no_new_threads& operator=(const no_new_threads&) = delete;

    // Whether a thread's start fails now, as the probe's did.
    bool holds() const { return holds_; }
    // Why it does not hold, for the test's skip.
    const std::string& why_not() const { return why_not_; }

private:
    // Far past the 128 TiB in which the system places a mapping that asks
    // for no address, whatever the memory on hand or the overcommit policy.
    static constexpr std::size_t huge_stack = std::size_t{1} << 52;

    pthread_attr_t old_{};
    bool set_ = false;
    bool holds_ = false;
    std::string why_not_;
};

}  // namespace tarnvik::test
