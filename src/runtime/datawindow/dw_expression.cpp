#include "dw_expression.h"

#include "dw_format.h"
#include "dw_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace tarnvik {

struct dw_expression::node {
    enum kind_t { literal, column, name, negate, not_, binary, and_, or_, like, call };
    kind_t kind = literal;
    dw_value value;  // literal
    int col = -1;    // column
    QString text;    // name, function name (lower case), operator
    std::vector<std::unique_ptr<node>> args;
};

namespace {

using node = dw_expression::node;

// ---- tokens ----

struct token {
    enum kind_t { end, number, string, ident, op, lparen, rparen, comma } kind = end;
    QString text;
    double number_value = 0;
    bool integral = false;
    qsizetype pos = 0;
};

class lexer {
public:
    explicit lexer(const QString& text) : s_(text) {}

    std::optional<token> next(QString& error) {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        token t;
        t.pos = pos_;
        if (pos_ >= s_.size())
            return t;
        const QChar c = s_[pos_];
        if (c.isDigit() || (c == u'.' && pos_ + 1 < s_.size() && s_[pos_ + 1].isDigit())) {
            const qsizetype start = pos_;
            while (pos_ < s_.size() && s_[pos_].isDigit())
                ++pos_;
            bool integral = true;
            if (pos_ < s_.size() && s_[pos_] == u'.') {
                integral = false;
                ++pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
            if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E') &&
                pos_ + 1 < s_.size() &&
                (s_[pos_ + 1].isDigit() || ((s_[pos_ + 1] == u'+' || s_[pos_ + 1] == u'-') &&
                                            pos_ + 2 < s_.size() && s_[pos_ + 2].isDigit()))) {
                integral = false;
                pos_ += 2;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
            t.kind = token::number;
            t.text = s_.mid(start, pos_ - start);
            t.number_value = t.text.toDouble();
            t.integral = integral && std::fabs(t.number_value) < 9e18;
            return t;
        }
        if (c == u'"' || c == u'\'') {
            ++pos_;
            QString v;
            while (pos_ < s_.size() && s_[pos_] != c) {
                if (s_[pos_] == u'~' && pos_ + 1 < s_.size()) {
                    const QChar e = s_[pos_ + 1];
                    pos_ += 2;
                    if (e == u't' || e == u'T')
                        v += u'\t';
                    else if (e == u'r' || e == u'R')
                        v += u'\r';
                    else if (e == u'n' || e == u'N')
                        v += u'\n';
                    else
                        v += e;
                    continue;
                }
                v += s_[pos_++];
            }
            if (pos_ >= s_.size()) {
                error = QStringLiteral("Unterminated string at position %1").arg(t.pos + 1);
                return std::nullopt;
            }
            ++pos_;
            t.kind = token::string;
            t.text = v;
            return t;
        }
        if (c.isLetter() || c == u'_' || c == u'#' || c == u'$') {
            const qsizetype start = pos_;
            ++pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_' ||
                                        s_[pos_] == u'$' || s_[pos_] == u'#'))
                ++pos_;
            t.kind = token::ident;
            t.text = s_.mid(start, pos_ - start);
            return t;
        }
        ++pos_;
        switch (c.unicode()) {
            case u'(':
                t.kind = token::lparen;
                return t;
            case u')':
                t.kind = token::rparen;
                return t;
            case u',':
                t.kind = token::comma;
                return t;
            case u'+':
            case u'-':
            case u'*':
            case u'/':
            case u'^':
            case u'=':
                t.kind = token::op;
                t.text = c;
                return t;
            case u'<':
                t.kind = token::op;
                if (pos_ < s_.size() && (s_[pos_] == u'>' || s_[pos_] == u'=')) {
                    t.text = s_.mid(pos_ - 1, 2);
                    ++pos_;
                } else
                    t.text = QStringLiteral("<");
                return t;
            case u'>':
                t.kind = token::op;
                if (pos_ < s_.size() && s_[pos_] == u'=') {
                    t.text = QStringLiteral(">=");
                    ++pos_;
                } else
                    t.text = QStringLiteral(">");
                return t;
            case u'!':
                if (pos_ < s_.size() && s_[pos_] == u'=') {
                    ++pos_;
                    t.kind = token::op;
                    t.text = QStringLiteral("<>");
                    return t;
                }
                break;
            default:
                break;
        }
        error = QStringLiteral("Unexpected character \"%1\" at position %2").arg(c).arg(t.pos + 1);
        return std::nullopt;
    }

private:
    const QString& s_;
    qsizetype pos_ = 0;
};

// ---- parser ----

class parser {
public:
    parser(const QString& text, const dw_expression::column_resolver& columns)
        : lex_(text), columns_(columns) {}

    std::unique_ptr<node> parse(QString& error) {
        if (!advance())
            return fail(error);
        auto root = parse_or();
        if (too_long_) {
            error_ = QStringLiteral("Expression is too long");
            return fail(error);
        }
        if (!root)
            return fail(error);
        if (tok_.kind != token::end) {
            error_ = QStringLiteral("Unexpected \"%1\" at position %2")
                         .arg(tok_text())
                         .arg(tok_.pos + 1);
            return fail(error);
        }
        return root;
    }

private:
    std::unique_ptr<node> fail(QString& error) {
        error = error_.isEmpty() ? QStringLiteral("Expression is not valid") : error_;
        return nullptr;
    }

