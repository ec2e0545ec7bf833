#pragma once

#include "dw_providers.h"

#include <QString>
#include <functional>
#include <vector>

class QDialog;

namespace tarnvik {

// A file type of the list's Save As dialog.
struct dw_save_format {
    QString description;  // "Text with headers"
    QString patterns;     // "*.txt"
    dw_save_type type;
    bool headers;
};

// The list's own dialogs for SetSort, SetFilter and SaveAs called without a
// text: the sort dialog, the filter dialog and a save dialog whose file types
// are the save formats. Installed as every store's default when the program
// starts. Message boxes and the file dialog go through runtime/dialogs.
class dw_standard_dialogs : public dw_dialog_provider {
public:
    // Runs a dialog to its end and gives its result (QDialog::Accepted or
    // Rejected): exec() unless a test drives the dialog itself.
    using runner = std::function<int(QDialog&)>;

    explicit dw_standard_dialogs(runner run = {});

    std::optional<QString> ask_sort(dw_store& store) override;
    std::optional<QString> ask_filter(dw_store& store) override;
    // Asks before it replaces a file that exists.
    std::optional<dw_save_request> ask_save_as(dw_store& store) override;

    // The file types of the save dialog, in the order of its filter.
    static const std::vector<dw_save_format>& save_formats();
    // The same as the run time's filter text ("Text with headers (*.txt),*.txt,...").
    static QString save_filter();

private:
    runner run_;
};

}  // namespace tarnvik
