#include "dw_pdf_progress.h"

#include "dw_page_job.h"
#include "dw_report_provider.h"
#include "runtime/close_hold.h"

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
    window.setWindowModality(Qt::WindowModal);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumDuration(0);
    dw_page_job job([&window](int done, int count, bool again) {
        window.setMaximum(count);
        window.setValue(done);
        window.setLabelText(dw_page_job::count_text(done, count, again));
    });
    QObject::connect(&window, &QProgressDialog::canceled, &window, [&job] { job.cancel(); });
    window.show();
    const int32_t result = pages.save_pdf(store, file, job.progress(), reason);
    window.hide();
    return result;
}

}  // namespace tarnvik
