#include "core/library_locator.h"

#include <QFile>
#include <algorithm>

#include "base/byte_view.h"
#include "base/regular_file.h"

namespace tarnvik {

namespace {

constexpr int64_t block_size = 512;
constexpr int64_t tag_read = 8;
constexpr int64_t e_lfanew_at = 60;
constexpr int64_t security_entry = 152;  // from the PE signature, in a PE32 optional header

// Up to n bytes at `at`; fewer where the file ends, none when `at` lies outside it.
QByteArray read_at(QIODevice& file, int64_t at, int64_t n) {
    if (at < 0 || at >= file.size() || !file.seek(at))
        return {};
    return file.read(std::min<int64_t>(n, file.size() - at));
}

// The start a trailer at `at` names, when "TRL*" stands there.
std::optional<int64_t> trailer_start(QIODevice& file, int64_t at) {
    const QByteArray bytes = read_at(file, at, tag_read);
    const byte_view trailer(bytes);
    if (!trailer.has_tag(0, "TRL*"))
        return std::nullopt;
    const auto start = trailer.i32(4);
    if (!start)
        return std::nullopt;
    return *start;
}

}  // namespace

std::optional<library_location> locate_library(QIODevice& file) {
    const int64_t length = file.size();
    const QByteArray first = read_at(file, 0, block_size);
    const byte_view head(first);

    std::optional<int64_t> start;
    if (head.has_tag(0, "HDR*")) {
        start = 0;
    } else {
        if (length >= block_size)
            start = trailer_start(file, length - block_size);
        if (!start) {
            const auto e_lfanew = head.i32(e_lfanew_at);
            if (e_lfanew && *e_lfanew >= 0 && *e_lfanew + security_entry + 4 <= block_size) {
                const auto certificates = head.i32(*e_lfanew + security_entry);
                if (certificates && *certificates - block_size > 0)
                    start = trailer_start(file, *certificates - block_size);
            }
        }
    }
    if (!start)
        return std::nullopt;

    const QByteArray header = read_at(file, *start, tag_read);
    const byte_view at_start(header);
    if (at_start.size() < tag_read || !at_start.has_tag(0, "HDR*"))
        return std::nullopt;
    return library_location{*start, *at_start.u8(5) == 0};
}

std::optional<library_location> locate_library(const QString& filename) {
    QFile file(filename);
    if (!open_regular_file(file))
        return std::nullopt;
    return locate_library(file);
}

}  // namespace tarnvik
