#pragma once

// Has the file modes bind the calling thread as they bind any user, for as
// long as the object lives: the superuser, whom no mode stops, puts aside the
// rights that pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) and
// takes them back at the end. A file without read permission then cannot be
// opened by root either, and the open fails with the reason the system gives
// every user ("Permission denied"). Other threads keep their rights.
//
//   test::file_modes_bind bind;
//   if (!bind.holds())
//       GTEST_SKIP() << "the file modes cannot be made to bind";
//   ... open a file of mode 000 on this thread ...
//
// Only the opens are bound: access() checks against the rights the process
// may take back, so it still passes for root. A test that needs access() to
// honour the modes too runs in a process started without those rights
// (bound_by_file_modes.sh) and asks file_modes_bind_process() first.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <string>

namespace tarnvik::test {

class file_modes_bind {
public:
    file_modes_bind() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        got_ = true;
        __user_cap_data_struct bound[2] = {saved_[0], saved_[1]};
        bound[0].effective &= ~passing_rights;
        if ((saved_[0].effective & passing_rights) == 0)
            holds_ = true;  // nothing to put aside: the modes bind already
        else
            holds_ = ::syscall(SYS_capset, &header_, bound) == 0;
    }
    ~file_modes_bind() {
        if (got_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    file_modes_bind(const file_modes_bind&) = delete;
    file_modes_bind& operator=(const file_modes_bind&) = delete;

    // Whether the modes bind this thread now.
    bool holds() const { return holds_; }

    // The rights that let a process pass over a file's mode.
    static constexpr unsigned passing_rights =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool got_ = false;
    bool holds_ = false;
};

// Whether the file modes bind the whole process, access() included: it holds
// none of the rights that pass over a mode or that let it change the mode of
// another's file (CAP_FOWNER), not even in its permitted set, from which
// access() takes the superuser's rights. An ordinary user's process never
// holds them; the superuser's holds them unless started through
// bound_by_file_modes.sh, as the tests that need it are.
inline bool file_modes_bind_process() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct rights[2]{};
    if (::syscall(SYS_capget, &header, rights) != 0)
        return false;
    constexpr unsigned held = file_modes_bind::passing_rights | (1u << CAP_FOWNER);
    return ((rights[0].permitted | rights[0].effective) & held) == 0;
}

// Why a test that needs file_modes_bind_process() skips when it does not hold.
inline const std::string file_modes_unbound =
    "this process holds the rights that pass over file modes (CAP_DAC_OVERRIDE, "
    "CAP_DAC_READ_SEARCH, CAP_FOWNER) and could not be started without them";

}  // namespace tarnvik::test
