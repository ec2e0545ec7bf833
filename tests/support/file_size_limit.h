#pragma once

// Makes writes fail as on a full disk, for tests of the code that must say
// so: while a file_size_limit lives, no regular file of this process grows
// past `bytes`: the write fails with EFBIG, "File too large", since test
// programs ignore the signal the system sends for it from their start, as
// the program does. Root is held to it too.
//
//   test::file_size_limit full(1024);
//   ASSERT_TRUE(full.holds());
//   ... write a file larger than 1 KiB: the write fails ...

#include <sys/resource.h>

namespace tarnvik::test {

class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &old_) != 0)
            return;
        rlimit limited = old_;
        limited.rlim_cur = bytes;
        holds_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~file_size_limit() {
        if (holds_)
            ::setrlimit(RLIMIT_FSIZE, &old_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

    bool holds() const { return holds_; }

private:
    rlimit old_{};
    bool holds_ = false;
};

}  // namespace tarnvik::test
