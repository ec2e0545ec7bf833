#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace tarnvik {

// A walk's progress that keeps what it told last, so that a question asked
// between two of the walk's reports (an array of records moving into more
// room) is told the same figures. The walk takes it by reference
// (std::ref): it is not copied, so that what it keeps is the walk's last
// report.
class retold_progress {
public:
    using progress_function = std::function<bool(int64_t done, int64_t total)>;

    // An empty `progress` is never asked: the walk goes on.
    explicit retold_progress(const progress_function& progress) : progress_(progress) {}
    // Kept by reference: the function must outlive the walk.
    explicit retold_progress(progress_function&&) = delete;
    retold_progress(const retold_progress&) = delete;
    retold_progress& operator=(const retold_progress&) = delete;

    // The walk's report: false, the Cancel, stops it.
    bool operator()(int64_t done, int64_t total) {
        told_ = {done, total};
        return !progress_ || progress_(done, total);
    }
    // Asked again between two reports, told as the walk told last (0 of 0
    // before its first).
    bool again() { return (*this)(told_.first, told_.second); }

private:
    const progress_function& progress_;
    std::pair<int64_t, int64_t> told_{0, 0};
};

}  // namespace tarnvik
