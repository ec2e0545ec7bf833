/*
 * Asks the user for sort criteria, a filter expression or a save target and hands the answer back
 * as an optional, where no value means the user backed out. The sort and filter dialogs run
 * through the stored runner, so their result can be driven without exec(), while the save request
 * goes through the run time's file name dialog. One format table supplies both the filter text and
 * the lookup of the chosen type, so the two share one order.
 */
#include "dw_dialogs.h"

#include "dw_filter_dialog.h"
#include "dw_sort_dialog.h"
#include "dw_store.h"
#include "runtime/dialogs.h"

#include <QCoreApplication>

namespace tarnvik {

dw_standard_dialogs::dw_standard_dialogs(runner run) : run_(std::move(run)) {
    // An empty runner is replaced here, so the ask functions call run_ without testing it.
    if (!run_)
        run_ = [](QDialog& dialog) { return dialog.exec(); };
}

std::optional<QString> dw_standard_dialogs::ask_sort(dw_store& store) {
    dw_sort_dialog dialog(store, dialog_parent());
    if (run_(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.criteria();
}

std::optional<QString> dw_standard_dialogs::ask_filter(dw_store& store) {
    dw_filter_dialog dialog(store, dialog_parent());
    if (run_(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.expression();
}

const std::vector<dw_save_format>& dw_standard_dialogs::save_formats() {
    // Built on the first call and kept, so the descriptions stay in the language that was active
    // then.
    static const std::vector<dw_save_format> formats = {
        {QCoreApplication::translate("dw_standard_dialogs", "Text with headers"),
         QStringLiteral("*.txt"), dw_save_type::text, true},
        {QCoreApplication::translate("dw_standard_dialogs", "Text"), QStringLiteral("*.txt"),
         dw_save_type::text, false},
        {QCoreApplication::translate("dw_standard_dialogs", "CSV"), QStringLiteral("*.csv"),
         dw_save_type::csv, true},
        {QCoreApplication::translate("dw_standard_dialogs", "HTML table"),
         QStringLiteral("*.html;*.htm"), dw_save_type::html, false},
        {QCoreApplication::translate("dw_standard_dialogs", "PDF"), QStringLiteral("*.pdf"),
         dw_save_type::pdf, false},
        {QCoreApplication::translate("dw_standard_dialogs", "Report file"), QStringLiteral("*.psr"),
         dw_save_type::report, false},
    };
    return formats;
}

QString dw_standard_dialogs::save_filter() {
    QStringList parts;
    // Each format adds a label and its patterns, as in "HTML table (*.html;*.htm),*.html;*.htm".
    for (const auto& f : save_formats())
        parts << QStringLiteral("%1 (%2)").arg(f.description, f.patterns) << f.patterns;
    return parts.join(u',');
}

std::optional<dw_save_request> dw_standard_dialogs::ask_save_as(dw_store& store) {
    (void)store;
    QString path;
    QString file;
    int type = 0;
    const QString title = QCoreApplication::translate("dw_standard_dialogs", "Save As");
    if (get_file_save_name_typed(title, path, file, type, save_filter()) != 1 || path.isEmpty())
        return std::nullopt;
    const auto& formats = save_formats();
    // An index outside the table falls back to the first format, text with headers.
    if (type < 0 || size_t(type) >= formats.size())
        type = 0;
    if (!confirm_replace(title, path))
        return std::nullopt;
    return dw_save_request{path, formats[size_t(type)].type, formats[size_t(type)].headers};
}

}  // namespace tarnvik
