#include "core/unv_entity.h"

#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <utility>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/heap_memory.h"
#include "base/text_codec.h"
#include "core/first_block_claims.h"
#include "core/library_format.h"
#include "core/library_walk.h"
#include "core/n_pb_datetime.h"
#include "core/xref_owner_chains.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// Decimal digits as their number; any other text 0.
int32_t digits_value(const QString& text) {
    if (text.isEmpty())
        return 0;
    int32_t value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// A compiled object's header, in the chain's payload right behind the
// comment; offsets from its first byte.
namespace compiled {
// A class: the version code, the system class id (further out for version
// code 79) and the modification and regeneration times, seconds since 1970.
inline constexpr int64_t version_code_at = 0;  // 16-bit
inline constexpr int64_t class_id_at = 4;      // 16-bit
inline constexpr int16_t code_79 = 79;
inline constexpr int64_t class_id_at_code_79 = 32;
inline constexpr int64_t modified_at = 12;  // 32-bit
inline constexpr int64_t regenerated_at = 16;
inline constexpr int64_t class_span = 34;  // the bytes these fields reach
// A DataWindow: its header text, such as "PDW1250", names the major version
// in two digits and the minor one in one.
inline constexpr int64_t dw_major_at = 3;
inline constexpr int64_t dw_major_width = 2;
inline constexpr int64_t dw_minor_at = 5;
inline constexpr int64_t dw_minor_width = 1;
inline constexpr int64_t dw_span = dw_minor_at + dw_minor_width;
}  // namespace compiled

// A DataWindow source begins with "release ", 8 characters, and its release
// text, of which 5 characters tell the version ("12.5;", "9;...").
constexpr int64_t release_word_chars = 8;
constexpr int32_t release_chars = 5;

// How many bytes from the start of a row's chain payload its fields need:
// the comment, and the compiled header or the release text behind it.
int64_t payload_wanted(const s_libentry& entry, int64_t charsize) {
    const int64_t comment_bytes = std::max<int64_t>(entry.i_comment_len, 0) * charsize;
    if (entry.s_filetype == u"PCode")
        return comment_bytes + compiled::class_span;
    if (entry.s_filetype == u"DWO")
        return comment_bytes + compiled::dw_span;
    if (entry.s_filetype == u"Source" && entry.s_objecttype == u"Datawindow")
        return comment_bytes + (release_word_chars + release_chars) * charsize;
    return comment_bytes;
}

}  // namespace

unv_entity::unv_entity() : pbversion_(&snv_pbversion()) {}

unv_entity::unv_entity(const unv_pbversion& anv_pbversion) : pbversion_(&anv_pbversion) {}

const unv_pbversion& unv_entity::snv_pbversion() {
    static const unv_pbversion shared;
    return shared;
}

QString unv_entity::getblobstring(const QByteArray& abl_data, int32_t al_offset,
                                  int32_t al_len) const {
    return decode_ansi(mid1(abl_data, al_offset, al_len));
}

