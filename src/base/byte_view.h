#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/byte_order.h"

namespace tarnvik {

// A window over bytes that never reads outside them. Offsets are 0-based; a
// field that does not lie wholly inside the bytes reads as an empty optional.
// The view does not own the bytes: they must outlive it.
class byte_view {
public:
    byte_view() = default;
    explicit byte_view(QByteArrayView bytes) : bytes_(bytes) {}

    qsizetype size() const { return bytes_.size(); }
    bool empty() const { return bytes_.isEmpty(); }
    QByteArrayView bytes() const { return bytes_; }

    // Whether the n bytes from `at` lie inside the view.
    bool contains(qsizetype at, qsizetype n) const {
        return at >= 0 && n >= 0 && at <= size() && n <= size() - at;
    }

    // Defined here, so that a reader's loop over many blocks inlines them.
    std::optional<uint8_t> u8(qsizetype at) const {
        if (!contains(at, 1))
            return std::nullopt;
        return static_cast<uint8_t>(bytes_[at]);
    }
    std::optional<int16_t> i16(qsizetype at) const {
        if (!contains(at, 2))
            return std::nullopt;
        return static_cast<int16_t>(load_le16(bytes_.data() + at));
    }
    std::optional<uint16_t> u16(qsizetype at) const {
        if (!contains(at, 2))
            return std::nullopt;
        return load_le16(bytes_.data() + at);
    }
    std::optional<int32_t> i32(qsizetype at) const {
        if (!contains(at, 4))
            return std::nullopt;
        return static_cast<int32_t>(load_le32(bytes_.data() + at));
    }
    std::optional<uint32_t> u32(qsizetype at) const {
        if (!contains(at, 4))
            return std::nullopt;
        return load_le32(bytes_.data() + at);
    }

    // Whether the bytes at `at` are exactly `tag` (a block tag such as "NOD*").
    bool has_tag(qsizetype at, std::string_view tag) const;

    // The n bytes from `at`, clipped to the view: fewer where it ends, none
    // when `at` lies outside it or n is below 1.
    byte_view slice(qsizetype at, qsizetype n) const;
    // The bytes from `at` to the end; none when `at` lies outside the view.
    byte_view from(qsizetype at) const;

private:
    QByteArrayView bytes_;
};

// The run time's cut of a byte string: up to n bytes from the 1-based position
// pos; fewer where the bytes end first; none when pos is below 1 or past the
// end, or n is below 1.
QByteArray mid1(QByteArrayView bytes, int64_t pos, int64_t n);
// All bytes from the 1-based position pos to the end.
QByteArray mid1(QByteArrayView bytes, int64_t pos);

}  // namespace tarnvik
