#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace tarnvik {

// Offsets from the start of a file or of an entry's data as hexadecimal text.
// Offsets are 64-bit (a library may pass 4 GiB), while unv_long holds 32 bits,
// so the offset views format and read them here.

// At least eight upper-case digits, zero-padded, more as the value needs them:
// 496 gives "000001F0", 0x100000000 gives "100000000". A negative value, which
// no offset has, shows its 64 bits (sixteen digits).
QString hex_offset_text(int64_t al_offset);

// The number spelled by the leading run of upper-case hexadecimal digits
// ("0"-"9", "A"-"F") of as_text, most significant first; what follows the run
// is not looked at ("000001F0XYZ" reads 496). None when the run is shorter
// than ai_min_digits (a text that starts with a blank or a lower-case digit has
// an empty run) or its value is beyond 2^63 - 1.
std::optional<int64_t> read_hex_offset(QStringView as_text, int ai_min_digits = 8);

}  // namespace tarnvik
