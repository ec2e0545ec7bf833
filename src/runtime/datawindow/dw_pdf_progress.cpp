#include "dw_pdf_progress.h"

#include "dw_page_job.h"
#include "dw_report_provider.h"
#include "runtime/close_hold.h"
#include "runtime/input_hold.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

namespace tarnvik {

int32_t dw_save_pdf_with_progress(QWidget& view, dw_report_provider& pages, dw_store& store,
                                  const QString& file, QString& reason) {
    const close_hold hold(view);
    QWidget* const owner = view.window();
    const QString title = QCoreApplication::translate("dw_control", "Save As");
    QProgressDialog window(QString(), QCoreApplication::translate("dw_control", "Cancel"), 0, 1,
                           owner);
    window.setObjectName(QStringLiteral("pdf_progress"));
    window.setWindowTitle(title);
    // No close box: Cancel stops the job. The window system's close of it
    // (Alt+F4), as one of the windows under it, closes them after the job.
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    dw_page_job job([&window](int done, int count, bool again) {
        window.setMaximum(count);
        window.setValue(done);
        window.setLabelText(dw_page_job::count_text(done, count, again));
    });
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&job] { job.cancel(); });
    // Modal to the windows under it as far as the user's input goes; a
    // window-modal window would have their close dropped (see input_hold).
    const input_hold held(view, window);
    window.show();
    const int32_t result = pages.save_pdf(store, file, job.progress(), reason);
    window.hide();
    return result;
}

}  // namespace tarnvik
