#include "dw_pdf_marked_run.h"

#include <QPainter>
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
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

// Passes the content through, each mark pair turned into a span.
class actual_text_filter final : public QPDFObjectHandle::TokenFilter {
public:
    explicit actual_text_filter(const std::vector<QString>& texts) : texts_(texts) {}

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
            const QString text = next_ < texts_.size() ? texts_[next_++] : QString();
            write("/Span <</ActualText " +
                  QPDFObjectHandle::newUnicodeString(text.toStdString()).unparse() + ">> BDC");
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

    const std::vector<QString>& texts_;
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

void dw_pdf_give_actual_texts(QPDFPageObjectHelper& page, const std::vector<QString>& texts) {
    if (texts.empty())
        return;
    actual_text_filter filter(texts);
    Pl_Buffer content("page content");
    Pl_Flate deflated("page content compressed", &content, Pl_Flate::a_deflate);
    page.filterContents(&filter, &deflated);
    if (filter.failed())
        throw std::bad_alloc();
    QPDF& pdf = *page.getObjectHandle().getOwningQPDF();
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&pdf);
    stream.replaceStreamData(content.getBufferSharedPointer(),
                             QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
    page.getObjectHandle().replaceKey("/Contents", stream);
}

}  // namespace tarnvik
