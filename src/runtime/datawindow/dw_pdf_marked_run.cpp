#include "dw_pdf_marked_run.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

namespace tarnvik {

namespace {

// The mark's rectangle in device pixels, its width telling which mark it is;
// the writer writes it as "-9173 -8461 3 1 re" and "f" (see the tokens below).
constexpr int mark_x = -9173;
constexpr int mark_y = -8461;
constexpr int begin_width = 3;
constexpr int end_width = 5;

// The tokens of a mark, spaces between them aside; the third, its width,
// either mark's.
const std::array<std::string, 6>& mark_tokens() {
    static const std::array<std::string, 6> tokens = {
        std::to_string(mark_x), std::to_string(mark_y), std::string(), "1", "re", "f"};
    return tokens;
}
const std::string& begin_token() {
    static const std::string token = std::to_string(begin_width);
    return token;
}
const std::string& end_token() {
    static const std::string token = std::to_string(end_width);
    return token;
}

// The operators that begin a span of each text in turn.
std::vector<std::string> span_beginnings(const std::vector<QString>& texts) {
    std::vector<std::string> spans;
    spans.reserve(texts.size());
    for (const QString& text : texts)
        spans.push_back("/Span <</ActualText " +
                        QPDFObjectHandle::newUnicodeString(text.toStdString()).unparse() +
                        ">> BDC");
    return spans;
}

// Passes the content through, each mark pair turned into a span. It touches
// no document, so that the content of several pages may pass through
// filters of their own at once, one to a thread.
class actual_text_filter final : public QPDFObjectHandle::TokenFilter {
public:
    explicit actual_text_filter(const std::vector<std::string>& spans) : spans_(spans) {}

    // qpdf calls the filter from frames that may let no exception through:
    // a failure (no memory) is kept, and what follows dropped.
    void handleToken(QPDFTokenizer::Token const& token) override {
        if (failed_)
            return;
        try {
            take(token);
        } catch (const std::exception&) {
            failed_ = true;
        }
    }

    void handleEOF() override {
        if (failed_)
            return;
        try {
            release();
            // A span still open ends with the content.
            for (; open_ > 0; --open_)
                write("\nEMC\n");
        } catch (const std::exception&) {
            failed_ = true;
        }
    }

    bool failed() const { return failed_; }

private:
    void take(QPDFTokenizer::Token const& token) {
        const auto type = token.getType();
        if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) {
            if (held_.empty())
                writeToken(token);
            else
                held_.push_back(token);
            return;
        }
        const std::string& value = token.getValue();
        if (!fits(matched_, value)) {
            release();
            // The token may begin a mark of its own.
            if (!fits(0, value)) {
                writeToken(token);
                return;
            }
        }
        if (matched_ == 2)
            begins_ = value == begin_token();
        held_.push_back(token);
        if (++matched_ < mark_tokens().size())
            return;
        held_.clear();
        matched_ = 0;
        if (begins_) {
            write(next_ < spans_.size() ? spans_[next_++] : empty_span());
            ++open_;
        } else if (open_ > 0) {
            write("EMC");
            --open_;
        }
    }

    // Whether `value` is the mark's token at `at`.
    static bool fits(size_t at, const std::string& value) {
        return at == 2 ? value == begin_token() || value == end_token()
                       : value == mark_tokens()[at];
    }

    // Writes the tokens held as the beginning of a mark that was none.
    void release() {
        for (const auto& held : held_)
            writeToken(held);
        held_.clear();
        matched_ = 0;
    }

    // A mark with no text left gives a span of none.
    static const std::string& empty_span() {
        static const std::string span = span_beginnings({QString()}).front();
        return span;
    }

    const std::vector<std::string>& spans_;
    std::vector<QPDFTokenizer::Token> held_;
    size_t matched_ = 0;
    bool begins_ = false;
    size_t next_ = 0;
    int open_ = 0;
    bool failed_ = false;
};

}  // namespace

