#pragma once

#include <QPageLayout>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dw_page_record.h"

class QIODevice;

namespace tarnvik {

// Writes a PDF document of recorded pages on a thread of its own, while the
// caller records the pages that follow. Writing a page (compressing above
// all) takes longer than painting it, so a caller may keep two busy, each
// with a document of its own, and join the documents (dw_pdf_merge).
//
// The caller owns the device and must not touch it until finish() or
// cancel() has returned.
class dw_pdf_writer {
public:
    // The resolution of the document, in dots per inch: a page record for it
    // must be made at this resolution.
    static constexpr int resolution = 1200;

    // Starts the document on `device`, open for writing, each page the size
    // and orientation of `paper`, titled `title` unless that is empty. Each
    // page's shaped runs are played as `shaped` says (dw_page_record::play).
    dw_pdf_writer(QIODevice& device, const QPageLayout& paper, const QString& title,
                  dw_page_record::shaped_on_pdf shaped);
    // Cancels whatever is still to be written.
    ~dw_pdf_writer();
    dw_pdf_writer(const dw_pdf_writer&) = delete;
    dw_pdf_writer& operator=(const dw_pdf_writer&) = delete;

    // A page's size in pixels at `resolution`, as a page record is made.
    QSize page_size() const { return page_size_; }
    // The system's words for why the writer could not start ("Resource
    // temporarily unavailable": no thread to be had); empty when it started.
    const QString& failure() const { return failure_; }

    // Hands over the next page, to be played at the page's top left corner.
    // Waits while a few pages are still to be written, so that recording
    // runs at most that far ahead. false once writing has failed.
    bool add(std::shared_ptr<const dw_page_record> page);
    // Writes every page handed over and ends the document. true when all of
    // it was written.
    bool finish();
    // Drops the pages still to be written and stops after the page being
    // written; the device then holds part of a document.
    void cancel();

private:
    void write(QIODevice& device, const QPageLayout& paper, const QString& title,
               dw_page_record::shaped_on_pdf shaped);

    QSize page_size_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<const dw_page_record>> pages_;
    // Pages played, given back to be freed on the thread that made them: a
    // thread that frees what another allocated contends for its allocator.
    std::vector<std::shared_ptr<const dw_page_record>> played_;
    bool ending_ = false;
    bool cancelled_ = false;
    bool failed_ = false;
    bool ended_ = false;
    QString failure_;
    std::thread thread_;
};

}  // namespace tarnvik
