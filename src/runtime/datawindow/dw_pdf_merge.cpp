#include "dw_pdf_merge.h"

#include "base/whole_write.h"
#include "dw_pdf_marked_run.h"

#include <QFileDevice>
#include <QIODevice>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace tarnvik {

namespace {

// Hands what the writer writes to a device a megabyte at a time. qpdf calls
// a pipeline from frames that let no exception through (finish() from a
// destructor among them), so a device that takes no more is kept as a
// failure, not thrown: what follows is dropped, and the join asks failed()
// once the writer is done. A file is written whole or fails with the
// system's error set, which the caller then tells the user.
class device_pipeline final : public Pipeline {
public:
    explicit device_pipeline(QIODevice& out) : Pipeline("joined document", nullptr), out_(out) {}

    void write(unsigned char const* data, size_t len) override {
        if (failed_)
            return;
        try {
            buffer_.append(reinterpret_cast<const char*>(data), len);
        } catch (const std::bad_alloc&) {
            fail();
            return;
        }
        if (buffer_.size() >= piece)
            flush();
    }
    void finish() override { flush(); }

    bool failed() const { return failed_; }

private:
    static constexpr size_t piece = 1 << 20;

    void flush() {
        if (failed_ || buffer_.empty())
            return;
        const QByteArrayView bytes(buffer_.data(), qsizetype(buffer_.size()));
        auto* file = qobject_cast<QFileDevice*>(&out_);
        bool taken = false;
        try {
            taken = file != nullptr ? write_whole(*file, bytes)
                                    : out_.write(bytes.data(), bytes.size()) == bytes.size();
        } catch (const std::bad_alloc&) {
            // a device in memory that cannot grow
        }
        if (!taken)
            return fail();
        buffer_.clear();
    }

    void fail() {
        failed_ = true;
        std::string().swap(buffer_);
    }

    QIODevice& out_;
    std::string buffer_;
    bool failed_ = false;
};

// A document read from its bytes as it stands: no repair, no warning shown.
std::unique_ptr<QPDF> opened(QByteArrayView bytes, size_t index) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->setAttemptRecovery(false);
    const std::string name = "part " + std::to_string(index + 1);
    pdf->processMemoryFile(name.c_str(), bytes.data(), size_t(bytes.size()));
    return pdf;
}

bool any_warnings(const std::vector<std::unique_ptr<QPDF>>& docs) {
    for (const auto& doc : docs)
        if (doc->anyWarnings())
            return true;
    return false;
}

}  // namespace

bool dw_pdf_merge(const std::vector<QByteArrayView>& parts, const std::vector<int>& order,
                  QIODevice& out, const std::vector<std::vector<QString>>& actual_texts) {
    if (parts.empty())
        return false;
    try {
        std::vector<std::unique_ptr<QPDF>> docs;
        std::vector<std::vector<QPDFPageObjectHelper>> pages;
        for (const QByteArrayView bytes : parts) {
            if (bytes.isEmpty())
                return false;
            docs.push_back(opened(bytes, docs.size()));
            QPDFPageDocumentHelper helper(*docs.back());
            helper.pushInheritedAttributesToPage();
            pages.push_back(helper.getAllPages());
        }
        if (any_warnings(docs))
            return false;
        std::vector<size_t> taken(docs.size(), 0);
        for (const int d : order) {
            if (d < 0 || size_t(d) >= docs.size() || ++taken[size_t(d)] > pages[size_t(d)].size())
                return false;
        }
        for (size_t d = 0; d < docs.size(); ++d)
            if (taken[d] != pages[d].size())
                return false;

        // The first document's page tree is emptied, last page first (which
        // costs nothing to take out), and every page is added again in the
        // order asked: the first document's as they are, the others' copied.
        QPDF& joined = *docs[0];
        QPDFPageDocumentHelper into(joined);
        for (auto page = pages[0].rbegin(); page != pages[0].rend(); ++page)
            into.removePage(*page);
        std::vector<size_t> cursor(docs.size(), 0);
        for (const int d : order)
            into.addPage(pages[size_t(d)][cursor[size_t(d)]++], false);
        if (!actual_texts.empty()) {
            if (actual_texts.size() != order.size())
                return false;
            std::vector<QPDFPageObjectHelper> joined_pages = into.getAllPages();
            dw_pdf_give_actual_texts(joined_pages, actual_texts);
        }

        // Streams go over as they are, neither decoded nor compressed again.
        device_pipeline pipe(out);
        QPDFWriter writer(joined);
        writer.setOutputPipeline(&pipe);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        pipe.finish();
        return !pipe.failed() && !any_warnings(docs);
    } catch (const std::exception&) {
        return false;  // qpdf's errors
    }
}

}  // namespace tarnvik
