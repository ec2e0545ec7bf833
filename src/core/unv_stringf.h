#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnvik {

// A text that may be null, which differs from the empty text: an operation
// given a null operand yields null, and a null test counts as false.
using nullable_string = std::optional<QString>;
// An array of texts. Element i (counted from 1) is at index i - 1; writing
// behind the last element grows the array.
using string_array = std::vector<nullable_string>;

// The text functions shared by the menu routing, the DDE command parser, the
// list services, the object search and the library analysis. Stateless:
// every instance behaves alike. Positions are 1-based; comparisons exact,
// except that the splitting functions match their separator in any case.
class unv_stringf {
public:
    // `as_input` with every occurrence of `as_search` replaced, left to right,
    // never searching a replacement again. A null input gives the empty text, a
    // null search text a copy, a null replacement null once an occurrence is found.
    nullable_string uf_replace_all(const nullable_string& as_input,
                                   const nullable_string& as_search,
                                   const nullable_string& as_replace) const;
    // The last position at or after al_start (below 1 counts as 1) at which
    // as_searchfor occurs, overlaps included; 0 for none or for a null or
    // empty text or search text; -1 when al_start lies past the end.
    int32_t uf_rpos(const nullable_string& as_string, const nullable_string& as_searchfor,
                    std::optional<int32_t> al_start) const;
    // Whether an element equals ls_find; null never equals anything.
    bool uf_exists(const string_array& ls_array, const nullable_string& ls_find) const;
    // Replaces every occurrence in place and returns the count; -1, changing
    // nothing, for a null or empty text, a null or empty search text or a null
    // replacement. An empty replacement deletes.
    int16_t uf_replace(nullable_string& as_string, const nullable_string& as_search,
                       const nullable_string& as_replace) const;
    // The text before the first separator; as_source keeps what follows the
    // separator, or becomes empty when there is none. Null in, null out.
    nullable_string of_gettoken(nullable_string& as_source,
                                const nullable_string& as_separator) const;
    // Splits at every separator, matched in any letter case; elements keep
    // their case and blanks. Writes elements 1 to the count and leaves any
    // above it. Null for a null source or separator, 0 for a blank source
    // (the array untouched in both cases).
    std::optional<int32_t> of_explode(const nullable_string& as_source,
                                      const nullable_string& as_seperator,
                                      string_array& as_array) const;
    // The number of occurrences, overlapping ones included; 0 for null.
    int32_t of_substr_count(const nullable_string& as_string,
                            const nullable_string& as_substr) const;
    // The same as of_explode.
    std::optional<int32_t> of_parsetoarray(nullable_string as_source,
                                           const nullable_string& as_delimiter,
                                           string_array& as_array) const;
    // Fills each placeholder "{i}" with element i, in the order of i; a null
    // element leaves its placeholder.
    nullable_string of_format(nullable_string as_source, const string_array& as_params) const;
};

}  // namespace tarnvik
