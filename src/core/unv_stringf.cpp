/*
 * Searches, counts, replaces and splits nullable texts with 1-based helper functions, where a
 * found position of 0 means no match. The functions settle null operands before they dereference
 * them, and the loops differ mainly in where the next search starts: one character on to count
 * overlaps, or behind the whole match to consume it. of_format relies on uf_replace and
 * of_parsetoarray on of_explode, so a change to either reaches its caller too.
 */
#include "core/unv_stringf.h"

#include <algorithm>
#include <limits>

#include "base/text_functions.h"

namespace tarnvik {

nullable_string unv_stringf::uf_replace_all(const nullable_string& as_input,
                                            const nullable_string& as_search,
                                            const nullable_string& as_replace) const {
    if (!as_input)
        return QString();
    if (!as_search)
        return as_input;
    const QString& input = *as_input;
    const QString& search = *as_search;
    QString result;
    qsizetype copy_from = 1;
    qsizetype at = pos(input, search, 1);
    // Tested once before the loop, which may then dereference as_replace freely; without a match
    // the null replacement does no harm.
    if (at > 0 && !as_replace)
        return std::nullopt;
    while (at > 0) {
        // Copies the stretch between two matches. For "a-b-c" and "-", matches at 2 and 4 copy "a"
        // and "b", and copy_from ends at 5 for the tail "c".
        result += mid(input, copy_from, at - copy_from);
        result += *as_replace;
        copy_from = at + search.size();
        at = pos(input, search, copy_from);
    }
    if (!input.isEmpty())
        result += mid(input, copy_from, input.size() + 1 - copy_from);
    return result;
}

int32_t unv_stringf::uf_rpos(const nullable_string& as_string, const nullable_string& as_searchfor,
                             std::optional<int32_t> al_start) const {
    if (!as_string || as_string->isEmpty() || !as_searchfor || as_searchfor->isEmpty())
        return 0;
    if (!al_start)
        return 0;
    const qsizetype start = std::max<int32_t>(*al_start, 1);
    if (start > as_string->size())
        return -1;
    qsizetype last = 0;
    // Stepping by one character finds overlapping matches: "aa" in "aaa" is met at 1 and 2, so the
    // result is 2.
    for (qsizetype at = pos(*as_string, *as_searchfor, start); at > 0;
         at = pos(*as_string, *as_searchfor, at + 1))
        last = at;
    return static_cast<int32_t>(last);
}

bool unv_stringf::uf_exists(const string_array& ls_array, const nullable_string& ls_find) const {
    // Two empty optionals compare equal, so without this test a null search would match a null
    // element.
    if (!ls_find)
        return false;
    return std::any_of(ls_array.begin(), ls_array.end(),
                       [&](const nullable_string& element) { return element == ls_find; });
}

int16_t unv_stringf::uf_replace(nullable_string& as_string, const nullable_string& as_search,
                                const nullable_string& as_replace) const {
    if (!as_string || as_string->isEmpty() || !as_search || as_search->isEmpty() || !as_replace)
        return -1;
    QString& text = *as_string;
    int32_t count = 0;
    qsizetype start = 1;
    for (qsizetype at = pos(text, *as_search, start); at > 0; at = pos(text, *as_search, start)) {
        text = replace(text, at, as_search->size(), *as_replace);
        // The search resumes behind the inserted text. Replacing "a" by "aa" would otherwise find
        // its own output again and never end.
        start = at + as_replace->size();
        ++count;
    }
    // The count is a 16-bit number; beyond its range every occurrence is
    // still replaced and the count stays at its largest value.
    return static_cast<int16_t>(std::min<int32_t>(count, std::numeric_limits<int16_t>::max()));
}

nullable_string unv_stringf::of_gettoken(nullable_string& as_source,
                                         const nullable_string& as_separator) const {
    if (!as_source || !as_separator) {
        as_source = std::nullopt;
        return std::nullopt;
    }
    // A copy, because as_source is overwritten before the token is cut from the original text.
    const QString source = *as_source;
    const qsizetype at = pos(source, *as_separator);
    if (at == 0) {
        as_source = QString();
        return source;
    }
    // For "a,b,c" and ",", at is 2 and the last 5 - 2 + 1 - 1 = 3 characters, "b,c", remain. "a,"
    // leaves the empty text, just as "a" does, so a caller cannot tell a trailing separator from
    // none.
    as_source = right(source, source.size() - at + 1 - as_separator->size());
    return left(source, at - 1);
}

std::optional<int32_t> unv_stringf::of_explode(const nullable_string& as_source,
                                               const nullable_string& as_seperator,
                                               string_array& as_array) const {
    if (!as_source || !as_seperator)
        return std::nullopt;
    const QString& source = *as_source;
    if (trim(source).isEmpty())
        return 0;
    // Search in upper-cased copies, which keep every position, so that the
    // separator matches in any case while the elements keep theirs.
    const QString upper_source = upper(source);
    const QString upper_separator = upper(*as_seperator);
    const qsizetype n = as_seperator->size();
    int32_t count = 0;
    qsizetype start = 1;
    const auto store = [&](QString element) {
        ++count;
        // The array grows only when the next element lies behind its end and never shrinks, so
        // callers must go by the returned count, not by the array's size.
        if (static_cast<std::size_t>(count) > as_array.size())
            as_array.resize(count);
        as_array[count - 1] = std::move(element);
    };
    for (qsizetype at = pos(upper_source, upper_separator); at > 0;
         at = pos(upper_source, upper_separator, start)) {
        store(mid(source, start, at - start));
        start = at + n;
    }
    // Only a non-empty rest is stored: "a,b," gives 2 elements, while "a,,b" gives 3 with an empty
    // one in the middle.
    const QString rest = mid(source, start);
    if (!rest.isEmpty())
        store(rest);
    return count;
}

int32_t unv_stringf::of_substr_count(const nullable_string& as_string,
                                     const nullable_string& as_substr) const {
    if (!as_string || !as_substr)
        return 0;
    int32_t count = 0;
    for (qsizetype at = pos(*as_string, *as_substr); at > 0;
         at = pos(*as_string, *as_substr, at + 1))
        ++count;
    return count;
}

std::optional<int32_t> unv_stringf::of_parsetoarray(nullable_string as_source,
                                                    const nullable_string& as_delimiter,
                                                    string_array& as_array) const {
    // as_source is the function's own copy, so writing to as_array cannot change the text being
    // split, even if it came from that array.
    return of_explode(as_source, as_delimiter, as_array);
}

nullable_string unv_stringf::of_format(nullable_string as_source,
                                       const string_array& as_params) const {
    for (std::size_t i = 0; i < as_params.size(); ++i) {
        const QString placeholder = QStringLiteral("{%1}").arg(i + 1);
        // Each pass searches the result of the one before, so a "{2}" brought in by element 1 is
        // filled by element 2. The ignored result is -1 for a null element or source, which leaves
        // the text as it was.
        uf_replace(as_source, placeholder, as_params[i]);
    }
    return as_source;
}

}  // namespace tarnvik
