#pragma once

// The parsed form of a list expression, shared by its parser, its evaluator
// and its function table; no part of the component's interface. A call node
// holds the function it names, found once when the text is parsed, so that
// evaluating a row runs the function without looking its name up.

#include "dw_expression.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvik {

namespace dw_expression_detail {
struct function;
}

struct dw_expression::node {
    enum kind_t { literal, column, name, negate, not_, binary, and_, or_, like, call };
    kind_t kind = literal;
    dw_value value;  // literal
    int col = -1;    // column
    QString text;    // name, function name (lower case), operator
    const dw_expression_detail::function* function = nullptr;  // call
    std::vector<std::unique_ptr<node>> args;
};

namespace dw_expression_detail {

using node = dw_expression::node;

// The type of a value as far as it is known without evaluating.
enum class stype { any, string, number, boolean, date, datetime, time };

// The most arguments any function takes.
constexpr int max_args = 4;

// Evaluates a tree for one row; the first error stops it and is kept.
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

    static dw_value number_result(double d) {
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<int64_t>(d);
        return d;
    }

    dw_value eval(const node& n);

private:
    dw_value eval_node(const node& n);
    dw_value binary(const node& n);
    dw_value call(const node& n);
};

// One call being evaluated: its function, its node and, unless the function
// evaluates them itself, its arguments' values.
struct call_frame {
    call_frame(evaluator& e, const function& f, const node& call) : ev(e), fn(f), n(call) {}

    evaluator& ev;
    const function& fn;
    const node& n;
    dw_value args[max_args];
    int count = 0;

    dw_value fail(const QString& message) { return ev.fail(message); }
    // Argument `i` as a number; none when it is null, or (an error then)
    // when it is no number.
    std::optional<double> num(int i);
    // Argument `i` as a text; none when it is null, or (an error then) when
    // it is no string.
    std::optional<QString> text(int i);
    // An argument the function takes as a long: none, so that the call
    // gives null, when it is null or has no whole part in the long range.
    std::optional<int32_t> whole(int i);
};

// A function of the expression language. `name` is in lower case.
struct function {
    const char* name;
    int min_args;
    int max_args;
    dw_value (*eval)(call_frame& call);
    // The type of the result for check_types.
    stype result;
    // check_types: the first argument must be a string.
    bool text_argument;
    // if(): the function evaluates its argument nodes itself (only the branch
    // it takes); its type is that of its branches when they agree.
    bool lazy;
};

// The function named `lower_name` (lower case), null when there is none.
const function* find_function(QStringView lower_name);

}  // namespace dw_expression_detail

}  // namespace tarnvik
