#pragma once

#include <QString>
#include <cstdint>

class QWidget;

namespace tarnvik {

class dw_report_provider;
class dw_store;

// A list's Save As as PDF as the user sees it, whichever control shows the
// list (a list, the print preview's report): `pages` writes `store` to `file`
// while a progress over `view`'s window, which holds the user's input from the
// windows under it, tells "Page n of N" with Cancel, which stops the job
// within one page and leaves no file. The job reads the list between turns of
// the event loop: until it ends, `view` and the windows that hold it stay open,
// and a close asked of them meanwhile (their close box, Alt+F4, File > Exit)
// closes them after it, the file written whole or, cancelled, not at all.
// 1 written, 0 cancelled, -1 failed with the system's reason in `reason` where
// one is known; nothing is told to the user here.
int32_t dw_save_pdf_with_progress(QWidget& view, dw_report_provider& pages, dw_store& store,
                                  const QString& file, QString& reason);

}  // namespace tarnvik
