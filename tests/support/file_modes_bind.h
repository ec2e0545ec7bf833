#pragma once

// A test of a file that must refuse its reader (a file without read
// permission, a read-only folder) runs in a process bound by the file modes
// as every user's is, root's too: bound_by_file_modes.sh starts its test
// program without the rights that pass over them, and the test asks
// file_modes_bind_process() first.
//
//   if (!test::file_modes_bind_process())
//       GTEST_SKIP() << test::file_modes_unbound;
//   ... open a file of mode 000: "Permission denied" ...

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <string>

namespace tarnvik::test {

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
    constexpr unsigned held =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    return ((rights[0].permitted | rights[0].effective) & held) == 0;
}

// Why a test that needs file_modes_bind_process() skips when it does not hold.
inline const std::string file_modes_unbound =
    "this process holds the rights that pass over file modes (CAP_DAC_OVERRIDE, "
    "CAP_DAC_READ_SEARCH, CAP_FOWNER) and could not be started without them";

}  // namespace tarnvik::test
