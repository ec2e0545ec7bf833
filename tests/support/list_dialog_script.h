#pragma once

#include <QString>
#include <optional>

#include "runtime/datawindow/dw_providers.h"

namespace tarnvik::test {

// A list's sort, filter and save dialogs answered from a script: each answer
// stands until changed, no answer is a cancel, and `asked` counts the dialogs
// the list asked for.
struct list_dialog_script : dw_dialog_provider {
    std::optional<QString> sort, filter;
    std::optional<dw_save_request> save;
    int asked = 0;
    std::optional<QString> ask_sort(dw_store&) override { return ++asked, sort; }
    std::optional<QString> ask_filter(dw_store&) override { return ++asked, filter; }
    std::optional<dw_save_request> ask_save_as(dw_store&) override { return ++asked, save; }
};

}  // namespace tarnvik::test
