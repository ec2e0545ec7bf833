#include "dw_pdf_writer.h"

#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <system_error>

#include "base/whole_write.h"
#include "dw_page_record.h"

namespace tarnvik {

namespace {

// How many recorded pages may wait to be written: enough that neither side
// waits for the other on an ordinary page, few enough to hold little memory.
constexpr size_t pages_ahead = 3;

}  // namespace

dw_pdf_writer::dw_pdf_writer(QIODevice& device, const QPageLayout& paper, const QString& title,
                             dw_page_record::shaped_on_pdf shaped)
    : page_size_(paper.paintRectPixels(resolution).size()) {
    try {
        thread_ = std::thread(
            [this, &device, paper, title, shaped] { write(device, paper, title, shaped); });
    } catch (const std::system_error& error) {
        // No thread to be had (the system's limit of them): the writer has
        // failed before its first page, which the job hears from add().
        failed_ = ended_ = true;
        failure_ = QString::fromLocal8Bit(error.code().message().c_str());
    }
}

dw_pdf_writer::~dw_pdf_writer() {
    if (thread_.joinable())
        cancel();
}

bool dw_pdf_writer::add(std::shared_ptr<const dw_page_record> page) {
    std::vector<std::shared_ptr<const dw_page_record>> played;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return pages_.size() < pages_ahead || failed_ || ended_; });
    if (failed_ || ended_)
        return false;
    pages_.push_back(std::move(page));
    played.swap(played_);
    lock.unlock();
    changed_.notify_all();
    return true;  // the played pages are freed here, outside the lock
}

bool dw_pdf_writer::finish() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
    return !failed_ && !cancelled_;
}

void dw_pdf_writer::cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
        pages_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

// The writing thread. The writer and its painter live and die here; the
// pages arrive through the queue.
void dw_pdf_writer::write(QIODevice& device, const QPageLayout& paper, const QString& title,
                          dw_page_record::shaped_on_pdf shaped) {
    bool ok = true;
    {
        QPdfWriter writer(&device);
        writer.setResolution(resolution);
        writer.setPageLayout(paper);
        if (!title.isEmpty())
            writer.setTitle(title);
        QPainter painter;
        ok = painter.begin(&writer);
        for (bool first = true; ok; first = false) {
            std::shared_ptr<const dw_page_record> page;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return cancelled_ || ending_ || !pages_.empty(); });
                if (cancelled_ || pages_.empty())
                    break;
                page = std::move(pages_.front());
                pages_.pop_front();
            }
            changed_.notify_all();  // room for another page
            ok = first || writer.newPage();
            if (ok) {
                painter.save();
                page->play(painter, shaped);
                painter.restore();
                // The PDF engine tells a cut write only of a QFile: a device
                // that remembers one is asked after each page (the one
                // before it is written by now), so that a full disk stops
                // the job at the next page, not after the last.
                ok = !was_cut(device);
            }
            const std::lock_guard lock(mutex_);
            played_.push_back(std::move(page));
        }
        if (painter.isActive() && !painter.end())
            ok = false;
    }
    {
        const std::lock_guard lock(mutex_);
        failed_ = failed_ || !ok;
        ended_ = true;
    }
    changed_.notify_all();
}

}  // namespace tarnvik
