#include "dw_pdf_merge.h"

#include <QByteArray>
#include <QIODevice>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace tarnvik {

namespace {

bool is_space(char c) {
    return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool is_delimiter(char c) {
    switch (c) {
        case '(':
        case ')':
        case '<':
        case '>':
        case '[':
        case ']':
        case '{':
        case '}':
        case '/':
        case '%':
            return true;
        default:
            return false;
    }
}

struct token {
    enum kind_t { integer, keyword, name, dict_open, dict_close, array_open, array_close, other };
    kind_t kind;
    size_t begin;
    size_t end;
    int64_t value = 0;  // an integer's
};

// The tokens of PDF syntax, one after the other, never beyond the bytes.
class lexer {
public:
    lexer(std::string_view bytes, size_t at) : bytes_(bytes), at_(std::min(at, bytes.size())) {}

    // The next token; none at the end of the bytes, or where they are not
    // PDF syntax (failed() then says so).
    std::optional<token> next() {
        const size_t n = bytes_.size();
        while (at_ < n && (is_space(bytes_[at_]) || bytes_[at_] == '%')) {
            if (bytes_[at_] == '%')
                while (at_ < n && bytes_[at_] != '\n' && bytes_[at_] != '\r')
                    ++at_;
            else
                ++at_;
        }
        if (at_ >= n)
            return std::nullopt;
        const size_t begin = at_;
        const auto made = [&](token::kind_t kind) { return token{kind, begin, at_}; };
        switch (bytes_[at_]) {
            case '(': {  // a string: balanced parentheses, backslash escapes
                int depth = 0;
                while (at_ < n) {
                    const char c = bytes_[at_++];
                    if (c == '\\')
                        ++at_;
                    else if (c == '(')
                        ++depth;
                    else if (c == ')' && --depth == 0)
                        return made(token::other);
                }
                break;
            }
            case '<':
                if (at_ + 1 < n && bytes_[at_ + 1] == '<') {
                    at_ += 2;
                    return made(token::dict_open);
                }
                while (at_ < n && bytes_[at_] != '>')  // a hexadecimal string
                    ++at_;
                if (at_ < n) {
                    ++at_;
                    return made(token::other);
                }
                break;
            case '>':
                if (at_ + 1 < n && bytes_[at_ + 1] == '>') {
                    at_ += 2;
                    return made(token::dict_close);
                }
                break;
            case '[':
                ++at_;
                return made(token::array_open);
            case ']':
                ++at_;
                return made(token::array_close);
            case '{':
            case '}':
                ++at_;
                return made(token::other);
            case ')':
                break;
            case '/':
                ++at_;
                while (at_ < n && !is_space(bytes_[at_]) && !is_delimiter(bytes_[at_]))
                    ++at_;
                return made(token::name);
            default: {
                while (at_ < n && !is_space(bytes_[at_]) && !is_delimiter(bytes_[at_]))
                    ++at_;
                token t = made(token::keyword);
                const std::string_view text = bytes_.substr(begin, at_ - begin);
                if (!text.empty() && text.size() <= 18 &&
                    text.find_first_not_of("0123456789") == std::string_view::npos) {
                    t.kind = token::integer;
                    for (const char c : text)
                        t.value = t.value * 10 + (c - '0');
                }
                return t;
            }
        }
        failed_ = true;
        at_ = n;
        return std::nullopt;
    }

    bool failed() const { return failed_; }

private:
    std::string_view bytes_;
    size_t at_;
    bool failed_ = false;
};

// A reference "n g R" in an object, where it stands.
struct reference {
    size_t begin;
    size_t end;
    int64_t number;
};

// One object: its tokens up to its stream, if any, the references among
// them, and where its body (after "obj") begins and the object ends.
struct object {
    std::vector<token> tokens;
    std::vector<reference> references;
    size_t body_begin = 0;
    size_t end = 0;  // just past "endobj"
};

// Reads tokens until the one that ends them: "endobj" or "stream" after an
// object's value, the close of the trailer's dictionary. The value's tokens
// go to `into`, with the references among them.
std::optional<token> read_value(lexer& in, std::string_view bytes, object& into, bool trailer) {
    int depth = 0;
    while (const std::optional<token> t = in.next()) {
        const std::string_view text = bytes.substr(t->begin, t->end - t->begin);
        if (depth == 0 && t->kind == token::keyword &&
            (text == "endobj" || text == "stream" || (trailer && text == "startxref")))
            return t;
        if (t->kind == token::dict_open || t->kind == token::array_open)
            ++depth;
        if ((t->kind == token::dict_close || t->kind == token::array_close) && --depth < 0)
            return std::nullopt;
        const size_t n = into.tokens.size();
        if (t->kind == token::keyword && text == "R" && n >= 2 &&
            into.tokens[n - 1].kind == token::integer && into.tokens[n - 2].kind == token::integer)
            into.references.push_back({into.tokens[n - 2].begin, t->end, into.tokens[n - 2].value});
        into.tokens.push_back(*t);
    }
    return std::nullopt;
}

// The index past the value that begins at `at`: a reference, a dictionary
// or array with all it holds, or one token.
size_t skip_value(const std::vector<token>& t, std::string_view bytes, size_t at) {
    if (at >= t.size())
        return t.size();
    if (t[at].kind == token::dict_open || t[at].kind == token::array_open) {
        int depth = 0;
        for (size_t i = at; i < t.size(); ++i) {
            if (t[i].kind == token::dict_open || t[i].kind == token::array_open)
                ++depth;
            else if ((t[i].kind == token::dict_close || t[i].kind == token::array_close) &&
                     --depth == 0)
                return i + 1;
        }
        return t.size();
    }
    if (at + 2 < t.size() && t[at].kind == token::integer && t[at + 1].kind == token::integer &&
        bytes.substr(t[at + 2].begin, t[at + 2].end - t[at + 2].begin) == "R")
        return at + 3;
    return at + 1;
}

// The index of the value of `key` in the dictionary the tokens hold.
std::optional<size_t> value_of(const std::vector<token>& t, std::string_view bytes,
                               std::string_view key) {
    if (t.empty() || t[0].kind != token::dict_open)
        return std::nullopt;
    for (size_t i = 1; i < t.size() && t[i].kind == token::name;) {
        if (bytes.substr(t[i].begin, t[i].end - t[i].begin) == key)
            return i + 1 < t.size() ? std::optional(i + 1) : std::nullopt;
        i = skip_value(t, bytes, i + 1);
    }
    return std::nullopt;
}

std::optional<int64_t> reference_at(const std::vector<token>& t, std::string_view bytes,
                                    std::optional<size_t> at) {
    if (!at || skip_value(t, bytes, *at) != *at + 3)
        return std::nullopt;
    return t[*at].value;
}

// One document to join: its bytes, where each object stands, its catalog
// and document information.
class part {
public:
    explicit part(std::string_view bytes) : bytes_(bytes) {}

    // Reads the cross-reference table and the trailer.
    bool read() {
        const size_t tail = bytes_.size() > 1024 ? bytes_.size() - 1024 : 0;
        const size_t start = bytes_.rfind("startxref");
        if (start == std::string_view::npos || start < tail)
            return false;
        lexer in(bytes_, start + 9);
        const std::optional<token> at = in.next();
        if (!at || at->kind != token::integer || size_t(at->value) >= bytes_.size())
            return false;
        in = lexer(bytes_, size_t(at->value));
        if (!is(in.next(), "xref"))
            return false;
        std::optional<token> t = in.next();
        while (t && t->kind == token::integer) {
            const std::optional<token> count = in.next();
            // An entry takes twenty bytes: no more objects than would fit.
            const auto most = int64_t(bytes_.size() / 20 + 1);
            if (!count || count->kind != token::integer || count->value > most ||
                t->value > most - count->value)
                return false;
            const int64_t first = t->value;
            if (offsets_.size() < size_t(first + count->value))
                offsets_.resize(size_t(first + count->value), -1);
            for (int64_t i = 0; i < count->value; ++i) {
                const std::optional<token> offset = in.next();
                const std::optional<token> generation = in.next();
                const std::optional<token> kind = in.next();
                if (!offset || offset->kind != token::integer || !generation || !kind)
                    return false;
                if (is(kind, "n"))
                    offsets_[size_t(first + i)] = offset->value;
                else if (!is(kind, "f"))
                    return false;
            }
            t = in.next();
        }
        if (!is(t, "trailer"))
            return false;
        object trailer;
        if (!read_value(in, bytes_, trailer, true))
            return false;
        root_ = reference_at(trailer.tokens, bytes_, value_of(trailer.tokens, bytes_, "/Root"))
                    .value_or(0);
        info_ = reference_at(trailer.tokens, bytes_, value_of(trailer.tokens, bytes_, "/Info"))
                    .value_or(0);
        return root_ > 0 && find_pages();
    }

    // Object `number` as it stands, its stream checked against the bytes.
    std::optional<object> object_at(int64_t number) const {
        if (number <= 0 || size_t(number) >= offsets_.size() || offsets_[size_t(number)] < 0)
            return std::nullopt;
        lexer in(bytes_, size_t(offsets_[size_t(number)]));
        const std::optional<token> n = in.next();
        const std::optional<token> generation = in.next();
        const std::optional<token> keyword = in.next();
        if (!n || n->kind != token::integer || n->value != number || !generation ||
            generation->kind != token::integer || !is(keyword, "obj"))
            return std::nullopt;
        object o;
        o.body_begin = keyword->end;
        const std::optional<token> end = read_value(in, bytes_, o, false);
        if (!end)
            return std::nullopt;
        if (text(*end) == "endobj") {
            o.end = end->end;
            return o;
        }
        // The stream's data, of the length its dictionary gives, follows the
        // end of the line.
        size_t data = end->end;
        if (data < bytes_.size() && bytes_[data] == '\r')
            ++data;
        if (data < bytes_.size() && bytes_[data] == '\n')
            ++data;
        const std::optional<size_t> length_at = value_of(o.tokens, bytes_, "/Length");
        std::optional<int64_t> length;
        if (length_at && o.tokens[*length_at].kind == token::integer &&
            skip_value(o.tokens, bytes_, *length_at) == *length_at + 1)
            length = o.tokens[*length_at].value;
        else if (const auto ref = reference_at(o.tokens, bytes_, length_at); ref && *ref != number)
            length = integer_object(*ref);
        if (!length || *length > int64_t(bytes_.size() - data))
            return std::nullopt;
        lexer after(bytes_, data + size_t(*length));
        if (!is(after.next(), "endstream"))
            return std::nullopt;
        const std::optional<token> close = after.next();
        if (!is(close, "endobj"))
            return std::nullopt;
        o.end = close->end;
        return o;
    }

    std::string_view bytes() const { return bytes_; }
    size_t size() const { return offsets_.size(); }
    bool exists(int64_t number) const {
        return number > 0 && size_t(number) < offsets_.size() && offsets_[size_t(number)] >= 0;
    }
    int64_t root() const { return root_; }
    int64_t info() const { return info_; }
    // The pages in their order, and the page tree's nodes above them.
    const std::vector<int64_t>& pages() const { return pages_; }
    bool is_tree_node(int64_t number) const { return nodes_.count(number) != 0; }

private:
    std::string_view text(const token& t) const { return bytes_.substr(t.begin, t.end - t.begin); }
    bool is(const std::optional<token>& t, std::string_view keyword) const {
        return t && t->kind == token::keyword && text(*t) == keyword;
    }

    // An object that is one number, as a stream's length may be.
    std::optional<int64_t> integer_object(int64_t number) const {
        if (!exists(number))
            return std::nullopt;
        lexer in(bytes_, size_t(offsets_[size_t(number)]));
        const std::optional<token> n = in.next();
        in.next();
        if (!n || n->kind != token::integer || n->value != number || !is(in.next(), "obj"))
            return std::nullopt;
        const std::optional<token> value = in.next();
        if (!value || value->kind != token::integer || !is(in.next(), "endobj"))
            return std::nullopt;
        return value->value;
    }

    // Walks the page tree from the catalog: the pages in order, the nodes
    // above them. A node met twice ends the walk as damaged.
    bool find_pages() {
        const std::optional<object> catalog = object_at(root_);
        if (!catalog)
            return false;
        const auto top =
            reference_at(catalog->tokens, bytes_, value_of(catalog->tokens, bytes_, "/Pages"));
        if (!top)
            return false;
        std::vector<std::pair<int64_t, int>> stack{{*top, 0}};
        std::unordered_set<int64_t> seen;
        while (!stack.empty()) {
            const auto [number, depth] = stack.back();
            stack.pop_back();
            if (depth > 64 || !seen.insert(number).second)
                return false;
            const std::optional<object> node = object_at(number);
            if (!node)
                return false;
            const std::optional<size_t> type = value_of(node->tokens, bytes_, "/Type");
            if (!type)
                return false;
            const std::string_view kind = text(node->tokens[*type]);
            if (kind == "/Page") {
                pages_.push_back(number);
                continue;
            }
            if (kind != "/Pages")
                return false;
            nodes_.insert(number);
            const std::optional<size_t> kids = value_of(node->tokens, bytes_, "/Kids");
            if (!kids || node->tokens[*kids].kind != token::array_open)
                return false;
            const size_t end = skip_value(node->tokens, bytes_, *kids) - 1;
            std::vector<int64_t> children;
            for (size_t i = *kids + 1; i < end; i += 3) {
                const auto child = reference_at(node->tokens, bytes_, i);
                if (!child)
                    return false;
                children.push_back(*child);
            }
            // The first child on top, so that pages come out in order.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                stack.emplace_back(*c, depth + 1);
        }
        return true;
    }

    std::string_view bytes_;
    std::vector<int64_t> offsets_;  // by object number; -1 for none
    int64_t root_ = 0;
    int64_t info_ = 0;
    std::vector<int64_t> pages_;
    std::unordered_set<int64_t> nodes_;
};

// Writes to a device in large pieces, counting what was written; stays
// failed after a failed write.
class sink {
public:
    explicit sink(QIODevice& out) : out_(out) { buffer_.reserve(piece); }
    ~sink() { flush(); }
    sink(const sink&) = delete;
    sink& operator=(const sink&) = delete;

    void write(std::string_view bytes) {
        written_ += int64_t(bytes.size());
        if (buffer_.size() + qsizetype(bytes.size()) > piece)
            flush();
        if (qsizetype(bytes.size()) >= piece)
            put(bytes.data(), qsizetype(bytes.size()));
        else
            buffer_.append(bytes.data(), qsizetype(bytes.size()));
    }
    void write(const QByteArray& bytes) {
        write(std::string_view(bytes.data(), size_t(bytes.size())));
    }
    // Hands what is held to the device; whether everything written so far
    // reached it.
    bool flush() {
        put(buffer_.constData(), buffer_.size());
        buffer_.clear();
        return ok_;
    }
    int64_t written() const { return written_; }

private:
    static constexpr qsizetype piece = 1 << 20;

    void put(const char* data, qsizetype size) {
        if (ok_ && size > 0)
            ok_ = out_.write(data, size) == size;
    }

    QIODevice& out_;
    QByteArray buffer_;
    int64_t written_ = 0;
    bool ok_ = true;
};

QByteArray number(int64_t n) {
    return QByteArray::number(qlonglong(n));
}

}  // namespace

bool dw_pdf_merge(const std::vector<QByteArrayView>& parts, const std::vector<int>& order,
                  QIODevice& out) {
    if (parts.empty())
        return false;
    std::vector<part> docs;
    for (const QByteArrayView bytes : parts) {
        docs.emplace_back(std::string_view(bytes.data(), size_t(bytes.size())));
        if (!docs.back().read())
            return false;
    }
    std::vector<size_t> taken(docs.size(), 0);
    for (const int d : order) {
        if (d < 0 || size_t(d) >= docs.size() ||
            ++taken[size_t(d)] > docs[size_t(d)].pages().size())
            return false;
    }
    for (size_t d = 0; d < docs.size(); ++d)
        if (taken[d] != docs[d].pages().size())
            return false;

    // New numbers: 1 is the one page tree node, whose place every document's
    // nodes take; then each document's objects in turn. Only the first
    // document keeps its catalog and document information.
    constexpr int64_t tree = 1;
    int64_t next = 2;
    std::vector<std::vector<int64_t>> renumbered(docs.size());
    for (size_t d = 0; d < docs.size(); ++d) {
        const part& doc = docs[d];
        renumbered[d].assign(doc.size(), 0);
        for (int64_t n = 1; n < int64_t(doc.size()); ++n) {
            if (!doc.exists(n) || (d > 0 && (n == doc.root() || n == doc.info())))
                continue;
            renumbered[d][size_t(n)] = doc.is_tree_node(n) ? tree : next++;
        }
    }

    sink to(out);
    std::vector<int64_t> offsets(size_t(next), 0);
    const std::string_view first = docs[0].bytes().substr(0, docs[0].bytes().find_first_of("\r\n"));
    if (first.substr(0, 5) != "%PDF-" || first.size() > 16)
        return false;
    to.write(first);
    to.write(std::string_view("\n%\xE2\xE3\xCF\xD3\n"));

    offsets[tree] = to.written();
    QByteArray kids;
    std::vector<size_t> cursor(docs.size(), 0);
    for (const int d : order) {
        kids += number(renumbered[size_t(d)][size_t(docs[size_t(d)].pages()[cursor[size_t(d)]++])]);
        kids += " 0 R\n";
    }
    to.write("1 0 obj\n<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " +
             number(int64_t(order.size())) + "\n>>\nendobj\n");

    for (size_t d = 0; d < docs.size(); ++d) {
        const part& doc = docs[d];
        for (int64_t n = 1; n < int64_t(doc.size()); ++n) {
            const int64_t to_number = renumbered[d][size_t(n)];
            if (to_number <= tree)
                continue;
            const std::optional<object> o = doc.object_at(n);
            if (!o)
                return false;
            offsets[size_t(to_number)] = to.written();
            to.write(number(to_number) + " 0 obj");
            size_t at = o->body_begin;
            for (const reference& r : o->references) {
                if (r.number <= 0 || size_t(r.number) >= doc.size() ||
                    renumbered[d][size_t(r.number)] == 0)
                    return false;  // a reference to nothing this document holds
                to.write(doc.bytes().substr(at, r.begin - at));
                to.write(number(renumbered[d][size_t(r.number)]) + " 0 R");
                at = r.end;
            }
            to.write(doc.bytes().substr(at, o->end - at));
            to.write(std::string_view("\n"));
        }
    }

    const int64_t xref = to.written();
    QByteArray table = "xref\n0 " + number(next) + "\n0000000000 65535 f \n";
    for (int64_t n = 1; n < next; ++n)
        table += QByteArray::number(qlonglong(offsets[size_t(n)])).rightJustified(10, '0') +
                 " 00000 n \n";
    to.write(table);
    QByteArray trailer = "trailer\n<<\n/Size " + number(next) + "\n/Root " +
                         number(renumbered[0][size_t(docs[0].root())]) + " 0 R\n";
    if (docs[0].exists(docs[0].info()))
        trailer += "/Info " + number(renumbered[0][size_t(docs[0].info())]) + " 0 R\n";
    trailer += ">>\nstartxref\n" + number(xref) + "\n%%EOF\n";
    to.write(trailer);
    return to.flush();
}

}  // namespace tarnvik