void unv_entity::uf_parse_entry_information(
    int16_t ai_filenum, std::vector<s_libentry>& astr_libentry, library_damage* damage,
    std::vector<library_damage>* row_damage,
    const std::function<bool(int64_t done, int64_t total)>& progress) const {
    const n_pb_datetime lnv_pb_datetime;
    bytes_read_ = 0;
    // One 512-byte block per row, all over the file: positioned reads of the
    // open file's descriptor take one system call a block and leave the
    // file's own buffer alone. (A map of the file would be faster, but another
    // program that shortens the library meanwhile would end this one.)
    QFile* device = file_device(ai_filenum);
    const int descriptor = device ? device->handle() : -1;
    // Up to one block at the offset into `block`: false when nothing could be
    // read. A block that is no data block is read all the same, so that the
    // walk tells it as every reader of a chain does; the row takes nothing
    // from it (see `take` below).
    const auto read = [&](int64_t at, QByteArray& block) {
        if (descriptor < 0) {
            if (file_seek(ai_filenum, at) != at ||
                file_read(ai_filenum, block, format::block_size) < 1)
                return false;
        } else {
            block.resize(format::block_size);
            const ssize_t count = ::pread(descriptor, block.data(), format::block_size, at);
            block.resize(std::max<qsizetype>(count, 0));
        }
        bytes_read_ += block.size();
        return !block.isEmpty();
    };
    const chain_bounds bounds = chain_bounds_of_file(ai_filenum);
    // The rows' chains are walks of one load: a block is read once, whatever
    // the directory claims, and a chain that runs into a block another row's
    // chain took ends there as damaged. Real libraries give every entry a
    // chain of its own, and read as they would alone.
    chain_reads load(chain_reads::keeping::on_grid);
    const auto rows_total = static_cast<int64_t>(astr_libentry.size());
    // A record per row: a million rows write tens of megabytes of fresh
    // memory, which asks for the Cancel as the claims below do, told that no
    // row is read yet.
    if (row_damage &&
        !assign_while_still_wanted(*row_damage, astr_libentry.size(), library_damage{},
                                   [&] { return !progress || progress(0, rows_total); }))
        return;
    // Whatever the load met in the blocks it read is told, as the
    // cross-reference and the entry actions tell it of the same blocks: a
    // block two rows name, the file's bound, a block past the end of the
    // file or cut by it (a library cut short), a block that is no data block
    // (a first block in the header, at a node block or off the grid), a link
    // back to a block the row's chain read, and a chain that does not hold
    // its entry's size as far as the load reads it.
    const auto tell = [&](const library_damage& met) {
        if (damage)
            damage->note(met);
    };
    // The block a row's data starts at: 0 for none. The record holds the
    // offset's 32 bits: 2^31 and more are offsets past 2 GiB.
    const auto first_of = [](const s_libentry& entry) {
        return static_cast<int64_t>(static_cast<uint32_t>(entry.ul_offset));
    };
    // Row i's walk is number i + 1.
    const auto walk_of = [](std::size_t i) { return static_cast<int64_t>(i) + 1; };

    // The claims tell that no row is read yet.
    const std::optional<std::vector<bool>> claimed = claim_first_blocks(
        load, astr_libentry.size(), bounds.payload,
        [&](std::size_t i) { return first_of(astr_libentry[i]); },
        [&](std::size_t i, std::size_t other, int64_t first) {
            const library_damage shared{damage_kind::shared_block, first, damage_walk::entry_chain};
            tell(shared);
            if (row_damage)
                (*row_damage)[i] = (*row_damage)[other] = shared;
        },
        [&] { return !progress || progress(0, rows_total); });
    if (!claimed)
        return;
    const std::vector<bool>& met_at_first = *claimed;

    // Told every few hundred rows: often enough for a progress bar and
    // Cancel on a library of hundreds of thousands of entries.
    constexpr int64_t rows_per_report = 256;
    for (std::size_t i = 0; i < astr_libentry.size(); ++i) {
        const auto rows_done = static_cast<int64_t>(i);
        if (progress && rows_done % rows_per_report == 0 && !progress(rows_done, rows_total))
            return;
        s_libentry& entry = astr_libentry[i];
        entry.i_blocks = 0;
        const int64_t first = first_of(entry);
        // A row without data, or one whose first block another row names,
        // gives up here.
        if (first == 0 || met_at_first[i])
            continue;
        const int64_t wanted = payload_wanted(entry, il_charsize);
        // The first block's bytes behind its header, whatever length it
        // states: the chain's payload as far as most rows need it. A comment
        // longer than the first block holds goes on in the next blocks of a
        // chain whose first block was read whole, and the object's header
        // behind it.
        QByteArray payload;
        bool first_read = false;
        const auto take = [&](QByteArrayView part, int64_t) {
            // The row's fields come from data blocks only: its chain ends
            // before a block that is no data block.
            if (!byte_view(load.block).has_tag(0, format::data_tag))
                return false;
            if (!std::exchange(first_read, true)) {
                const QByteArray& block = load.block;
                const bool more = block.size() == format::block_size &&
                                  block.size() - format::data_payload_at < wanted;
                // The walk reads the next block into the same buffer: a row
                // that goes on keeps a copy of the first.
                if (more)
                    payload = block.mid(format::data_payload_at);
                else if (block.size() > format::data_payload_at)
                    payload = QByteArray::fromRawData(block.constData() + format::data_payload_at,
                                                      block.size() - format::data_payload_at);
                return more;
            }
            payload.append(part.first(std::min<qsizetype>(part.size(), wanted - payload.size())));
            return payload.size() < wanted;
        };
        library_damage met;
        walk_chain(first, bounds, load, read, take, {&met, damage_walk::entry_chain}, walk_of(i),
                   entry.l_size);
        tell(met);
        // A chain that ran into another's block would show that entry's data
        // under this row's name.
        if (row_damage && met.kind == damage_kind::shared_block)
            (*row_damage)[i] = met;
        if (!first_read)
            continue;
        parse_entry_data(payload, entry, lnv_pb_datetime);
        entry.i_blocks = 1;
    }
    // Every row read: the read's progress reaches its end.
    if (progress)
        progress(rows_total, rows_total);
}

