#pragma once

#include "dw_value.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvik {

// What an expression reads while it is evaluated for one row.
class dw_eval_context {
public:
    virtual ~dw_eval_context() = default;
    // The value of table column `column` (0-based) in `row` (1-based).
    virtual dw_value column_value(int32_t row, int column) = 0;
    // The value of a name that is no table column (a computed field) in
    // `row`; no value when the name is unknown.
    virtual std::optional<dw_value> named_value(int32_t row, const QString& name) = 0;
    // The row that holds the focus (CurrentRow()), 0 when none.
    virtual int32_t current_row() { return 0; }
    virtual int32_t row_count() { return 0; }
    // The answer of Describe for describe() inside an expression.
    virtual QString describe(const QString& request) {
        (void)request;
        return QStringLiteral("!");
    }
    // A function this component leaves to its owner (page(), pagecount()):
    // name in lower case. No value when the owner does not know it.
    virtual std::optional<dw_value> call(const QString& name, const std::vector<dw_value>& args,
                                         int32_t row) {
        (void)name, (void)args, (void)row;
        return std::nullopt;
    }
};

// The expression language of the list component: literals (numbers, "text"
// or 'text' with ~ escapes, true/false), column and computed-field names,
// #n column numbers, + - * / ^ and unary -, = <> < > <= >=, and/or/not, like
// (% any run, _ one character, letter case counts; "escape 'c'" after the
// pattern), and the functions if,
// mod, abs, int, round, truncate, getrow, currentrow, rowcount, isnull,
// isnumber, len, left, right, mid, pos, upper, lower, trim, lefttrim,
// righttrim, fill, space, string, number, long, integer, real, date,
// datetime, time, year, month, day, hour, minute, second, today, now, match,
// rgb, page, pagecount, describe. Names and functions in any letter case.
// Parsed once, evaluated per row; errors come back as text.
class dw_expression {
public:
    // Gives a name's 0-based table column, or -1 when the name is no column
    // (it is then looked up through the context as a computed field).
    using column_resolver = std::function<int(const QString& name)>;

    // Parses `text`. Names are resolved to columns at once. On a syntax error
    // no value and `error` says what.
    static std::optional<dw_expression> parse(const QString& text, const column_resolver& columns,
                                              QString* error = nullptr);

    dw_expression();
    dw_expression(const dw_expression&);
    dw_expression& operator=(const dw_expression&);
    dw_expression(dw_expression&&) noexcept;
    dw_expression& operator=(dw_expression&&) noexcept;
    ~dw_expression();

    // The value for `row`. On an error (a type mismatch, an unknown name,
    // division by zero) null, and `error` (when given) holds the message.
    dw_value evaluate(int32_t row, dw_eval_context& context, QString* error = nullptr) const;

    // A type mismatch found without evaluating (a text compared with a
    // number, `like` on a number column): the message, else empty. Operands
    // whose type is known only at run time pass.
    QString check_types(const std::vector<dw_column_type>& column_types) const;

    // Names that are no table column (computed fields, or unknown names).
    QStringList free_names() const;
    // True when a column or describe() is read: the value can differ by row
    // or layout.
    bool reads_describe() const;
    const QString& text() const { return text_; }

    struct node;

private:
    QString text_;
    std::shared_ptr<const node> root_;
};

// True when `value` matches the `like` pattern: % any run, _ one character,
// the whole text, letter case counting. A character after `escape` (when
// given) stands for itself, so that "%" and "_" can be matched literally.
bool dw_like(const QString& value, const QString& pattern, QChar escape = QChar());

}  // namespace tarnvik
