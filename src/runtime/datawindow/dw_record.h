#pragma once

#include "dw_rows.h"
#include "dw_value.h"

#include <QByteArray>
#include <QString>
#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tarnvik {

// Turns a record into one row of values, field n to column n, so that a list
// can take any array of plain structs (the core's records) in one step:
//   store.assign_records(std::vector<s_libentry>{...});
// A record is read, in this order of preference, through a dw_fields(record)
// function found by argument-dependent lookup that returns a tuple (for
// records that are no plain aggregate), as a tuple-like type (std::tuple,
// std::pair), or as an aggregate whose fields are taken in declaration order.

inline dw_value to_dw_value(const dw_value& v) {
    return v;
}
inline dw_value to_dw_value(const QString& v) {
    return v;
}
inline dw_value to_dw_value(const char* v) {
    return QString::fromUtf8(v);
}
inline dw_value to_dw_value(const QByteArray& v) {
    return QString::fromUtf8(v);
}
inline dw_value to_dw_value(const QDate& v) {
    return v.isValid() ? dw_value(v) : dw_value();
}
inline dw_value to_dw_value(const QDateTime& v) {
    return v.isValid() ? dw_value(v) : dw_value();
}
inline dw_value to_dw_value(const QTime& v) {
    return v.isValid() ? dw_value(v) : dw_value();
}
inline dw_value to_dw_value(bool v) {
    return int64_t(v ? 1 : 0);
}
template <std::integral T>
requires(!std::same_as<T, bool>) dw_value to_dw_value(T v) {
    return static_cast<int64_t>(v);
}
template <std::floating_point T>
dw_value to_dw_value(T v) {
    return static_cast<double>(v);
}
template <class T>
dw_value to_dw_value(const std::optional<T>& v) {
    return v ? to_dw_value(*v) : dw_value();
}

