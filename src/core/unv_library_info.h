#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/text_codec.h"
#include "core/s_object_info.h"
#include "core/s_scc_info.h"

namespace tarnvik {

// Splits the payload of a library's object-info chain into records. The chain
// holds either check-out records (library, object name and user name as
// single-byte texts ended by a zero byte, then one state byte) or, when it
// starts with "SCC*", source-control pairs (object name and version). This
// class reads the pairs of an ANSI library; unv_library_info_w those of a
// Unicode library. Check-out records are single-byte text in both forms.
// Positions count from 1; none of the functions keeps state between calls.
class unv_library_info {
public:
    virtual ~unv_library_info() = default;

    void uf_reset() {}
    // Appends one element per check-out record after those already in
    // astr_object_info; the records end at the first empty object name. -1
    // for null data (the array unchanged), else 1.
    int16_t uf_parse(const std::optional<QByteArray>& abl_data,
                     std::vector<s_object_info>& astr_object_info) const;
    // The first position at or after al_offset whose byte, as a one-character
    // text, equals la_char (a zero character finds a zero byte); -1 when there
    // is none, for null data or arguments, and for an offset past the end.
    int32_t uf_pos(const std::optional<QByteArray>& albl_data, std::optional<QChar> la_char,
                   std::optional<int32_t> al_offset) const;
    // 1 when the data begins with "SCC*", else 0 (also for null and short data).
    int16_t uf_getscctype(const std::optional<QByteArray>& abl_data) const;
    // Appends one element per pair read from position 5 while the position
    // lies before the end of the data. -1 for null data (the array
    // unchanged), else 1.
    virtual int32_t uf_parse_scc(const std::optional<QByteArray>& abl_data,
                                 std::vector<s_scc_info>& astr_scc_info) const;

protected:
    // The pairs in the text form of the library: one loop for both forms.
    int32_t parse_scc(const std::optional<QByteArray>& abl_data,
                      std::vector<s_scc_info>& astr_scc_info, encoding form) const;
    // The text in the given form at the 1-based position al_pos up to its
    // terminating zero character (or the end of the data), moving al_pos past
    // the text and the terminator; the empty text at or past the end. A last
    // part of a character (an odd byte in UTF-16LE) is no character: the text
    // ends before it.
    static QString read_text(const QByteArray& abl_data, int64_t& al_pos, encoding form);
};

}  // namespace tarnvik
