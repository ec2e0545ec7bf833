// The parser of the list's expression language: text to a tree of nodes,
// column names resolved to columns and calls to their functions once here.
#include "dw_expression_tree.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tarnvik {

namespace {

using node = dw_expression::node;
using dw_expression_detail::find_function;

// ---- tokens ----

struct token {
    // A default token is an end token, which is what the lexer hands back once the text runs out.
    enum kind_t { end, number, string, ident, op, lparen, rparen, comma } kind = end;
    // Filled for numbers, strings, identifiers and operators; parentheses and commas leave it
    // empty, so messages get their spelling from tok_text(). For a string it is the content with
    // the quotes gone and the escapes resolved.
    QString text;
    double number_value = 0;
    // Decides whether the parser stores the number as int64_t or as double.
    bool integral = false;
    // Zero-based index where the token starts, after any blanks; messages add 1 to it.
    qsizetype pos = 0;
};

class lexer {
public:
    explicit lexer(const QString& text) : s_(text) {}

    // Gives one token per call and moves pos_ past it. At the end of the text it returns an end
    // token, however often it is called; nullopt means a lexical error, with the message in error.
    std::optional<token> next(QString& error) {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
        token t;
        t.pos = pos_;
        if (pos_ >= s_.size())
            return t;
        const QChar c = s_[pos_];
        // A leading dot starts a number only when a digit follows, so ".5" is one token while a
        // lone "." falls through to the unexpected character error.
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
            // The exponent is taken only when a digit really follows the e or its sign. "2e3" and
            // "2e+3" are single numbers, while "2e" gives the number 2 and then the identifier e.
            if (pos_ < s_.size() && (s_[pos_] == u'e' || s_[pos_] == u'E') &&
                pos_ + 1 < s_.size() &&
                (s_[pos_ + 1].isDigit() || ((s_[pos_ + 1] == u'+' || s_[pos_ + 1] == u'-') &&
                                            pos_ + 2 < s_.size() && s_[pos_ + 2].isDigit()))) {
                integral = false;
                // Skips the e plus the sign or first digit that the condition above has already
                // checked; the loop takes the remaining digits.
                pos_ += 2;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
            }
            t.kind = token::number;
            t.text = s_.mid(start, pos_ - start);
            t.number_value = t.text.toDouble();
            // The bound keeps the parser's later cast to int64_t in range, as 9e18 lies below the
            // largest int64_t. A dot or an exponent makes the number a double even when its value
            // is whole: "12" is integral, "12." and "1e3" are not.
            t.integral = integral && std::fabs(t.number_value) < 9e18;
            return t;
        }
        if (c == u'"' || c == u'\'') {
            ++pos_;
            QString v;
            // Ends at the same quote character that opened the string, so the other kind can stand
            // inside without an escape.
            while (pos_ < s_.size() && s_[pos_] != c) {
                // A tilde escapes the next character: ~t, ~r and ~n in either case give tab,
                // carriage return and newline, and anything else stands for itself, which is how
                // ~~ or an escaped closing quote gets in. A tilde that is the very last character
                // has nothing to escape and is added as it is.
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
            // The loop ran out of text without meeting the closing quote; the message points at
            // the opening one.
            if (pos_ >= s_.size()) {
                error = QStringLiteral("Unterminated string at position %1").arg(t.pos + 1);
                return std::nullopt;
            }
            ++pos_;
            t.kind = token::string;
            t.text = v;
            return t;
        }
        // Keywords, true and false, column names and function names all come out as ident; the
        // parser tells them apart by where they stand.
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
        // From here on pos_ is one past c, so the two-character operators below look for their
        // second half at s_[pos_].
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
                    // Starts one back to include the "<" already passed, giving "<>" or "<=".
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
                    // "!=" becomes "<>" here, so the rest of the parser has one spelling of
                    // inequality to handle. A "!" without "=" breaks out to the error below.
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
    // Held by reference, so the text must outlive the lexer.
    const QString& s_;
    qsizetype pos_ = 0;
};

// ---- parser ----

class parser {
public:
    // Both arguments are kept by reference and must live as long as the parser;
    // dw_expression::parse() satisfies this with a local parser.
    parser(const QString& text, const dw_expression::column_resolver& columns)
        : lex_(text), columns_(columns) {}

