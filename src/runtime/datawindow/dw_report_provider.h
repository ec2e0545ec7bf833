#pragma once

#include "dw_providers.h"
#include "dw_report.h"

namespace tarnvik {

// The page answers of a store that no control shows, from its report:
// Page() and PageCount() in expressions and Evaluate, DataWindow.FirstRowOnPage,
// and SaveAs as PDF. "The page in view" (Page() of row 0, FirstRowOnPage) is
// the page set last, kept within the pages there are. Install it with
// dw_store::set_view_provider and keep the link it gives as long as the
// provider: the provider reads the store, so it must not outlive it.
class dw_report_provider : public dw_view_provider {
public:
    explicit dw_report_provider(dw_store& store);

    dw_report& report() { return report_; }
    const dw_report& report() const { return report_; }
    // The page in view: 1 at first.
    int current_page() const;
    void set_current_page(int page) { current_page_ = page; }

    std::optional<QString> describe(const QString& path) override;
    std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                 int32_t row) override;
    int32_t save_pdf(dw_store& store, const QString& file, QString& reason) override;
    // The same, telling `progress` of each page (see dw_report::save_pdf).
    int32_t save_pdf(dw_store& store, const QString& file, const dw_report::page_progress& progress,
                     QString& reason);

private:
    int page_of(int32_t row) const;

    dw_report report_;
    int current_page_ = 1;
};

}  // namespace tarnvik