namespace dw_record_detail {

// Converts to any field type; only used unevaluated to count the fields of an
// aggregate.
struct any_field {
    template <class T>
    operator T() const;  // never defined
};

template <class T, class... A>
concept brace_constructible = requires {
    T{std::declval<A>()...};
};

template <class T, class... A>
constexpr std::size_t field_count() {
    if constexpr (sizeof...(A) > 64)
        return 0;
    else if constexpr (brace_constructible<T, A..., any_field>)
        return field_count<T, A..., any_field>();
    else
        return sizeof...(A);
}

template <class T>
concept has_dw_fields = requires(const T& t) {
    dw_fields(t);
};

template <class T>
concept tuple_like = requires {
    std::tuple_size<T>::value;
};

// The fields of an aggregate of N fields handed to `g`, by a structured
// binding. A binding names each field, and C++20 has no binding of a pack, so
// the preprocessor writes one per count: TARNVIK_DW_FIELDS_N names f1 to fN.
// An aggregate without fields gives `g` nothing.
template <std::size_t N>
struct aggregate_binding {
    template <class T, class G>
    static decltype(auto) apply(const T&, G&& g) {
        static_assert(N == 0, "records of more than 32 fields need a dw_fields overload");
        return g();
    }
};

#define TARNVIK_DW_FIELDS_1 f1
#define TARNVIK_DW_FIELDS_2 TARNVIK_DW_FIELDS_1, f2
#define TARNVIK_DW_FIELDS_3 TARNVIK_DW_FIELDS_2, f3
#define TARNVIK_DW_FIELDS_4 TARNVIK_DW_FIELDS_3, f4
#define TARNVIK_DW_FIELDS_5 TARNVIK_DW_FIELDS_4, f5
#define TARNVIK_DW_FIELDS_6 TARNVIK_DW_FIELDS_5, f6
#define TARNVIK_DW_FIELDS_7 TARNVIK_DW_FIELDS_6, f7
#define TARNVIK_DW_FIELDS_8 TARNVIK_DW_FIELDS_7, f8
#define TARNVIK_DW_FIELDS_9 TARNVIK_DW_FIELDS_8, f9
#define TARNVIK_DW_FIELDS_10 TARNVIK_DW_FIELDS_9, f10
#define TARNVIK_DW_FIELDS_11 TARNVIK_DW_FIELDS_10, f11
#define TARNVIK_DW_FIELDS_12 TARNVIK_DW_FIELDS_11, f12
#define TARNVIK_DW_FIELDS_13 TARNVIK_DW_FIELDS_12, f13
#define TARNVIK_DW_FIELDS_14 TARNVIK_DW_FIELDS_13, f14
#define TARNVIK_DW_FIELDS_15 TARNVIK_DW_FIELDS_14, f15
#define TARNVIK_DW_FIELDS_16 TARNVIK_DW_FIELDS_15, f16
#define TARNVIK_DW_FIELDS_17 TARNVIK_DW_FIELDS_16, f17
#define TARNVIK_DW_FIELDS_18 TARNVIK_DW_FIELDS_17, f18
#define TARNVIK_DW_FIELDS_19 TARNVIK_DW_FIELDS_18, f19
#define TARNVIK_DW_FIELDS_20 TARNVIK_DW_FIELDS_19, f20
#define TARNVIK_DW_FIELDS_21 TARNVIK_DW_FIELDS_20, f21
#define TARNVIK_DW_FIELDS_22 TARNVIK_DW_FIELDS_21, f22
#define TARNVIK_DW_FIELDS_23 TARNVIK_DW_FIELDS_22, f23
#define TARNVIK_DW_FIELDS_24 TARNVIK_DW_FIELDS_23, f24
#define TARNVIK_DW_FIELDS_25 TARNVIK_DW_FIELDS_24, f25
#define TARNVIK_DW_FIELDS_26 TARNVIK_DW_FIELDS_25, f26
#define TARNVIK_DW_FIELDS_27 TARNVIK_DW_FIELDS_26, f27
#define TARNVIK_DW_FIELDS_28 TARNVIK_DW_FIELDS_27, f28
#define TARNVIK_DW_FIELDS_29 TARNVIK_DW_FIELDS_28, f29
#define TARNVIK_DW_FIELDS_30 TARNVIK_DW_FIELDS_29, f30
#define TARNVIK_DW_FIELDS_31 TARNVIK_DW_FIELDS_30, f31
#define TARNVIK_DW_FIELDS_32 TARNVIK_DW_FIELDS_31, f32

#define TARNVIK_DW_BINDING(N)                                 \
    template <>                                               \
    struct aggregate_binding<N> {                             \
        template <class T, class G>                           \
        static decltype(auto) apply(const T& record, G&& g) { \
            const auto& [TARNVIK_DW_FIELDS_##N] = record;     \
            return g(TARNVIK_DW_FIELDS_##N);                  \
        }                                                     \
    };

TARNVIK_DW_BINDING(1)
TARNVIK_DW_BINDING(2)
TARNVIK_DW_BINDING(3)
TARNVIK_DW_BINDING(4)
TARNVIK_DW_BINDING(5)
TARNVIK_DW_BINDING(6)
TARNVIK_DW_BINDING(7)
TARNVIK_DW_BINDING(8)
TARNVIK_DW_BINDING(9)
TARNVIK_DW_BINDING(10)
TARNVIK_DW_BINDING(11)
TARNVIK_DW_BINDING(12)
TARNVIK_DW_BINDING(13)
TARNVIK_DW_BINDING(14)
TARNVIK_DW_BINDING(15)
TARNVIK_DW_BINDING(16)
TARNVIK_DW_BINDING(17)
TARNVIK_DW_BINDING(18)
TARNVIK_DW_BINDING(19)
TARNVIK_DW_BINDING(20)
TARNVIK_DW_BINDING(21)
TARNVIK_DW_BINDING(22)
TARNVIK_DW_BINDING(23)
TARNVIK_DW_BINDING(24)
TARNVIK_DW_BINDING(25)
TARNVIK_DW_BINDING(26)
TARNVIK_DW_BINDING(27)
TARNVIK_DW_BINDING(28)
TARNVIK_DW_BINDING(29)
TARNVIK_DW_BINDING(30)
TARNVIK_DW_BINDING(31)
TARNVIK_DW_BINDING(32)

#undef TARNVIK_DW_BINDING
#undef TARNVIK_DW_FIELDS_1
#undef TARNVIK_DW_FIELDS_2
#undef TARNVIK_DW_FIELDS_3
#undef TARNVIK_DW_FIELDS_4
#undef TARNVIK_DW_FIELDS_5
#undef TARNVIK_DW_FIELDS_6
#undef TARNVIK_DW_FIELDS_7
#undef TARNVIK_DW_FIELDS_8
#undef TARNVIK_DW_FIELDS_9
#undef TARNVIK_DW_FIELDS_10
#undef TARNVIK_DW_FIELDS_11
#undef TARNVIK_DW_FIELDS_12
#undef TARNVIK_DW_FIELDS_13
#undef TARNVIK_DW_FIELDS_14
#undef TARNVIK_DW_FIELDS_15
#undef TARNVIK_DW_FIELDS_16
#undef TARNVIK_DW_FIELDS_17
#undef TARNVIK_DW_FIELDS_18
#undef TARNVIK_DW_FIELDS_19
#undef TARNVIK_DW_FIELDS_20
#undef TARNVIK_DW_FIELDS_21
#undef TARNVIK_DW_FIELDS_22
#undef TARNVIK_DW_FIELDS_23
#undef TARNVIK_DW_FIELDS_24
#undef TARNVIK_DW_FIELDS_25
#undef TARNVIK_DW_FIELDS_26
#undef TARNVIK_DW_FIELDS_27
#undef TARNVIK_DW_FIELDS_28
#undef TARNVIK_DW_FIELDS_29
#undef TARNVIK_DW_FIELDS_30
#undef TARNVIK_DW_FIELDS_31
#undef TARNVIK_DW_FIELDS_32

// The values of fields, in their order.
struct values_of {
    template <class... F>
    std::vector<dw_value> operator()(const F&... fields) const {
        return {to_dw_value(fields)...};
    }
};

template <class Tuple>
std::vector<dw_value> tuple_row(const Tuple& t) {
    return std::apply(values_of{}, t);
}

template <class T>
std::vector<dw_value> aggregate_row(const T& record) {
    return aggregate_binding<field_count<T>()>::apply(record, values_of{});
}

// Calls g(field1, field2, ...) with the fields of a record.
template <class T, class G>
decltype(auto) apply_fields(const T& record, G&& g) {
    if constexpr (has_dw_fields<T>)
        return std::apply(g, dw_fields(record));
    else if constexpr (tuple_like<T>)
        return std::apply(g, record);
    else
        return aggregate_binding<field_count<T>()>::apply(record, g);
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Whether a column of type `type` may refuse a field of type F (a text that
// is no number, a negative number into an unsigned column). False only where
// every value converts.
template <class F>
bool may_refuse(dw_type type) {
    if constexpr (is_optional<F>::value) {
        return may_refuse<typename F::value_type>(type);
    } else if constexpr (std::same_as<F, QString>) {
        return type != dw_type::string;
    } else if constexpr (std::integral<F>) {
        // Unsigned fields of up to 32 bits always fit an unsigned long.
        const bool ulong_fits = std::unsigned_integral<F> && sizeof(F) <= 4;
        return (type == dw_type::ulong && !ulong_fits) || type == dw_type::date ||
               type == dw_type::datetime || type == dw_type::time;
    } else if constexpr (std::floating_point<F>) {
        return type != dw_type::string && type != dw_type::number && type != dw_type::decimal;
    } else if constexpr (std::same_as<F, QDateTime>) {
        return type != dw_type::string && type != dw_type::datetime && type != dw_type::date &&
               type != dw_type::time;
    } else if constexpr (std::same_as<F, QDate>) {
        return type != dw_type::string && type != dw_type::date && type != dw_type::datetime;
    } else if constexpr (std::same_as<F, QTime>) {
        return type != dw_type::string && type != dw_type::time;
    } else {
        return true;
    }
}

// One field into a cell of a table row (or, without a table, only whether
// it fits), converted for the column's type as dw_coerce converts; false
// when it does not fit. Numbers, texts and times into columns of their kind
// take no detour through a dw_value.
template <class F>
bool store_field(dw_table* table, uint32_t id, int column, dw_type type, const F& field) {
    if constexpr (is_optional<F>::value) {
        if (field)
            return store_field(table, id, column, type, *field);
        return true;  // null; the row's cells start null
    } else if constexpr (std::same_as<F, QString>) {
        if (type == dw_type::string) {
            if (table)
                table->set_text(id, column, field);
            return true;
        }
    } else if constexpr (std::integral<F> && !std::same_as<F, bool>) {
        const auto i = static_cast<int64_t>(field);
        if (type == dw_type::long_ ||
            (type == dw_type::ulong && i >= 0 && i <= int64_t{0xFFFFFFFF})) {
            if (table)
                table->set_integer(id, column, i);
            return true;
        }
        if (type == dw_type::ulong)
            return false;
        if (type == dw_type::number || type == dw_type::decimal) {
            if (table)
                table->set_number(id, column, double(i));
            return true;
        }
    } else if constexpr (std::same_as<F, QDateTime> || std::same_as<F, QDate> ||
                         std::same_as<F, QTime>) {
        const dw_type own = std::same_as<F, QDateTime> ? dw_type::datetime
                            : std::same_as<F, QDate>   ? dw_type::date
                                                       : dw_type::time;
        if (type == own) {
            if (table && field.isValid())  // an invalid one is null
                table->set(id, column, dw_value(field));
            return true;
        }
    }
    auto v = dw_coerce(to_dw_value(field), type);
    if (!v)
        return false;
    if (table)
        table->set(id, column, *v);
    return true;
}

// Calls put(column, field) for each field of a record that has a column.
template <class T, class Put>
bool for_each_field(const T& record, int columns, Put put) {
    return apply_fields(record, [&](const auto&... f) {
        int column = 0;
        bool ok = true;
        ((ok = ok && (column >= columns || put(column, f)), ++column), ...);
        return ok;
    });
}

}  // namespace dw_record_detail

// One row of values from one record.
template <class T>
std::vector<dw_value> dw_record_row(const T& record) {
    return dw_record_detail::apply_fields(record, dw_record_detail::values_of{});
}

// The fields of one record into row `id` of `table`, field n to column n
// (missing ones stay as they are, extra ones are ignored). False when a field
// does not fit its column.
template <class T>
bool dw_record_store(dw_table& table, uint32_t id, const T& record) {
    return dw_record_detail::for_each_field(
        record, table.column_count(), [&](int column, const auto& f) {
            return dw_record_detail::store_field(&table, id, column, table.type(column), f);
        });
}

// Whether every field of a record fits its column of `types`, stored
// nowhere.
template <class T>
bool dw_record_fits(const std::vector<dw_type>& types, const T& record) {
    return dw_record_detail::for_each_field(
        record, int(types.size()), [&](int column, const auto& f) {
            return dw_record_detail::store_field(nullptr, 0, column, types[size_t(column)], f);
        });
}

// Whether a column of `types` may refuse a field of records like `record`.
template <class T>
bool dw_record_may_refuse(const std::vector<dw_type>& types, const T& record) {
    return !dw_record_detail::for_each_field(
        record, int(types.size()), [&](int column, const auto& f) {
            return !dw_record_detail::may_refuse<std::decay_t<decltype(f)>>(types[size_t(column)]);
        });
}

}  // namespace tarnvik
