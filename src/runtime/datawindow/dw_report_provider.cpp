/*
 * Answers page questions and writes PDFs for a store by asking one report held over it, with a
 * remembered page standing in wherever a row gives no page.
 */
#include "dw_report_provider.h"

#include "dw_store.h"

#include <algorithm>
#include <optional>

namespace tarnvik {

dw_report_provider::dw_report_provider(dw_store& store) : report_(store) {}

// The remembered page is clamped when read, not when set: 9 reads as 4 in a report of 4 pages, and
// as 9 again once there are that many.
int dw_report_provider::current_page() const {
    return std::clamp(current_page_, 1, report_.page_count());
}

int dw_report_provider::page_of(int32_t row) const {
    // While a page is drawn, its objects are on that page whatever row they show.
    if (report_.painting_page() > 0)
        return report_.painting_page();
    const int page = report_.page_of_row(row);
    return page > 0 ? page : current_page();
}

std::optional<QString> dw_report_provider::describe(const QString& path) {
    // Paths are matched exactly, in lower case, unlike the names in call().
    if (path == u"datawindow.firstrowonpage")
        return QString::number(report_.first_row_on_page(current_page()));
    return std::nullopt;
}

std::optional<dw_value> dw_report_provider::call(const QString& name,
                                                 const std::vector<dw_value>& args, int32_t row) {
    (void)args;
    if (name.compare(u"page", Qt::CaseInsensitive) == 0)
        return int64_t(page_of(row));
    if (name.compare(u"pagecount", Qt::CaseInsensitive) == 0)
        return int64_t(report_.page_count());
    return std::nullopt;
}

int32_t dw_report_provider::save_pdf(dw_store& store, const QString& file, QString& reason) {
    return save_pdf(store, file, {}, reason);
}

int32_t dw_report_provider::save_pdf(dw_store& store, const QString& file,
                                     const dw_report::page_progress& progress, QString& reason) {
    std::optional<dw_report> other;
    // Another store gets a report for this call alone; `other` keeps it until the return, so
    // failure() can still be read below.
    dw_report& report = &store == &report_.store() ? report_ : other.emplace(store);
    const int32_t result = report.save_pdf(file, progress);
    reason = result == -1 ? report.failure() : QString();
    return result;
}

}  // namespace tarnvik
