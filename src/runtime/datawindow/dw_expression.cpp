// The list's expression language: evaluation of a parsed tree for one row,
// the type check made without evaluating, and `like`. The parser and the
// functions are in their own files.
#include "dw_expression_tree.h"

#include <cmath>
#include <limits>

namespace tarnvik {

namespace dw_expression_detail {

// Every recursive step comes through here, so once an error is set the rest of the tree yields
// null without being evaluated.
dw_value evaluator::eval(const node& n) {
    if (!error.isEmpty())
        return {};
    // Computed fields evaluate inside each other: the depth is bounded
    // across all of them.
    static thread_local int depth = 0;
    // The test stands before the increment, so a refused call leaves the counter balanced for its
    // callers.
    if (depth > 2000)
        return fail(QStringLiteral("Expression is nested too deeply"));
    ++depth;
    dw_value v = eval_node(n);
    --depth;
    return v;
}

dw_value evaluator::eval_node(const node& n) {
    switch (n.kind) {
        case node::literal:
            return n.value;
        case node::column:
            return ctx.column_value(row, n.col);
        // No value from the context means the name is unknown, which is an error; a null inside
        // the optional is an ordinary null result.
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
            // Integers are negated as integers. The smallest int64_t has no positive counterpart,
            // so it alone turns into the double 9223372036854775808.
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
        // Three-valued logic: a false left side decides at once and the right side is not
        // evaluated. A null left side decides nothing yet, because null and false is false while
        // null and true is null.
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
        // The null test comes after both truth tests, so a true operand wins over a null one: null
        // or true is true. A true left side leaves the right one unevaluated.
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
            // A default QChar is the null character, which dw_like takes as "no escape".
            QChar escape;
            if (n.args.size() > 2) {
                const dw_value e = eval(*n.args[2]);
                const auto* es = std::get_if<QString>(&e);
                // A null escape is refused here as well, since it holds no string; unlike a null
                // value or pattern it is an error and not a null result.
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

// Handles arithmetic and comparison alike. Both operands are evaluated first, and the error test
// must precede the null tests, because a failed operand also comes back as null.
dw_value evaluator::binary(const node& n) {
    const dw_value a = eval(*n.args[0]);
    const dw_value b = eval(*n.args[1]);
    if (!error.isEmpty())
        return {};
    const QString& op = n.text;
    const QChar c = op[0];
    // The one-character comparisons =, < and > are not in this list and go on to the comparison
    // part.
    if (op.size() == 1 && (c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^')) {
        if (dw_is_null(a) || dw_is_null(b))
            return {};
        // Two strings are joined and a string with anything else is an error; only when neither
        // side is a string does + reach the numeric code.
        if (c == u'+') {
            const auto* sa = std::get_if<QString>(&a);
            const auto* sb = std::get_if<QString>(&b);
            if (sa && sb)
                return *sa + *sb;
            if (sa || sb)
                return fail(
                    QStringLiteral("Type mismatch: + of a string and a value that is no string"));
        }
        const auto x = as_number(a);
        const auto y = as_number(b);
        // Booleans are refused for arithmetic by an explicit test, while the comparison below
        // takes whatever as_number converts.
        if (!x || !y || std::holds_alternative<bool>(a) || std::holds_alternative<bool>(b))
            return fail(QStringLiteral("Type mismatch: \"%1\" needs numbers").arg(op));
        const auto* ia = std::get_if<int64_t>(&a);
        const auto* ib = std::get_if<int64_t>(&b);
        switch (c.unicode()) {
            // Whole numbers stay whole unless the result leaves their range.
            case u'+':
                // The builtin reports overflow instead of wrapping. 9223372036854775807 + 1
                // therefore skips the integer result and is added as doubles; the same holds for
                // subtraction.
                if (int64_t r = 0; ia && ib && !__builtin_add_overflow(*ia, *ib, &r))
                    return r;
                return *x + *y;
            case u'-':
                if (int64_t r = 0; ia && ib && !__builtin_sub_overflow(*ia, *ib, &r))
                    return r;
                return *x - *y;
            case u'*':
                // The product is tried in doubles first. Below 9e15, which is under 2^53, the
                // integer product cannot overflow: 3000000 * 3000000 stays whole, while 100000000
                // * 100000000 = 1e16 is returned as a double.
                if (ia && ib && std::fabs(*x * *y) < 9e15)
                    return *ia * *ib;
                return *x * *y;
            case u'/':
                if (*y == 0)
                    return fail(QStringLiteral("Division by zero"));
                // Two integers are divided as doubles too, so 7 / 2 passes 3.5 on and is not cut
                // to 3.
                return number_result(*x / *y);
            default:
                return number_result(std::pow(*x, *y));
        }
    }
    // Comparison.
    if (dw_is_null(a) || dw_is_null(b))
        return {};
    // Only the sign of cmp counts: each kind of operand sets it below, and the operator is applied
    // to it once at the end.
    int cmp = 0;
    const auto x = as_number(a);
    const auto y = as_number(b);
    // Numbers come first so that different numeric types compare by value: the integer 2 equals
    // the double 2.0 although their variant types differ.
    if (x && y) {
        cmp = *x < *y ? -1 : (*x > *y ? 1 : 0);
    } else if (a.index() == b.index()) {
        // Strings compare by character code with letter case counting, not by locale, so "B" sorts
        // before "a".
        if (const auto* sa = std::get_if<QString>(&a))
            cmp = sa->compare(std::get<QString>(b), Qt::CaseSensitive);
        else
            cmp = dw_compare(a, b);
    } else if ((std::holds_alternative<QDate>(a) || std::holds_alternative<QDateTime>(a)) &&
               (std::holds_alternative<QDate>(b) || std::holds_alternative<QDateTime>(b))) {
        // A date counts as its midnight. It equals a datetime of 00:00 on the same day and is less
        // than one of 00:01.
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
    // What is left is taken as >=, so a new comparison operator needs its own branch above this
    // line.
    return cmp >= 0;
}

// Runs the function the parser resolved: no name is looked up per row.
dw_value evaluator::call(const node& n) {
    if (!n.function)
        return fail(QStringLiteral("Unknown function \"%1\"").arg(n.text));
    call_frame frame(*this, *n.function, n);
    // A lazy function gets no evaluated arguments and works on the tree nodes itself, which lets
    // it skip some. For the others n.args must hold no more than max_args nodes, the size the
    // frame is checked against at compile time.
    if (!n.function->lazy) {
        for (const auto& arg : n.args)
            frame.args[frame.count++] = eval(*arg);
        // The function must not run after a failed argument, since it would take the resulting
        // null for a real one.
        if (!error.isEmpty())
            return {};
    }
    return n.function->eval(frame);
}

}  // namespace dw_expression_detail

namespace {

using namespace dw_expression_detail;

// ---- static types ----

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
        // Every column type not named above is treated as a number by the check.
        default:
            return stype::number;
    }
}

// Walks the tree as the evaluator does, but with static types in place of values. The type any
// stands for "known only at run time" and passes every test, so a mismatch is reported only where
// both types are certain. Rules changed in evaluator::binary need the same change here, or valid
// expressions are refused.
struct type_checker {
    // Held by reference, so the list must outlive the checker; it is indexed by the same 0-based
    // column number the nodes carry.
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
                // A column index past the end of the given list counts as unknown, which also
                // keeps the lookup within the vector.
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
                // Operands of the logical operators may have any type; they are visited only to
                // find mismatches inside them.
                for (const auto& a : n.args)
                    check(*a);
                return stype::boolean;
            case node::like:
                // The loop also covers the optional third operand, the escape character.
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
                // One string operand is enough to make the result a string, even if the other side
                // is unknown: with a string on one side, evaluation gives either a string, null or
                // an error.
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
                // A date against a datetime passes because evaluation compares them by midnight.
                const auto dateish = [](stype t) {
                    return t == stype::date || t == stype::datetime;
                };
                // Boolean against number is let through as well, since both may convert to numbers
                // when the row is evaluated.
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
                // Arguments are checked before the function is looked at, so a mismatch inside
                // them is found even when the call is unresolved.
                for (const auto& a : n.args)
                    args.push_back(check(*a));
                if (!n.function)
                    return stype::any;
                const function& f = *n.function;
                // Entries 1 and 2 are the two branches of if(): the type is known only when they
                // agree, so if(c, 1, 2) is a number and if(c, 1, "a") is unknown. Another lazy
                // function would need at least three arguments and the same layout.
                if (f.lazy)
                    return args[1] == args[2] ? args[1] : stype::any;
                if (f.text_argument && !args.empty() && args[0] != stype::any &&
                    args[0] != stype::string)
                    error = QStringLiteral("Type mismatch: %1 expects a string").arg(n.text);
                return f.result;
            }
        }
        return stype::any;
    }
};

// Collects names in order of appearance; a name repeated in other letter case is dropped and the
// first spelling stays. The test for describe is exact, so it relies on call nodes holding the
// function name in lower case.
void collect_names(const node& n, QStringList& names, bool& describes) {
    if (n.kind == node::name && !names.contains(n.text, Qt::CaseInsensitive))
        names << n.text;
    if (n.kind == node::call && n.text == u"describe")
        describes = true;
    for (const auto& a : n.args)
        collect_names(*a, names, describes);
}

}  // namespace

dw_expression::dw_expression() = default;
// A copy shares the parsed tree through the shared_ptr. That costs little and is harmless to the
// other copies because the tree is const.
dw_expression::dw_expression(const dw_expression&) = default;
dw_expression& dw_expression::operator=(const dw_expression&) = default;
dw_expression::dw_expression(dw_expression&&) noexcept = default;
dw_expression& dw_expression::operator=(dw_expression&&) noexcept = default;
dw_expression::~dw_expression() = default;

// Each call uses a new evaluator, so an error in one row does not carry over to the next. A null
// result is ambiguous by itself; only the error text tells a failure from a real null, and success
// clears it.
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
    // An expression without a tree passes the check, whereas evaluate reports it as an error.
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

// Goes by describe() calls alone: a column in the expression does not make this true. The
// collected names are only a by-product here.
bool dw_expression::reads_describe() const {
    QStringList names;
    bool describes = false;
    if (root_)
        collect_names(*root_, names, describes);
    return describes;
}

// star remembers the last % passed in the pattern and mark the value position where the text after
// it was last tried. On a mismatch the % takes one more character and matching resumes behind it.
// For "abcbd" like "a%bd", the first "b" is followed by "c" and not "d", so mark moves on until
// the second "b" fits.
bool dw_like(const QString& value, const QString& pattern, QChar escape) {
    // Wildcard match with backtracking to the last %: linear in practice.
    const QChar* s = value.constData();
    const QChar* p = pattern.constData();
    const qsizetype sn = value.size(), pn = pattern.size();
    qsizetype si = 0, pi = 0, star = -1, mark = 0;
    while (si < sn) {
        // Escape pairs are tested before the wildcards, so with escape '!' the pattern "10!%"
        // matches only "10%". An escape character at the very end of the pattern has nothing to
        // escape and is treated like any other.
        if (!escape.isNull() && pi + 1 < pn && p[pi] == escape) {
            if (p[pi + 1] == s[si]) {
                si += 1;
                pi += 2;
                continue;
            }
            // The pair did not match: without an earlier % there is nothing to widen.
            if (star < 0)
                return false;
            pi = star + 1;
            si = ++mark;
            continue;
        }
        // The % is kept out of the plain comparison so that a % in the value does not use up the
        // wildcard as a literal.
        if (pi < pn && (p[pi] == u'_' || (p[pi] != u'%' && p[pi] == s[si]))) {
            ++si;
            ++pi;
        } else if (pi < pn && p[pi] == u'%') {
            // A new % replaces the remembered one, since widening an earlier run could not help
            // the rest of the pattern.
            star = pi++;
            mark = si;
        } else if (star >= 0) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // The value is used up, so only % signs, which match the empty run, may remain: "a" like "a%"
    // is true and "a" like "a_" is false.
    while (pi < pn && p[pi] == u'%')
        ++pi;
    return pi == pn;
}

}  // namespace tarnvik