    // Loads the first token, parses from the weakest operator down, then requires that nothing is
    // left over. The methods below share one contract: on entry tok_ is the first token not yet
    // used, on success it is the token after the construct, and a null result means failure.
    std::unique_ptr<node> parse(QString& error) {
        if (!advance())
            return fail(error);
        auto root = parse_or();
        // Tested before root, because the limit can be passed by the last node made, when a
        // complete tree still comes back, and because a stop on the limit may leave error_ empty.
        if (too_long_) {
            error_ = QStringLiteral("Expression is too long");
            return fail(error);
        }
        if (!root)
            return fail(error);
        // Catches a valid expression followed by more text, as in "a b", or a second comparison:
        // in "a = b = c" the message names the "=" at position 7.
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

    // Replaces tok_, so anything needed from the old token must be copied first. On failure tok_
    // stays as it was and the caller has to return null at once. Once the node limit is passed it
    // refuses to go on, which ends the parse at the next token.
    bool advance() {
        if (too_long_)
            return false;
        auto t = lex_.next(error_);
        if (!t)
            return false;
        tok_ = *t;
        return true;
    }

    // The test on the kind keeps a quoted 'and' from being taken for the operator.
    bool is_keyword(const char* kw) const {
        return tok_.kind == token::ident &&
               tok_.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    // All nodes are made here so that the count is complete. Passing the limit still returns a
    // usable node; the flag then stops advance() and makes parse() fail.
    std::unique_ptr<node> make(node::kind_t k, QString text = {}) {
        // A bound on the tree keeps evaluation and destruction off deep stacks.
        if (++nodes_ > max_nodes)
            too_long_ = true;
        auto n = std::make_unique<node>();
        n->kind = k;
        n->text = std::move(text);
        return n;
    }

    // Weakest binding level. From here down the order is or, and, not, comparison and like, + and
    // -, * and /, ^, signs, and then single operands; each level calls the next tighter one for
    // its operands.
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
            // The tree so far becomes the left operand of the next round, so "a or b or c" is
            // built as (a or b) or c.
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

    // Binds looser than a comparison: "not a = b" negates the whole of "a = b". Repeated nots are
    // counted in a loop rather than by recursion, so a long run of them doesn't use up the stack.
    std::unique_ptr<node> parse_not() {
        int nots = 0;
        while (is_keyword("not")) {
            if (!advance())
                return nullptr;
            ++nots;
        }
        // Each not would become a node, so a run above the limit is turned down before the operand
        // is even parsed.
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

    // Takes at most one comparison or like; a second comparison operator is left in tok_ for the
    // caller.
    std::unique_ptr<node> parse_comparison() {
        auto left = parse_additive();
        if (!left)
            return nullptr;
        // Leading nots were consumed by parse_not(), so a "not" after a complete operand can only
        // introduce "not like".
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
                // The escape is an optional third argument: a like node has two children without
                // it and three with it.
                n->args.push_back(std::move(escape));
            }
            if (!not_like)
                return n;
            // "a not like b" has no node kind of its own; it is stored as a not_ node around the
            // like node.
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
        // Only op tokens count, so a string literal '+' is not mistaken for an operator.
        const auto at_op = [&] {
            return tok_.kind == token::op &&
                   std::find(ops.begin(), ops.end(), QStringView(tok_.text)) != ops.end();
        };
        auto left = (this->*operand)();
        // Looping instead of recursing on the right gives left association: "10 - 4 - 3" becomes
        // (10 - 4) - 3.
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

    // Uses the same left-associative loop, so "2 ^ 3 ^ 2" groups as (2 ^ 3) ^ 2. Signs bind
    // tighter still: "-2 ^ 2" has the negated 2 as its left operand, and "2 ^ -1" needs no
    // parentheses.
    std::unique_ptr<node> parse_power() { return parse_arithmetic(&parser::parse_unary, {u"^"}); }

    std::unique_ptr<node> parse_unary() {
        int minus = 0;
        while (tok_.kind == token::op && (tok_.text == u"-" || tok_.text == u"+")) {
            // A plus sign is dropped without leaving a node; each minus becomes one negate node,
            // so "--5" is two negates around the literal 5.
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
        // Parentheses and call arguments recurse through here without necessarily making nodes, so
        // the node limit alone would not bound the parser's own stack. A literal inside 199 pairs
        // of parentheses reaches depth 200 and passes; one more pair fails.
        if (++depth_ > 200) {
            error_ = QStringLiteral("Expression is nested too deeply");
            return nullptr;
        }
        // Lowers the depth on every way out of the switch, so operands side by side don't add up;
        // only real nesting does.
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
                // The value is already in the node by now, as advance() overwrites tok_.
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
                // Parentheses leave no node behind; the grouping shows only in the shape of the
                // tree.
                return advance() ? std::move(inner) : nullptr;
            }
            case token::ident: {
                const QString name = tok_.text;
                const qsizetype at = tok_.pos;
                if (!advance())
                    return nullptr;
                // An opening parenthesis makes any name a call, before literals and columns are
                // considered. The name is lowered because find_function() expects lower case.
                if (tok_.kind == token::lparen)
                    return parse_call(name.toLower(), at);
                // Checked ahead of the resolver, so a bare true or false is a literal even if a
                // column has that name.
                if (name.compare(u"true", Qt::CaseInsensitive) == 0 ||
                    name.compare(u"false", Qt::CaseInsensitive) == 0) {
                    auto n = make(node::literal);
                    n->value = name.compare(u"true", Qt::CaseInsensitive) == 0;
                    return n;
                }
                // The resolver may be empty, in which case no name resolves to a column; a
                // negative result means the same for a single name.
                const int col = columns_ ? columns_(name) : -1;
                if (col >= 0) {
                    auto n = make(node::column, name);
                    n->col = col;
                    return n;
                }
                // A name starting with # must resolve to a column. Other unresolved names are no
                // parse error and stay in the tree as name nodes.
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

    // Entered with tok_ on the opening parenthesis; at is the start of the name, for messages.
    // Arguments are full expressions, and an empty list is accepted here and left to
    // check_arity().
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
        // Runs once the whole list is read, so an error inside an argument is reported before an
        // unknown function name.
        if (!check_arity(*n, at))
            return nullptr;
        return advance() ? std::move(n) : nullptr;
    }

    bool check_arity(node& n, qsizetype at);

    lexer lex_;
    const dw_expression::column_resolver& columns_;
    token tok_;
    QString error_;
    int depth_ = 0;
    int nodes_ = 0;

public:
    // Also limits long flat chains, which the depth limit doesn't see: each operator in "1 + 1 +
    // ..." adds a level to the tree. With n operands that is 2n - 1 nodes, so 500 operands make
    // 999 and pass, while 501 make 1001 and fail.
    static constexpr int max_nodes = 1000;
    bool too_long_ = false;
};

// Resolves the function and checks the argument count against its range, both ends included. A
// call node in a finished tree therefore has a non-null function and a count that function
// accepts.
bool parser::check_arity(node& n, qsizetype at) {
    const dw_expression_detail::function* f = find_function(n.text);
    if (!f) {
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
    n.function = f;
    return true;
}

}  // namespace

// Returns nullopt on failure and writes the reason if error is not null; on success *error is left
// untouched.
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
    // The tree is handed over as const, so it can be shared but not changed through root_. It
    // holds its own strings and keeps no reference to the parser, which ends here.
    e.root_ = std::shared_ptr<const node>(std::move(root));
    return e;
}

}  // namespace tarnvik
