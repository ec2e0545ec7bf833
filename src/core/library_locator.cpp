#include "core/library_locator.h"

#include <QFile>
#include <algorithm>

#include "base/byte_view.h"
#include "base/regular_file.h"
#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/library_walk.h"

namespace tarnvik {

namespace {

namespace format = library_format;

constexpr int64_t tag_read = 8;
constexpr int64_t e_lfanew_at = 60;
constexpr int64_t security_entry = 152;  // from the PE signature, in a PE32 optional header

// Up to n bytes at `at`; fewer where the file ends, none when `at` lies outside it.
QByteArray read_at(QIODevice& file, int64_t at, int64_t n) {
    if (at < 0 || at >= file.size() || !file.seek(at))
        return {};
    return file.read(std::min<int64_t>(n, file.size() - at));
}

// A start and the trailer that names it (-1 for none: the start at 0).
struct named_start {
    int64_t start = 0;
    int64_t trailer = -1;
};

// The start a trailer at `at` names, when "TRL*" stands there.
std::optional<named_start> trailer_start(QIODevice& file, int64_t at) {
    const QByteArray bytes = read_at(file, at, tag_read);
    const byte_view trailer(bytes);
    if (!trailer.has_tag(0, format::trailer_tag))
        return std::nullopt;
    // The start is a file offset, unsigned as every link of the format.
    const auto start = trailer.u32(format::trailer_start_at);
    if (!start)
        return std::nullopt;
    return named_start{int64_t{*start}, at};
}

}  // namespace

std::optional<library_location> locate_library(QIODevice& file, library_damage* damage) {
    const int64_t length = file.size();
    const QByteArray first = read_at(file, 0, format::block_size);
    const byte_view head(first);

    std::optional<named_start> start;
    if (head.has_tag(0, format::header_tag)) {
        start = named_start{};
    } else {
        if (length >= format::block_size)
            start = trailer_start(file, length - format::block_size);
        if (!start) {
            const auto e_lfanew = head.i32(e_lfanew_at);
            if (e_lfanew && *e_lfanew >= 0 &&
                *e_lfanew + security_entry + 4 <= format::block_size) {
                // The certificate table's file offset is unsigned: a signed
                // file may be larger than 2 GiB.
                const auto certificates = head.u32(*e_lfanew + security_entry);
                if (certificates && int64_t{*certificates} - format::block_size > 0)
                    start = trailer_start(file, int64_t{*certificates} - format::block_size);
            }
        }
    }
    if (!start)
        return std::nullopt;

    const QByteArray header = read_at(file, start->start, tag_read);
    const byte_view at_start(header);
    if (at_start.size() < tag_read || !at_start.has_tag(0, format::header_tag)) {
        if (damage) {
            // A fault of the link lies in the trailer, one of the header in
            // the header.
            if (start->start >= length)
                damage->note(damage_kind::link_past_end, start->trailer, damage_walk::location);
            else if (start->start + tag_read > length)
                damage->note(damage_kind::unreadable_block, start->start, damage_walk::location);
            else
                // Named by what stands there: a link a block or two off
                // meets the bitmap or the root node block.
                damage->note(block_met(start->start, start->start,
                                       [&](int64_t at) -> uint32_t {
                                           return byte_view(read_at(file, at, format::tag_size))
                                               .u32(0)
                                               .value_or(0);
                                       }),
                             start->start, damage_walk::location);
        }
        return std::nullopt;
    }
    const bool unicode = *at_start.u8(format::unicode_flag_at) == 0;
    // A file that ends before its root node block begins is cut inside the
    // library's head, its header and the first bitmap behind it: the header
    // is what is cut, not a link of it.
    if (damage && start->start + format::root_at(unicode) >= length)
        damage->note(damage_kind::unreadable_block, start->start, damage_walk::location);
    return library_location{start->start, unicode};
}

std::optional<library_location> locate_library(const QString& filename, library_damage* damage) {
    QFile file(filename);
    if (!open_regular_file(file))
        return std::nullopt;
    return locate_library(file, damage);
}

}  // namespace tarnvik