void unv_entity::parse_entry_data(const QByteArray& payload, s_libentry& entry,
                                  const n_pb_datetime& datetime) const {
    const byte_view data(payload);
    // The comment comes first; a length below 0 names no place for what
    // follows it, and the fields there count as absent.
    const int64_t comment_bytes = static_cast<int64_t>(entry.i_comment_len) * il_charsize;
    const byte_view header = comment_bytes >= 0 ? data.from(comment_bytes) : byte_view();
    const bool comment_shown = entry.i_libversion >= 500 || entry.i_libversion == 400;
    bool times = entry.i_libversion >= 500;

    if (entry.s_filetype == u"PCode") {
        const std::optional<int16_t> version_code = header.i16(compiled::version_code_at);
        const std::optional<int16_t> class_id =
            header.i16(version_code == compiled::code_79 ? compiled::class_id_at_code_79
                                                         : compiled::class_id_at);
        entry.s_pbversion = pbversion_->of_getpbversion(version_code);
        if (version_code && class_id)
            pbversion_->of_getsystemclass(*version_code, *class_id, entry.s_systemclass);
        else
            entry.s_systemclass = QString();
    } else if (entry.s_filetype == u"DWO") {
        // Without its whole header in the bytes read, a DataWindow tells no
        // version ("PB ??", as a class without its version code), where the
        // digits that are not there would make "PB 0.0", which no object has.
        if (header.contains(0, compiled::dw_span)) {
            const int32_t major = digits_value(
                decode_ansi(header.slice(compiled::dw_major_at, compiled::dw_major_width).bytes()));
            const int32_t minor = digits_value(
                decode_ansi(header.slice(compiled::dw_minor_at, compiled::dw_minor_width).bytes()));
            entry.s_pbversion = QStringLiteral("PB %1.%2").arg(major).arg(minor);
        } else {
            entry.s_pbversion = pbversion_->of_getpbversion(std::nullopt);
        }
        times = false;
    } else {
        times = false;
    }

    entry.dt_modified.reset();
    entry.dt_regenerate.reset();
    if (times) {
        if (const auto modified = header.u32(compiled::modified_at))
            entry.dt_modified = datetime.of_unix2localdatetime(*modified);
        if (const auto regenerated = header.u32(compiled::regenerated_at))
            entry.dt_regenerate = datetime.of_unix2localdatetime(*regenerated);
    }

    if (entry.s_filetype == u"Source" && entry.s_objecttype == u"Datawindow" &&
        comment_bytes >= 0) {
        // The release text follows the comment and the 8 characters of
        // "release ", in every library version.
        const int64_t at = 1 + comment_bytes + release_word_chars * il_charsize;
        QString ls_pbversion = getblobstring(payload, static_cast<int32_t>(at), release_chars);
        const qsizetype semicolon = ls_pbversion.indexOf(u';');
        if (semicolon >= 0) {
            ls_pbversion = QStringLiteral("PB ") + ls_pbversion.left(semicolon);
            if (!ls_pbversion.contains(u'.'))
                ls_pbversion += QStringLiteral(".0");
            entry.s_pbversion = ls_pbversion;
        }
    }

    // A comment longer than the entry's size would be read from its data or
    // from past its chain, often another entry's: none is shown (the open
    // tells the record at its node block).
    if (entry.i_comment_len >= 1 && comment_shown && comment_bytes <= entry.l_size)
        entry.s_comment = getblobstring(payload, 1, entry.i_comment_len);
}

int32_t unv_entity::uf_build_xref_information(std::vector<s_xref_libentry>& astr_xref_libentry,
                                              std::vector<s_xref_block>& astr_xref_block,
                                              const std::function<bool()>& still_wanted) const {
    const bool walked = walk_owner_chains(
        static_cast<int64_t>(astr_xref_libentry.size()),
        static_cast<int64_t>(astr_xref_block.size()),
        [&](int64_t j) -> int64_t {
            return astr_xref_libentry[static_cast<std::size_t>(j - 1)].l_first_block;
        },
        [&](int64_t b) -> int64_t {
            return astr_xref_block[static_cast<std::size_t>(b - 1)].l_next_block;
        },
        [&](int64_t b, int32_t j) {
            astr_xref_block[static_cast<std::size_t>(b - 1)].i_object_idx = j;
        },
        [&] { return !still_wanted || still_wanted(); });
    return walked ? 1 : 0;
}

}  // namespace tarnvik
