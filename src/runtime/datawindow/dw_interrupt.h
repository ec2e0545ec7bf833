#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace tarnvik {

// A store filled and sorted on a thread of its own for a list (hundreds of
// thousands of rows take seconds) asks now and then whether the work is still
// wanted: a Cancel must stop it within a moment, in every step. The thread
// that does the work opens a scope on the flag that says so; the store's long
// loops (the filling of rows, the reading of sort keys, the sort's
// comparisons) call dw_check_interrupt(), which throws dw_interrupted once
// the flag is set. The store is then left half made: the thread throws it
// away. Without a scope, on any thread, the checks cost a load and never
// throw.
class dw_interrupted : public std::exception {
public:
    const char* what() const noexcept override { return "the work was cancelled"; }
};

class dw_interrupt_scope {
public:
    explicit dw_interrupt_scope(const std::atomic<bool>& cancelled);
    ~dw_interrupt_scope();
    dw_interrupt_scope(const dw_interrupt_scope&) = delete;
    dw_interrupt_scope& operator=(const dw_interrupt_scope&) = delete;

private:
    const std::atomic<bool>* outer_;
};

// Throws dw_interrupted when the innermost scope of this thread has its flag
// set.
void dw_check_interrupt();

// Calls dw_check_interrupt() once every `every` calls: for loops whose steps
// cost a few nanoseconds.
class dw_interrupt_ticker {
public:
    explicit dw_interrupt_ticker(uint32_t every = 4096) : every_(every), left_(every) {}
    void tick() {
        if (--left_ == 0) {
            left_ = every_;
            dw_check_interrupt();
        }
    }

private:
    uint32_t every_;
    uint32_t left_;
};

// A comparison that ticks: for std::sort and its kin, whose comparisons are
// the whole of a large sort's time.
template <class Less>
auto dw_interruptible(Less& less, dw_interrupt_ticker& ticker) {
    return [&less, &ticker](const auto& a, const auto& b) {
        ticker.tick();
        return less(a, b);
    };
}

}  // namespace tarnvik
