/*
 * Walks a byte buffer with a 1-based position that read_text takes by reference and moves on, so
 * the order of the reads is the record layout. uf_parse and parse_scc both loop over it, and
 * running out of data shows up as empty texts rather than an error. The public uf_parse_scc only
 * picks the character width for parse_scc.
 */
#include "core/unv_library_info.h"

#include "base/text_codec.h"

namespace tarnvik {

QString unv_library_info::read_text(const QByteArray& abl_data, int64_t& al_pos, encoding form) {
    const int64_t size = abl_data.size();
    if (al_pos < 1 || al_pos > size)
        return {};
    const int64_t width = char_width(form);
    const auto is_zero_character = [&abl_data, width](int64_t at) {
        for (int64_t i = at; i < at + width; ++i)
            if (abl_data.at(static_cast<qsizetype>(i)) != '\0')
                return false;
        return true;
    };
    const int64_t start = al_pos - 1;
    int64_t end = start;
    // Steps by whole characters from the start, so in UTF-16LE the bytes 41 00 00 00 end at offset
    // 2, not at the zero half of the first character.
    while (end + width <= size && !is_zero_character(end))
        end += width;
    // For "ab", a zero byte and "c" read from position 1, end is 2 and the position becomes 4,
    // that of "c". Without a terminator it lands past the data, so the next read returns empty.
    al_pos = end + width + 1;  // past the text and its zero character
    return decode_text(QByteArrayView(abl_data).sliced(start, end - start), form);
}

int16_t unv_library_info::uf_parse(const std::optional<QByteArray>& abl_data,
                                   std::vector<s_object_info>& astr_object_info) const {
    if (!abl_data)
        return -1;
    const QByteArray& data = *abl_data;
    int64_t ll_pos = 1;
    for (;;) {
        s_object_info lstr_info;
        lstr_info.s_library = read_text(data, ll_pos, encoding::ansi);
        lstr_info.s_objectname = read_text(data, ll_pos, encoding::ansi);
        // Also ends the loop when the data runs out, since reads past the end give empty texts;
        // the library name just read is dropped.
        if (lstr_info.s_objectname.isEmpty())
            return 1;
        lstr_info.s_username = read_text(data, ll_pos, encoding::ansi);
        // A missing state byte and a zero byte both give the empty text.
        if (ll_pos >= 1 && ll_pos <= data.size())
            lstr_info.c_info = decode_ansi(QByteArrayView(data).sliced(ll_pos - 1, 1));
        ++ll_pos;
        astr_object_info.push_back(std::move(lstr_info));
    }
}

int32_t unv_library_info::uf_pos(const std::optional<QByteArray>& albl_data,
                                 std::optional<QChar> la_char,
                                 std::optional<int32_t> al_offset) const {
    if (!albl_data || !la_char || !al_offset)
        return -1;
    const QByteArray& data = *albl_data;
    if (*al_offset > data.size())
        return -1;
    // A zero character reads as the empty text, as a zero byte does.
    const QString wanted = la_char->isNull() ? QString() : QString(*la_char);
    // Offsets of zero or below start at position 1.
    for (int64_t pos = std::max<int32_t>(*al_offset, 1); pos <= data.size(); ++pos) {
        if (decode_ansi(QByteArrayView(data).sliced(pos - 1, 1)) == wanted)
            return static_cast<int32_t>(pos);
    }
    return -1;
}

int16_t unv_library_info::uf_getscctype(const std::optional<QByteArray>& abl_data) const {
    return abl_data && abl_data->startsWith("SCC*") ? 1 : 0;
}

int32_t unv_library_info::uf_parse_scc(const std::optional<QByteArray>& abl_data,
                                       std::vector<s_scc_info>& astr_scc_info) const {
    return parse_scc(abl_data, astr_scc_info, encoding::ansi);
}

int32_t unv_library_info::parse_scc(const std::optional<QByteArray>& abl_data,
                                    std::vector<s_scc_info>& astr_scc_info, encoding form) const {
    if (!abl_data)
        return -1;
    const QByteArray& data = *abl_data;
    // The tag fills positions 1 to 4.
    int64_t ll_pos = 5;
    while (ll_pos < data.size()) {
        s_scc_info lstr_scc;
        lstr_scc.s_objectname = read_text(data, ll_pos, form);
        lstr_scc.s_version = read_text(data, ll_pos, form);
        astr_scc_info.push_back(std::move(lstr_scc));
    }
    return 1;
}

}  // namespace tarnvik