void dw_pdf_mark_run(QPainter& painter, dw_pdf_marked_run mark) {
    painter.save();
    painter.resetTransform();
    painter.setPen(Qt::NoPen);
    // A brush of no ink at all draws nothing: the writer would leave it out.
    painter.setBrush(QColor(0, 0, 0, 1));
    painter.drawRect(
        QRect(mark_x, mark_y, mark == dw_pdf_marked_run::begin ? begin_width : end_width, 1));
    painter.restore();
}

namespace {

// A page's content, decoded, as it is with its marks turned into spans, and
// compressed again. Throws what qpdf throws, and std::bad_alloc when the
// content could not be held.
std::shared_ptr<Buffer> filtered_content(const Buffer& plain,
                                         const std::vector<std::string>& spans) {
    actual_text_filter filter(spans);
    Pl_Buffer content("page content");
    Pl_Flate deflated("page content compressed", &content, Pl_Flate::a_deflate);
    Pl_QPDFTokenizer tokens("page content", &filter, &deflated);
    tokens.write(plain.getBuffer(), plain.getSize());
    tokens.finish();
    if (filter.failed())
        throw std::bad_alloc();
    return content.getBufferSharedPointer();
}

// The content of `page`, decoded, all its streams in turn.
std::shared_ptr<Buffer> content_of(QPDFPageObjectHelper& page) {
    Pl_Buffer plain("page content");
    page.pipeContents(&plain);
    return plain.getBufferSharedPointer();
}

void replace_content(QPDFPageObjectHelper& page, const std::shared_ptr<Buffer>& content) {
    QPDF& pdf = *page.getObjectHandle().getOwningQPDF();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(content, QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    page.getObjectHandle().replaceKey("/Contents", stream);
}

}  // namespace

void dw_pdf_give_actual_texts(std::vector<QPDFPageObjectHelper>& pages,
                              const std::vector<std::vector<QString>>& texts) {
    // Reading every token of every page is most of a join's work, and each
    // page's is its own: the document's pages go a batch at a time, read out
    // of the document here, filtered on as many threads as the machine has
    // cores, and put back here (a document is for one thread at a time). A
    // batch holds a few pages per thread, so that what is held stays small.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    const size_t batch = threads * 4;
    const size_t count = std::min(pages.size(), texts.size());
    for (size_t first = 0; first < count; first += batch) {
        const size_t end = std::min(count, first + batch);
        std::vector<std::shared_ptr<Buffer>> content(end - first);
        std::vector<std::vector<std::string>> spans(end - first);
        for (size_t p = first; p < end; ++p) {
            if (texts[p].empty())
                continue;  // a page with no shaped run stays as it is
            content[p - first] = content_of(pages[p]);
            spans[p - first] = span_beginnings(texts[p]);
        }
        std::atomic<size_t> next{0};
        std::mutex failure_lock;
        std::exception_ptr failure;
        const auto filter_pages = [&] {
            for (size_t i = next++; i < content.size(); i = next++) {
                if (!content[i])
                    continue;
                try {
                    content[i] = filtered_content(*content[i], spans[i]);
                } catch (...) {
                    const std::lock_guard lock(failure_lock);
                    if (!failure)
                        failure = std::current_exception();
                }
            }
        };
        // No more threads than pages to filter: a page without shaped runs
        // needs none.
        const size_t to_filter = size_t(std::count_if(
            content.begin(), content.end(), [](const auto& page) { return page != nullptr; }));
        std::vector<std::thread> helpers;
        try {
            while (helpers.size() + 1 < std::min(threads, to_filter))
                helpers.emplace_back(filter_pages);
        } catch (const std::system_error&) {
            // No more threads to be had: those there are do the work.
        }
        filter_pages();
        for (std::thread& helper : helpers)
            helper.join();
        if (failure)
            std::rethrow_exception(failure);
        for (size_t p = first; p < end; ++p)
            if (content[p - first])
                replace_content(pages[p], content[p - first]);
    }
}

}  // namespace tarnvik
