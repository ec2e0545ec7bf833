#pragma once

#include "dw_value.h"

#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnvik {

class dw_store;

// The save formats of SaveAs.
enum class dw_save_type {
    text,    // tab-separated, headers optional
    csv,     // comma-separated, headers optional
    html,    // an HTML table
    pdf,     // pages as printed (drawn by the view's report)
    report,  // this program's report file: definition and rows (.psr)
};

struct dw_save_request {
    QString file;
    dw_save_type type = dw_save_type::text;
    bool headers = false;
};

// Answers for what only a window can know: the control installs one on its
// store (dw_store::set_view_provider). The store asks it first for every
// Describe path and Modify assignment; nullopt lets the store answer from the
// model (so zoom and the print properties stay stored in the model when no
// control is there).
class dw_view_provider {
public:
    virtual ~dw_view_provider() = default;
    // `path` in lower case ("datawindow.horizontalscrollposition",
    // "datawindow.firstrowonpage", "datawindow.processing", "datawindow.zoom",
    // "evaluate('page()',12)" ...).
    virtual std::optional<QString> describe(const QString& path) {
        (void)path;
        return std::nullopt;
    }
    // An assignment of Modify ("datawindow.zoom", "100"): "" when done, an
    // error text when refused, nullopt to let the model store it.
    virtual std::optional<QString> modify(const QString& path, const QString& value) {
        (void)path, (void)value;
        return std::nullopt;
    }
    // page(), pagecount() and any other function that needs pages, for row
    // `row`; nullopt when unknown.
    virtual std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                         int32_t row) {
        (void)name, (void)args, (void)row;
        return std::nullopt;
    }
    // Writes `store` as PDF to `file`; 1, 0 when the user cancelled, or -1
    // with the reason in `reason` where one is known (the system's words).
    // The store tells its caller; the view tells the user nothing itself.
    virtual int32_t save_pdf(dw_store& store, const QString& file, QString& reason) {
        (void)store, (void)file, (void)reason;
        return -1;
    }
    // AcceptText: commits what the user typed into the field over a cell; 1,
    // or -1 when the text does not fit the column.
    virtual int32_t accept_text() { return 1; }
};

// A view provider's place on a store, from dw_store::set_view_provider until
// this link is destroyed or reset: the store then asks no provider again. The
// provider holds its link, so that nothing takes it off the store by hand;
// the store may also go first, and the link then has nothing to undo.
class dw_view_link {
public:
    dw_view_link() = default;
    dw_view_link(dw_view_link&& other) noexcept;
    dw_view_link& operator=(dw_view_link&& other) noexcept;
    dw_view_link(const dw_view_link&) = delete;
    dw_view_link& operator=(const dw_view_link&) = delete;
    ~dw_view_link();

    // Takes the provider off its store now (unless another one replaced it).
    void reset();

private:
    friend class dw_store;
    dw_view_link(dw_store* store, dw_view_provider* provider);

    QPointer<dw_store> store_;
    dw_view_provider* provider_ = nullptr;
};

// The dialogs of SetSort/SetFilter/SaveAs called without a text. The control's
// side implements them; a store without a provider answers -1 to those calls.
class dw_dialog_provider {
public:
    virtual ~dw_dialog_provider() = default;
    // The new sort criteria ("name A, size D"), nullopt on cancel.
    virtual std::optional<QString> ask_sort(dw_store& store) = 0;
    // The new filter expression, nullopt on cancel. The dialog checks the
    // text with dw_store::check_filter and stays open on an error.
    virtual std::optional<QString> ask_filter(dw_store& store) = 0;
    // File, format and headers, nullopt on cancel.
    virtual std::optional<dw_save_request> ask_save_as(dw_store& store) = 0;
};

}  // namespace tarnvik
