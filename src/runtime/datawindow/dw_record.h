#pragma once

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

template <class Tuple>
std::vector<dw_value> tuple_row(const Tuple& t) {
    return std::apply([](const auto&... f) { return std::vector<dw_value>{to_dw_value(f)...}; }, t);
}

template <class T>
std::vector<dw_value> aggregate_row(const T& record) {
    constexpr std::size_t n = field_count<T>();
    if constexpr (n == 1) {
        const auto& [f1] = record;
        return {to_dw_value(f1)};
    } else if constexpr (n == 2) {
        const auto& [f1, f2] = record;
        return {to_dw_value(f1), to_dw_value(f2)};
    } else if constexpr (n == 3) {
        const auto& [f1, f2, f3] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3)};
    } else if constexpr (n == 4) {
        const auto& [f1, f2, f3, f4] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4)};
    } else if constexpr (n == 5) {
        const auto& [f1, f2, f3, f4, f5] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4),
                to_dw_value(f5)};
    } else if constexpr (n == 6) {
        const auto& [f1, f2, f3, f4, f5, f6] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3),
                to_dw_value(f4), to_dw_value(f5), to_dw_value(f6)};
    } else if constexpr (n == 7) {
        const auto& [f1, f2, f3, f4, f5, f6, f7] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6), to_dw_value(f7)};
    } else if constexpr (n == 8) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6), to_dw_value(f7), to_dw_value(f8)};
    } else if constexpr (n == 9) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4), to_dw_value(f5),
                to_dw_value(f6), to_dw_value(f7), to_dw_value(f8), to_dw_value(f9)};
    } else if constexpr (n == 10) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = record;
        return {to_dw_value(f1), to_dw_value(f2), to_dw_value(f3), to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6), to_dw_value(f7), to_dw_value(f8),
                to_dw_value(f9), to_dw_value(f10)};
    } else if constexpr (n == 11) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11] = record;
        return {to_dw_value(f1), to_dw_value(f2),  to_dw_value(f3), to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6),  to_dw_value(f7), to_dw_value(f8),
                to_dw_value(f9), to_dw_value(f10), to_dw_value(f11)};
    } else if constexpr (n == 12) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12] = record;
        return {to_dw_value(f1), to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9), to_dw_value(f10), to_dw_value(f11), to_dw_value(f12)};
    } else if constexpr (n == 13) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13] = record;
        return {to_dw_value(f1), to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5), to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9), to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13)};
    } else if constexpr (n == 14) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14)};
    } else if constexpr (n == 15) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15)};
    } else if constexpr (n == 16) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16] =
            record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16)};
    } else if constexpr (n == 17) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17] =
            record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17)};
    } else if constexpr (n == 18) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18)};
    } else if constexpr (n == 19) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19)};
    } else if constexpr (n == 20) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20)};
    } else if constexpr (n == 21) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21)};
    } else if constexpr (n == 22) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22)};
    } else if constexpr (n == 23) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23)};
    } else if constexpr (n == 24) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24)};
    } else if constexpr (n == 25) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25)};
    } else if constexpr (n == 26) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26)};
    } else if constexpr (n == 27) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27)};
    } else if constexpr (n == 28) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27), to_dw_value(f28)};
    } else if constexpr (n == 29) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27), to_dw_value(f28),
                to_dw_value(f29)};
    } else if constexpr (n == 30) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27), to_dw_value(f28),
                to_dw_value(f29), to_dw_value(f30)};
    } else if constexpr (n == 31) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31] = record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27), to_dw_value(f28),
                to_dw_value(f29), to_dw_value(f30), to_dw_value(f31)};
    } else if constexpr (n == 32) {
        const auto& [f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                     f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32] =
            record;
        return {to_dw_value(f1),  to_dw_value(f2),  to_dw_value(f3),  to_dw_value(f4),
                to_dw_value(f5),  to_dw_value(f6),  to_dw_value(f7),  to_dw_value(f8),
                to_dw_value(f9),  to_dw_value(f10), to_dw_value(f11), to_dw_value(f12),
                to_dw_value(f13), to_dw_value(f14), to_dw_value(f15), to_dw_value(f16),
                to_dw_value(f17), to_dw_value(f18), to_dw_value(f19), to_dw_value(f20),
                to_dw_value(f21), to_dw_value(f22), to_dw_value(f23), to_dw_value(f24),
                to_dw_value(f25), to_dw_value(f26), to_dw_value(f27), to_dw_value(f28),
                to_dw_value(f29), to_dw_value(f30), to_dw_value(f31), to_dw_value(f32)};
    } else {
        static_assert(n <= 32, "records of more than 32 fields need a dw_fields overload");
        return {};
    }
}

}  // namespace dw_record_detail

// One row of values from one record.
template <class T>
std::vector<dw_value> dw_record_row(const T& record) {
    using namespace dw_record_detail;
    if constexpr (has_dw_fields<T>)
        return tuple_row(dw_fields(record));
    else if constexpr (tuple_like<T>)
        return tuple_row(record);
    else
        return aggregate_row(record);
}

}  // namespace tarnvik
