#pragma once

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <limits>

namespace tarnvik {

// The text that names the owners of a range of 512-byte blocks, as the
// cross-reference list and the FileMon log view show it: the owners of
// `count` blocks from block `first` on (1-based, as the cross-reference
// numbers them), in block order and joined by "; ". A name is left out while
// it equals the name appended last, blocks without an owner add nothing, and
// every block past the last of the `blocks` there are adds "read over EOF?".
// Empty for a first block outside 1..blocks or a count below 1.
//
// `owner_of(block)` answers the owner's name of a block within 1..blocks as
// a pointer, null for a block without an owner. The callers keep their own
// tables; the rules live only here.

// The names that text holds, in order, handed to `take(name, times)`: a name
// once, and "read over EOF?" once with the number of blocks past the end, so
// that a range far past the end costs no more than one within the file.
template <class OwnerOf, class Take>
void xref_owner_names(int64_t first, int64_t count, int64_t blocks, OwnerOf&& owner_of,
                      Take&& take) {
    if (first < 1 || first > blocks || count < 1)
        return;
    const QString no_name;
    const QString* last_name = &no_name;
    const int64_t in_file = std::min(count, blocks - first + 1);
    for (int64_t b = first; b < first + in_file; ++b) {
        const QString* name = owner_of(b);
        if (name == nullptr)
            continue;
        if (*name != *last_name) {
            take(*name, int64_t{1});
            last_name = name;
        }
    }
    // The blocks past the end leave the last name appended as it is.
    if (count > in_file)
        take(QStringLiteral("read over EOF?"), count - in_file);
}

// The whole text, with "read over EOF?" at most 32,767 times: a range far
// past the end is no reason to build a text of megabytes.
template <class OwnerOf>
QString xref_owner_text(int64_t first, int64_t count, int64_t blocks, OwnerOf&& owner_of) {
    QString result;
    xref_owner_names(first, count, blocks, owner_of, [&](const QString& name, int64_t times) {
        times = std::min<int64_t>(times, std::numeric_limits<int16_t>::max());
        for (int64_t i = 0; i < times; ++i) {
            // The separator stands only between names, not before the first one.
            if (!result.isEmpty())
                result += QStringLiteral("; ");
            result += name;
        }
    });
    return result;
}

// The text with at most `max_names` names; the names past them are counted
// at its end ("; ... and 4,990 more"), so that a range over a whole library,
// or far past its end, makes a line of text and not one name per object.
template <class OwnerOf>
QString xref_owner_text(int64_t first, int64_t count, int64_t blocks, OwnerOf&& owner_of,
                        int64_t max_names) {
    QString result;
    int64_t named = 0, more = 0;
    const auto append = [&](const QString& text) {
        if (!result.isEmpty())
            result += QStringLiteral("; ");
        result += text;
    };
    xref_owner_names(first, count, blocks, owner_of, [&](const QString& name, int64_t times) {
        const int64_t now = std::clamp<int64_t>(max_names - named, 0, times);
        for (int64_t i = 0; i < now; ++i)
            append(name);
        named += now;
        more += times - now;
    });
    if (more > 0)
        append(
            QStringLiteral("... and %1 more")
                .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong{more})));
    return result;
}

}  // namespace tarnvik