    QString tok_text() const {
        switch (tok_.kind) {
            case token::end:
                return QStringLiteral("end of expression");
            case token::lparen:
                return QStringLiteral("(");
            case token::rparen:
                return QStringLiteral(")");
            case token::comma:
                return QStringLiteral(",");
            default:
                return tok_.text;
        }
    }

    bool advance() {
        if (too_long_)
            return false;
        auto t = lex_.next(error_);
        if (!t)
            return false;
        tok_ = *t;
        return true;
    }

    bool is_keyword(const char* kw) const {
        return tok_.kind == token::ident &&
               tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    std::unique_ptr<node> make(node::kind_t k, QString text = {}) {
        // A bound on the tree keeps evaluation and destruction off deep stacks.
        if (++nodes_ > max_nodes)
            too_long_ = true;
        auto n = std::make_unique<node>();
        n->kind = k;
        n->text = std::move(text);
        return n;
    }

    std::unique_ptr<node> parse_or() {
        auto left = parse_and();
        while (left && is_keyword("or")) {
            if (!advance())
                return nullptr;
            auto right = parse_and();
            if (!right)
                return nullptr;
            auto n = make(node::or_);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<node> parse_and() {
        auto left = parse_not();
        while (left && is_keyword("and")) {
            if (!advance())
                return nullptr;
            auto right = parse_not();
            if (!right)
                return nullptr;
            auto n = make(node::and_);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<node> parse_not() {
        int nots = 0;
        while (is_keyword("not")) {
            if (!advance())
                return nullptr;
            ++nots;
        }
        if (nots > max_nodes) {
            too_long_ = true;
            return nullptr;
        }
        auto inner = parse_comparison();
        for (; inner && nots > 0; --nots) {
            auto n = make(node::not_);
            n->args.push_back(std::move(inner));
            inner = std::move(n);
        }
        return inner;
    }

    std::unique_ptr<node> parse_comparison() {
        auto left = parse_additive();
        if (!left)
            return nullptr;
        const bool not_like = is_keyword("not");
        if (tok_.kind == token::op &&
            (tok_.text == u"=" || tok_.text == u"<>" || tok_.text == u"<" || tok_.text == u">" ||
             tok_.text == u"<=" || tok_.text == u">=")) {
            const QString op = tok_.text;
            if (!advance())
                return nullptr;
            auto right = parse_additive();
            if (!right)
                return nullptr;
            auto n = make(node::binary, op);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            return n;
        }
        if (is_keyword("like") || not_like) {
            if (not_like) {
                if (!advance())
                    return nullptr;
                if (!is_keyword("like")) {
                    error_ = QStringLiteral("Expected \"like\" after \"not\" at position %1")
                                 .arg(tok_.pos + 1);
                    return nullptr;
                }
            }
            if (!advance())
                return nullptr;
            auto right = parse_additive();
            if (!right)
                return nullptr;
            auto n = make(node::like);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            // "like 'a!_b' escape '!'": the character after the escape stands for itself.
            if (is_keyword("escape")) {
                if (!advance())
                    return nullptr;
                auto escape = parse_additive();
                if (!escape)
                    return nullptr;
                n->args.push_back(std::move(escape));
            }
            if (!not_like)
                return n;
            auto negated = make(node::not_);
            negated->args.push_back(std::move(n));
            return negated;
        }
        return left;
    }

    // One level of left-associative arithmetic: operands from `operand`,
    // joined by any of `ops`.
    std::unique_ptr<node> parse_arithmetic(std::unique_ptr<node> (parser::*operand)(),
                                           std::initializer_list<QStringView> ops) {
        const auto at_op = [&] {
            return tok_.kind == token::op &&
                   std::find(ops.begin(), ops.end(), QStringView(tok_.text)) != ops.end();
        };
        auto left = (this->*operand)();
        while (left && at_op()) {
            const QString op = tok_.text;
            if (!advance())
                return nullptr;
            auto right = (this->*operand)();
            if (!right)
                return nullptr;
            auto n = make(node::binary, op);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<node> parse_additive() {
        return parse_arithmetic(&parser::parse_term, {u"+", u"-"});
    }

    std::unique_ptr<node> parse_term() {
        return parse_arithmetic(&parser::parse_power, {u"*", u"/"});
    }

    std::unique_ptr<node> parse_power() { return parse_arithmetic(&parser::parse_unary, {u"^"}); }

    std::unique_ptr<node> parse_unary() {
        int minus = 0;
        while (tok_.kind == token::op && (tok_.text == u"-" || tok_.text == u"+")) {
            minus += tok_.text == u"-" ? 1 : 0;
            if (!advance())
                return nullptr;
        }
        if (minus > max_nodes) {
            too_long_ = true;
            return nullptr;
        }
        auto inner = parse_primary();
        for (; inner && minus > 0; --minus) {
            auto n = make(node::negate);
            n->args.push_back(std::move(inner));
            inner = std::move(n);
        }
        return inner;
    }

    std::unique_ptr<node> parse_primary() {
        if (++depth_ > 200) {
            error_ = QStringLiteral("Expression is nested too deeply");
            return nullptr;
        }
        struct depth_guard {
            int& d;
            ~depth_guard() { --d; }
        } guard{depth_};
        switch (tok_.kind) {
            case token::number: {
                auto n = make(node::literal);
                if (tok_.integral)
                    n->value = static_cast<int64_t>(tok_.number_value);
                else
                    n->value = tok_.number_value;
                return advance() ? std::move(n) : nullptr;
            }
            case token::string: {
                auto n = make(node::literal);
                n->value = tok_.text;
                return advance() ? std::move(n) : nullptr;
            }
            case token::lparen: {
                if (!advance())
                    return nullptr;
                auto inner = parse_or();
                if (!inner)
                    return nullptr;
                if (tok_.kind != token::rparen) {
                    error_ = QStringLiteral("Expected \")\" at position %1").arg(tok_.pos + 1);
                    return nullptr;
                }
                return advance() ? std::move(inner) : nullptr;
            }
            case token::ident: {
                const QString name = tok_.text;
                const qsizetype at = tok_.pos;
                if (!advance())
                    return nullptr;
                if (tok_.kind == token::lparen)
                    return parse_call(name.toLower(), at);
                if (name.compare(u"true", Qt::CaseInsensitive) == 0 ||
                    name.compare(u"false", Qt::CaseInsensitive) == 0) {
                    auto n = make(node::literal);
                    n->value = name.compare(u"true", Qt::CaseInsensitive) == 0;
                    return n;
                }
                const int col = columns_ ? columns_(name) : -1;
                if (col >= 0) {
                    auto n = make(node::column, name);
                    n->col = col;
                    return n;
                }
                if (name.startsWith(u'#')) {
                    error_ = QStringLiteral("No column \"%1\"").arg(name);
                    return nullptr;
                }
                return make(node::name, name);
            }
            default:
                error_ = QStringLiteral("Unexpected \"%1\" at position %2")
                             .arg(tok_text())
                             .arg(tok_.pos + 1);
                return nullptr;
        }
    }

    std::unique_ptr<node> parse_call(const QString& name, qsizetype at) {
        auto n = make(node::call, name);
        if (!advance())
            return nullptr;
        if (tok_.kind != token::rparen) {
            for (;;) {
                auto arg = parse_or();
                if (!arg)
                    return nullptr;
                n->args.push_back(std::move(arg));
                if (tok_.kind == token::comma) {
                    if (!advance())
                        return nullptr;
                    continue;
                }
                break;
            }
        }
        if (tok_.kind != token::rparen) {
            error_ = QStringLiteral("Expected \")\" after the arguments of %1 at position %2")
                         .arg(name)
                         .arg(tok_.pos + 1);
            return nullptr;
        }
        if (!check_arity(*n, at))
            return nullptr;
        return advance() ? std::move(n) : nullptr;
    }

    bool check_arity(const node& n, qsizetype at);

    lexer lex_;
    const dw_expression::column_resolver& columns_;
    token tok_;
    QString error_;
    int depth_ = 0;
    int nodes_ = 0;

public:
    static constexpr int max_nodes = 1000;
    bool too_long_ = false;
};

struct function_info {
    const char* name;
    int min_args;
    int max_args;
};

const function_info functions[] = {
    {"if", 3, 3},        {"mod", 2, 2},      {"abs", 1, 1},      {"int", 1, 1},
    {"round", 1, 2},     {"truncate", 1, 2}, {"getrow", 0, 0},   {"currentrow", 0, 0},
    {"rowcount", 0, 0},  {"isnull", 1, 1},   {"isnumber", 1, 1}, {"len", 1, 1},
    {"left", 2, 2},      {"right", 2, 2},    {"mid", 2, 3},      {"pos", 2, 3},
    {"upper", 1, 1},     {"lower", 1, 1},    {"trim", 1, 1},     {"lefttrim", 1, 1},
    {"righttrim", 1, 1}, {"fill", 2, 2},     {"space", 1, 1},    {"string", 1, 2},
    {"number", 1, 1},    {"long", 1, 1},     {"integer", 1, 1},  {"real", 1, 1},
    {"dec", 1, 1},       {"double", 1, 1},   {"date", 1, 3},     {"datetime", 1, 2},
    {"time", 1, 3},      {"year", 1, 1},     {"month", 1, 1},    {"day", 1, 1},
    {"hour", 1, 1},      {"minute", 1, 1},   {"second", 1, 1},   {"today", 0, 0},
    {"now", 0, 0},       {"match", 2, 2},    {"rgb", 3, 3},      {"page", 0, 0},
    {"pagecount", 0, 0}, {"describe", 1, 1}, {"max", 2, 2},      {"min", 2, 2},
    {"sign", 1, 1},      {"sqrt", 1, 1},     {"asc", 1, 1},      {"char", 1, 1},
    {"replace", 4, 4},   {"case", 1, 1},
};

const function_info* find_function(const QString& name) {
    for (const auto& f : functions)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

bool parser::check_arity(const node& n, qsizetype at) {
    const function_info* f = find_function(n.text);
    if (!f || n.text == u"case") {
        error_ = QStringLiteral("Unknown function \"%1\" at position %2").arg(n.text).arg(at + 1);
        return false;
    }
    const int count = int(n.args.size());
    if (count < f->min_args || count > f->max_args) {
        error_ = QStringLiteral("Wrong number of arguments for %1 at position %2")
                     .arg(n.text)
                     .arg(at + 1);
        return false;
    }
    return true;
}

// ---- evaluation ----

struct evaluator {
    int32_t row;
    dw_eval_context& ctx;
    QString error;

    dw_value fail(const QString& message) {
        if (error.isEmpty())
            error = message;
        return {};
    }

    static std::optional<double> as_number(const dw_value& v) {
        if (const auto* i = std::get_if<int64_t>(&v))
            return double(*i);
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        if (const auto* b = std::get_if<bool>(&v))
            return *b ? 1.0 : 0.0;
        return std::nullopt;
    }

    static bool truthy(const dw_value& v) {
        if (const auto* b = std::get_if<bool>(&v))
            return *b;
        if (const auto d = as_number(v))
            return *d != 0;
        return false;
    }

    std::optional<QString> as_text(const dw_value& v, const char* fn) {
        if (const auto* s = std::get_if<QString>(&v))
            return *s;
        if (dw_is_null(v))
            return std::nullopt;
        fail(QStringLiteral("%1 expects a string").arg(QLatin1String(fn)));
        return std::nullopt;
    }

    std::optional<double> need_number(const dw_value& v, const char* fn) {
        if (auto d = as_number(v))
            return d;
        if (!dw_is_null(v))
            fail(QStringLiteral("%1 expects a number").arg(QLatin1String(fn)));
        return std::nullopt;
    }

    static dw_value number_result(double d) {
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<int64_t>(d);
        return d;
    }

    dw_value eval(const node& n) {
        if (!error.isEmpty())
            return {};
        // Computed fields evaluate inside each other: the depth is bounded
        // across all of them.
        static thread_local int depth = 0;
        if (depth > 2000)
            return fail(QStringLiteral("Expression is nested too deeply"));
        ++depth;
        dw_value v = eval_node(n);
        --depth;
        return v;
    }

    dw_value eval_node(const node& n) {
        switch (n.kind) {
            case node::literal:
                return n.value;
            case node::column:
                return ctx.column_value(row, n.col);
            case node::name: {
                auto v = ctx.named_value(row, n.text);
                if (!v)
                    return fail(QStringLiteral("Unknown name \"%1\"").arg(n.text));
                return *v;
            }
            case node::negate: {
                const dw_value v = eval(*n.args[0]);
                if (dw_is_null(v))
                    return {};
                if (const auto* i = std::get_if<int64_t>(&v)) {
                    if (*i == std::numeric_limits<int64_t>::min())  // 2^63 is no int64_t
                        return -double(*i);
                    return -*i;
                }
                if (const auto* d = std::get_if<double>(&v))
                    return -*d;
                return fail(
                    QStringLiteral("Type mismatch: minus sign before a value that is no number"));
            }
            case node::not_: {
                const dw_value v = eval(*n.args[0]);
                if (dw_is_null(v))
                    return {};
                return !truthy(v);
            }
            case node::and_: {
                const dw_value a = eval(*n.args[0]);
                if (!dw_is_null(a) && !truthy(a))
                    return false;
                const dw_value b = eval(*n.args[1]);
                if (!dw_is_null(b) && !truthy(b))
                    return false;
                if (dw_is_null(a) || dw_is_null(b))
                    return {};
                return true;
            }
            case node::or_: {
                const dw_value a = eval(*n.args[0]);
                if (truthy(a))
                    return true;
                const dw_value b = eval(*n.args[1]);
                if (truthy(b))
                    return true;
                if (dw_is_null(a) || dw_is_null(b))
                    return {};
                return false;
            }
            case node::like: {
                const dw_value v = eval(*n.args[0]);
                const dw_value p = eval(*n.args[1]);
                if (dw_is_null(v) || dw_is_null(p))
                    return {};
                const auto* vs = std::get_if<QString>(&v);
                const auto* ps = std::get_if<QString>(&p);
                if (!vs || !ps)
                    return fail(QStringLiteral("Type mismatch: like compares strings"));
                QChar escape;
                if (n.args.size() > 2) {
                    const dw_value e = eval(*n.args[2]);
                    const auto* es = std::get_if<QString>(&e);
                    if (!es || es->size() != 1)
                        return fail(QStringLiteral("The escape of like must be one character"));
                    escape = es->front();
                }
                return dw_like(*vs, *ps, escape);
            }
            case node::binary:
                return binary(n);
            case node::call:
                return call(n);
        }
        return {};
    }

    dw_value binary(const node& n) {
        const dw_value a = eval(*n.args[0]);
        const dw_value b = eval(*n.args[1]);
        if (!error.isEmpty())
            return {};
        const QString& op = n.text;
        const QChar c = op[0];
        if (op.size() == 1 && (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^')) {
            if (dw_is_null(a) || dw_is_null(b))
                return {};
            if (c == u'+') {
                const auto* sa = std::get_if<QString>(&a);
                const auto* sb = std::get_if<QString>(&b);
                if (sa && sb)
                    return *sa + *sb;
                if (sa || sb)
                    return fail(QStringLiteral(
                        "Type mismatch: + of a string and a value that is no string"));
            }
            const auto x = as_number(a);
            const auto y = as_number(b);
            if (!x || !y || std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b))
                return fail(QStringLiteral("Type mismatch: \"%1\" needs numbers").arg(op));
            const auto* ia = std::get_if<int64_t>(&a);
            const auto* ib = std::get_if<int64_t>(&b);
            switch (c.unicode()) {
                // Whole numbers stay whole unless the result leaves their range.
                case u'+':
                    if (int64_t r = 0; ia && ib && !__builtin_add_overflow(*ia, *ib, &r))
                        return r;
                    return *x + *y;
                case u'-':
                    if (int64_t r = 0; ia && ib && !__builtin_sub_overflow(*ia, *ib, &r))
                        return r;
                    return *x - *y;
                case u'*':
                    if (ia && ib && std::fabs(*x * *y) < 9e15)
                        return *ia * *ib;
                    return *x * *y;
                case u'/':
                    if (*y == 0)
                        return fail(QStringLiteral("Division by zero"));
                    return number_result(*x / *y);
                default:
                    return number_result(std::pow(*x, *y));
            }
        }
        // Comparison.
        if (dw_is_null(a) || dw_is_null(b))
            return {};
        int cmp = 0;
        const auto x = as_number(a);
        const auto y = as_number(b);
        if (x && y) {
            cmp = *x < *y ? -1 : (*x > *y ? 1 : 0);
        } else if (a.index() == b.index()) {
            if (const auto* sa = std::get_if<QString>(&a))
                cmp = sa->compare(std::get<QString>(b), Qt::CaseSensitive);
            else
                cmp = dw_compare(a, b);
        } else if ((std::holds_alternative<QDate>(a) || std::holds_alternative<QDateTime>(a)) &&
                   (std::holds_alternative<QDate>(b) || std::holds_alternative<QDateTime>(b))) {
            const auto as_dt = [](const dw_value& v) {
                if (const auto* d = std::get_if<QDate>(&v))
                    return QDateTime(*d, QTime(0, 0));
                return std::get<QDateTime>(v);
            };
            const QDateTime p = as_dt(a), q = as_dt(b);
            cmp = p < q ? -1 : (q < p ? 1 : 0);
        } else {
            return fail(
                QStringLiteral("Type mismatch: \"%1\" compares values of different types").arg(op));
        }
        if (op == u"=")
            return cmp == 0;
        if (op == u"<>")
            return cmp != 0;
        if (op == u"<")
            return cmp < 0;
        if (op == u">")
            return cmp > 0;
        if (op == u"<=")
            return cmp <= 0;
        return cmp >= 0;
    }

    dw_value call(const node& n);
};

QString pb_trim_left(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString pb_trim_right(const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s[i - 1] == u' ')
        --i;
    return s.left(i);
}

// The run time's Long/Integer/Number of a text: the leading number, 0 when
// there is none ("inf" and "nan" are none).
double text_to_number(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

dw_value evaluator::call(const node& n) {
    const QString& f = n.text;
    std::vector<dw_value> a;
    if (f == u"if") {
        const dw_value cond = eval(*n.args[0]);
        return eval(truthy(cond) ? *n.args[1] : *n.args[2]);
    }
    a.reserve(n.args.size());
    for (const auto& arg : n.args)
        a.push_back(eval(*arg));
    if (!error.isEmpty())
        return {};
    const auto num = [&](size_t i) { return need_number(a[i], f.toLatin1().constData()); };
    const auto text = [&](size_t i) { return as_text(a[i], f.toLatin1().constData()); };
    // An argument the function takes as a long: none, so that the call gives
    // null, when it is null or has no whole part in the long range.
    const auto whole = [&](size_t i) -> std::optional<int32_t> {
        const auto d = num(i);
        return d ? dw_whole<int32_t>(*d) : std::nullopt;
    };

    if (f == u"getrow")
        return int64_t(row);
    if (f == u"currentrow")
        return int64_t(ctx.current_row());
    if (f == u"rowcount")
        return int64_t(ctx.row_count());
    if (f == u"isnull")
        return dw_is_null(a[0]);
    if (f == u"page" || f == u"pagecount") {
        if (auto v = ctx.call(f, a, row))
            return *v;
        return int64_t(1);
    }
    if (f == u"describe") {
        const auto s = text(0);
        if (!s)
            return {};
        return ctx.describe(*s);
    }
    if (f == u"mod") {
        const auto x = num(0), y = num(1);
        if (!x || !y)
            return {};
        if (*y == 0)
            return fail(QStringLiteral("Division by zero in mod"));
        return number_result(std::fmod(*x, *y));
    }
    if (f == u"abs" || f == u"int" || f == u"sign" || f == u"sqrt") {
        const auto x = num(0);
        if (!x)
            return {};
        if (f == u"abs")
            return number_result(std::fabs(*x));
        if (f == u"int")
            return number_result(std::floor(*x));
        if (f == u"sign")
            return int64_t(*x > 0 ? 1 : (*x < 0 ? -1 : 0));
        if (*x < 0)
            return fail(QStringLiteral("sqrt of a negative number"));
        return number_result(std::sqrt(*x));
    }
    if (f == u"max" || f == u"min") {
        const auto x = num(0), y = num(1);
        if (!x || !y)
            return {};
        return number_result(f == u"max" ? std::max(*x, *y) : std::min(*x, *y));
    }
    if (f == u"round" || f == u"truncate") {
        const auto x = num(0);
        const auto d = a.size() > 1 ? num(1) : std::optional<double>(0);
        if (!x || !d)
            return {};
        const double scale = std::pow(10.0, *d);
        const double v =
            f == u"round" ? std::round(*x * scale) / scale : std::trunc(*x * scale) / scale;
        return number_result(v);
    }
    if (f == u"isnumber") {
        if (dw_is_null(a[0]))
            return {};
        if (as_number(a[0]))
            return true;
        const auto* s = std::get_if<QString>(&a[0]);
        bool ok = false;
        if (s)
            s->trimmed().toDouble(&ok);
        return ok;
    }
    if (f == u"len") {
        const auto s = text(0);
        return s ? dw_value(int64_t(s->size())) : dw_value();
    }
    if (f == u"left" || f == u"right") {
        const auto s = text(0);
        const auto k = whole(1);
        if (!s || !k)
            return {};
        const qsizetype count = std::max<qsizetype>(0, *k);
        return f == u"left" ? s->left(count) : s->right(count);
    }
    if (f == u"mid") {
        const auto s = text(0);
        const auto start = whole(1);
        const auto len =  // no length: to the end
            a.size() > 2 ? whole(2) : std::optional<int32_t>(std::numeric_limits<int32_t>::max());
        if (!s || !start || !len)
            return {};
        if (*start < 1 || *len < 0)
            return QString();
        return s->mid(qsizetype(*start) - 1, *len);
    }
    if (f == u"pos") {
        const auto s = text(0);
        const auto sub = text(1);
        const auto start = a.size() > 2 ? whole(2) : std::optional<int32_t>(1);
        if (!s || !sub || !start)
            return {};
        if (*start < 1)
            return int64_t(0);
        return int64_t(s->indexOf(*sub, qsizetype(*start) - 1) + 1);
    }
    if (f == u"upper" || f == u"lower" || f == u"trim" || f == u"lefttrim" || f == u"righttrim") {
        const auto s = text(0);
        if (!s)
            return {};
        if (f == u"upper")
            return s->toUpper();
        if (f == u"lower")
            return s->toLower();
        if (f == u"trim")
            return pb_trim_right(pb_trim_left(*s));
        if (f == u"lefttrim")
            return pb_trim_left(*s);
        return pb_trim_right(*s);
    }
    if (f == u"fill") {
        const auto s = text(0);
        const auto k = whole(1);
        if (!s || !k)
            return {};
        if (s->isEmpty() || *k <= 0)
            return QString();
        const qsizetype count = std::min<qsizetype>(*k, 1'000'000);
        QString out;
        while (out.size() < count)
            out += *s;
        return out.left(count);
    }
    if (f == u"space") {
        const auto k = whole(0);
        if (!k)
            return {};
        return QString(std::clamp<qsizetype>(*k, 0, 1'000'000), u' ');
    }
    if (f == u"replace") {
        const auto s = text(0);
        const auto start = whole(1), count = whole(2);
        const auto with = text(3);
        if (!s || !start || !count || !with)
            return {};
        if (*start < 1 || *count < 0)
            return *s;
        QString out = *s;
        return out.replace(qsizetype(*start) - 1, *count, *with);
    }
    if (f == u"asc") {
        const auto s = text(0);
        if (!s)
            return {};
        return int64_t(s->isEmpty() ? 0 : s->at(0).unicode());
    }
    if (f == u"char") {
        const auto k = whole(0);
        if (!k)
            return {};
        return QString(QChar(char16_t(uint32_t(*k) & 0xFFFF)));
    }
    if (f == u"string") {
        if (dw_is_null(a[0]))
            return {};
        if (a.size() > 1) {
            const auto fmt = text(1);
            if (!fmt)
                return {};
            return dw_format_value(a[0], *fmt);
        }
        return dw_value_text(a[0]);
    }
    if (f == u"number" || f == u"real" || f == u"dec" || f == u"double" || f == u"long" ||
        f == u"integer") {
        if (dw_is_null(a[0]))
            return {};
        double d = 0;
        if (const auto x = as_number(a[0]))
            d = *x;
        else if (const auto* s = std::get_if<QString>(&a[0]))
            d = text_to_number(*s);
        else
            return fail(QStringLiteral("%1 expects a number or a string").arg(f));
        if (f == u"long" || f == u"integer") {
            // The whole part wrapped to 32 or 16 bits; a number with no whole
            // part a 64-bit integer holds gives null.
            const auto i = dw_whole<int64_t>(d);
            if (!i)
                return {};
            if (f == u"integer")
                return int64_t(int16_t(uint16_t(uint64_t(*i) & 0xFFFF)));
            return int64_t(int32_t(uint32_t(uint64_t(*i) & 0xFFFFFFFF)));
        }
        return d;
    }
    if (f == u"date" || f == u"datetime" || f == u"time") {
        if (dw_is_null(a[0]))
            return {};
        if (f == u"date" && a.size() == 3) {
            const auto y = whole(0), m = whole(1), d = whole(2);
            if (!y || !m || !d)
                return {};
            const QDate date{*y, *m, *d};
            return date.isValid() ? dw_value(date) : dw_value();
        }
        if (f == u"time" && a.size() == 3) {
            const auto h = whole(0), m = whole(1), s = whole(2);
            if (!h || !m || !s)
                return {};
            const QTime t{*h, *m, *s};
            return t.isValid() ? dw_value(t) : dw_value();
        }
        if (f == u"datetime" && a.size() == 2) {
            const auto d = dw_coerce(a[0], dw_type::date);
            const auto t = dw_coerce(a[1], dw_type::time);
            if (!d || !t || dw_is_null(*d))
                return {};
            return QDateTime(std::get<QDate>(*d),
                             dw_is_null(*t) ? QTime(0, 0) : std::get<QTime>(*t));
        }
        const dw_type type =
            f == u"date" ? dw_type::date : (f == u"time" ? dw_type::time : dw_type::datetime);
        const auto v = dw_coerce(a[0], type);
        return v ? *v : dw_value();
    }
    if (f == u"year" || f == u"month" || f == u"day") {
        const auto d = dw_coerce(a[0], dw_type::date);
        if (!d || dw_is_null(*d))
            return {};
        const QDate date = std::get<QDate>(*d);
        return int64_t(f == u"year" ? date.year() : (f == u"month" ? date.month() : date.day()));
    }
    if (f == u"hour" || f == u"minute" || f == u"second") {
        const auto t = dw_coerce(a[0], dw_type::time);
        if (!t || dw_is_null(*t))
            return {};
        const QTime time = std::get<QTime>(*t);
        return int64_t(f == u"hour" ? time.hour()
                                    : (f == u"minute" ? time.minute() : time.second()));
    }
    if (f == u"today")
        return QDate::currentDate();
    if (f == u"now")
        return QTime::currentTime();
    if (f == u"match") {
        const auto s = text(0);
        const auto p = text(1);
        if (!s || !p)
            return {};
        const QRegularExpression re(*p);
        if (!re.isValid())
            return fail(QStringLiteral("match: the pattern \"%1\" is not valid").arg(*p));
        return re.match(*s).hasMatch();
    }
    if (f == u"rgb") {
        const auto r = whole(0), g = whole(1), b = whole(2);
        if (!r || !g || !b)
            return {};
        return int64_t(*r) + 256 * int64_t(*g) + 65536 * int64_t(*b);
    }
    return fail(QStringLiteral("Unknown function \"%1\"").arg(f));
}

// ---- static types ----

enum class stype { any, string, number, boolean, date, datetime, time };

stype column_stype(const dw_column_type& t) {
    switch (t.type) {
        case dw_type::string:
            return stype::string;
        case dw_type::date:
            return stype::date;
        case dw_type::datetime:
            return stype::datetime;
        case dw_type::time:
            return stype::time;
        default:
            return stype::number;
    }
}

struct type_checker {
    const std::vector<dw_column_type>& columns;
    QString error;

    stype check(const node& n) {
        if (!error.isEmpty())
            return stype::any;
        switch (n.kind) {
            case node::literal:
                if (std::holds_alternative<QString>(n.value))
                    return stype::string;
                if (std::holds_alternative<bool>(n.value))
                    return stype::boolean;
                return stype::number;
            case node::column:
                return n.col < int(columns.size()) ? column_stype(columns[n.col]) : stype::any;
            case node::name:
                return stype::any;
            case node::negate: {
                const stype t = check(*n.args[0]);
                if (t != stype::any && t != stype::number)
                    error = QStringLiteral(
                        "Type mismatch: minus sign before a value that is no number");
                return stype::number;
            }
            case node::not_:
            case node::and_:
            case node::or_:
                for (const auto& a : n.args)
                    check(*a);
                return stype::boolean;
            case node::like:
                for (const auto& a : n.args) {
                    const stype t = check(*a);
                    if (t != stype::any && t != stype::string)
                        error = QStringLiteral("Type mismatch: like compares strings");
                }
                return stype::boolean;
            case node::binary: {
                const stype a = check(*n.args[0]);
                const stype b = check(*n.args[1]);
                const QString& op = n.text;
                if (op == u"+" && (a == stype::string || b == stype::string)) {
                    if (a != stype::any && b != stype::any && a != b)
                        error = QStringLiteral(
                            "Type mismatch: + of a string and a value that is no string");
                    return stype::string;
                }
                if (op.size() == 1 && QStringLiteral("+-*/^").contains(op[0])) {
                    for (const stype t : {a, b})
                        if (t != stype::any && t != stype::number)
                            error = QStringLiteral("Type mismatch: \"%1\" needs numbers").arg(op);
                    return stype::number;
                }
                const auto dateish = [](stype t) {
                    return t == stype::date || t == stype::datetime;
                };
                if (a != stype::any && b != stype::any && a != b && !(dateish(a) && dateish(b)) &&
                    !((a == stype::boolean && b == stype::number) ||
                      (a == stype::number && b == stype::boolean)))
                    error =
                        QStringLiteral("Type mismatch: \"%1\" compares values of different types")
                            .arg(op);
                return stype::boolean;
            }
            case node::call: {
                std::vector<stype> args;
                for (const auto& a : n.args)
                    args.push_back(check(*a));
                const QString& f = n.text;
                if (f == u"if")
                    return args[1] == args[2] ? args[1] : stype::any;
                static const QStringList string_args = {
                    "len",  "left",     "right",     "mid",   "pos",      "upper", "lower",
                    "trim", "lefttrim", "righttrim", "match", "describe", "fill"};
                if (string_args.contains(f) && !args.empty() && args[0] != stype::any &&
                    args[0] != stype::string)
                    error = QStringLiteral("Type mismatch: %1 expects a string").arg(f);
                static const QStringList string_result = {
                    "left",      "right", "mid",   "upper",  "lower",    "trim",    "lefttrim",
                    "righttrim", "fill",  "space", "string", "describe", "replace", "char"};
                if (string_result.contains(f))
                    return stype::string;
                if (f == u"isnull" || f == u"isnumber" || f == u"match")
                    return stype::boolean;
                if (f == u"date" || f == u"today")
                    return stype::date;
                if (f == u"datetime")
                    return stype::datetime;
                if (f == u"time" || f == u"now")
                    return stype::time;
                return stype::number;
            }
        }
        return stype::any;
    }
};

void collect_names(const node& n, QStringList& names, bool& describes) {
    if (n.kind == node::name && !names.contains(n.text, Qt::CaseInsensitive))
        names << n.text;
    if (n.kind == node::call && n.text == u"describe")
        describes = true;
    for (const auto& a : n.args)
        collect_names(*a, names, describes);
}

}  // namespace

std::optional<dw_expression> dw_expression::parse(const QString& text,
                                                  const column_resolver& columns, QString* error) {
    parser p(text, columns);
    QString why;
    auto root = p.parse(why);
    if (!root) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    dw_expression e;
    e.text_ = text;
    e.root_ = std::shared_ptr<const node>(std::move(root));
    return e;
}

dw_expression::dw_expression() = default;
dw_expression::dw_expression(const dw_expression&) = default;
dw_expression& dw_expression::operator=(const dw_expression&) = default;
dw_expression::dw_expression(dw_expression&&) noexcept = default;
dw_expression& dw_expression::operator=(dw_expression&&) noexcept = default;
dw_expression::~dw_expression() = default;

dw_value dw_expression::evaluate(int32_t row, dw_eval_context& context, QString* error) const {
    if (!root_) {
        if (error)
            *error = QStringLiteral("Empty expression");
        return {};
    }
    evaluator ev{row, context, {}};
    dw_value v = ev.eval(*root_);
    if (!ev.error.isEmpty()) {
        if (error)
            *error = ev.error;
        return {};
    }
    if (error)
        error->clear();
    return v;
}

QString dw_expression::check_types(const std::vector<dw_column_type>& column_types) const {
    if (!root_)
        return {};
    type_checker tc{column_types, {}};
    tc.check(*root_);
    return tc.error;
}

QStringList dw_expression::free_names() const {
    QStringList names;
    bool describes = false;
    if (root_)
        collect_names(*root_, names, describes);
    return names;
}

bool dw_expression::reads_describe() const {
    QStringList names;
    bool describes = false;
    if (root_)
        collect_names(*root_, names, describes);
    return describes;
}

bool dw_like(const QString& value, const QString& pattern, QChar escape) {
    // Wildcard match with backtracking to the last %: linear in practice.
    const QChar* s = value.constData();
    const QChar* p = pattern.constData();
    const qsizetype sn = value.size(), pn = pattern.size();
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    while (si < sn) {
        if (!escape.isNull() && pi + 1 < pn && p[pi] == escape) {
            if (p[pi + 1] == s[si]) {
                si += 1;
                pi += 2;
                continue;
            }
            if (star < 0)
                return false;
            pi = star + 1;
            si = ++mark;
            continue;
        }
        if (pi < pn && (p[pi] == u'_' || (p[pi] != u'%' && p[pi] == s[si]))) {
            ++si;
            ++pi;
        } else if (pi < pn && p[pi] == u'%') {
            star = pi++;
            mark = si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < pn && p[pi] == u'%')
        ++pi;
    return pi == pn;
}

}  // namespace tarnvik
