#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>

namespace tarnvik {

// One library entry (one stored object) as the object list shows it. The
// list puts field n into its column n: keep the fields in this order, and
// s_libentry_fields below with them.
struct s_libentry {
    QString s_pbversion;        // version that wrote the entry, "PB 12.5" or "PB ??"
    QString s_systemclass;      // from the system class table
    QString s_objecttype;       // kind text taken from the name's extension
    QString s_filetype;         // "Source", "PCode", "DWO", "Setup", "Objectlist" or "Binary"
    QString s_objectname;       // the entry's name with its extension
    int16_t i_comment_len = 0;  // comment length in characters, as stored in the entry
    QString s_comment;
    std::optional<QDateTime> dt_node;        // the entry's own time; none when it stores 0
    std::optional<QDateTime> dt_modified;    // from the compiled header behind the comment
    std::optional<QDateTime> dt_regenerate;  // from the compiled header behind the comment
    int32_t i_blocks = 0;                    // 1 when the first data block was read, else 0
    int32_t l_size = 0;                      // data size in bytes, as stored in the entry
    int32_t ul_offset = 0;     // file offset of the first data block; 2^31 and more read negative
    QString s_offset;          // the same offset as eight upper-case hexadecimal digits
    int16_t i_libversion = 0;  // the entry's four version characters as a number, else 0
    QString s_filename;        // the library's path; empty in the object search's walk
};

// The kind of list column a record field fills.
enum class column_kind { text, long_, ulong, datetime };

// One field of a record as a list takes it: the column it fills, that
// column's kind, and the member.
template <column_kind Kind, class Record, class T>
struct record_field {
    static_assert(Kind != column_kind::text || std::is_same_v<T, QString>,
                  "a text column takes a QString field");
    static_assert((Kind != column_kind::long_ && Kind != column_kind::ulong) ||
                      (std::is_integral_v<T> && !std::is_same_v<T, bool>),
                  "a number column takes an integer field");
    static_assert(Kind != column_kind::datetime || std::is_same_v<T, std::optional<QDateTime>>,
                  "a date-time column takes an optional QDateTime field");

    static constexpr column_kind kind = Kind;
    const char* column;
    T Record::*member;

    // The value the column receives. A signed field in an unsigned column
    // passes its 32 bits unchanged, so that an offset of 2^31 or more, which
    // the record holds as a negative number, shows as the offset itself.
    decltype(auto) list_value(const Record& record) const {
        if constexpr (Kind == column_kind::ulong && std::is_signed_v<T>)
            return static_cast<std::make_unsigned_t<T>>(record.*member);
        else
            return (record.*member);
    }
};

template <column_kind Kind, class Record, class T>
constexpr record_field<Kind, Record, T> bind_field(const char* column, T Record::*member) {
    return {column, member};
}

// The fields of s_libentry in declaration order, with the columns of the
// entry lists ("dw_lib_dump_objects", "dw_lib_find_objects") that take them.
inline constexpr auto s_libentry_fields =
    std::make_tuple(bind_field<column_kind::text>("pbversion", &s_libentry::s_pbversion),
                    bind_field<column_kind::text>("systemclass", &s_libentry::s_systemclass),
                    bind_field<column_kind::text>("objecttype", &s_libentry::s_objecttype),
                    bind_field<column_kind::text>("filetype", &s_libentry::s_filetype),
                    bind_field<column_kind::text>("objectname", &s_libentry::s_objectname),
                    bind_field<column_kind::long_>("comment_len", &s_libentry::i_comment_len),
                    bind_field<column_kind::text>("comment", &s_libentry::s_comment),
                    bind_field<column_kind::datetime>("dt_node", &s_libentry::dt_node),
                    bind_field<column_kind::datetime>("dt_modfied", &s_libentry::dt_modified),
                    bind_field<column_kind::datetime>("dt_regenerate", &s_libentry::dt_regenerate),
                    bind_field<column_kind::long_>("blocks", &s_libentry::i_blocks),
                    bind_field<column_kind::long_>("size", &s_libentry::l_size),
                    bind_field<column_kind::ulong>("l_offset", &s_libentry::ul_offset),
                    bind_field<column_kind::text>("hexoffset", &s_libentry::s_offset),
                    bind_field<column_kind::long_>("libversion", &s_libentry::i_libversion),
                    bind_field<column_kind::text>("filename", &s_libentry::s_filename));

// A record's values in column order, each as its column takes it; plain
// fields by reference, so the tuple lives no longer than the record.
template <class Record, class Fields>
auto record_values(const Record& record, const Fields& fields) {
    return std::apply(
        [&record](const auto&... f) {
            return std::tuple<decltype(f.list_value(record))...>(f.list_value(record)...);
        },
        fields);
}

// The record as a list row: a list filled from an array of records finds
// this by argument-dependent lookup and takes the values in column order.
inline auto dw_fields(const s_libentry& entry) {
    return record_values(entry, s_libentry_fields);
}

}  // namespace tarnvik
