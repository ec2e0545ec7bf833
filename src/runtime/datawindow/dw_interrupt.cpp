/*
 * Keeps one flag pointer per thread. A scope restores the pointer it replaced, so nested scopes
 * must end in reverse order.
 */
#include "dw_interrupt.h"

namespace tarnvik {

namespace {

thread_local const std::atomic<bool>* current_flag = nullptr;

}  // namespace

dw_interrupt_scope::dw_interrupt_scope(const std::atomic<bool>& cancelled) : outer_(current_flag) {
    current_flag = &cancelled;
}

dw_interrupt_scope::~dw_interrupt_scope() {
    current_flag = outer_;
}

void dw_check_interrupt() {
    // Relaxed: the load orders no other memory.
    if (current_flag != nullptr && current_flag->load(std::memory_order_relaxed))
        throw dw_interrupted();
}

}  // namespace tarnvik
