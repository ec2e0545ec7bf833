#include "core/unv_entity.h"

#include <unistd.h>
#include <QFile>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/text_codec.h"
#include "core/library_format.h"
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

void unv_entity::uf_parse_entry_information(int16_t ai_filenum,
                                            std::vector<s_libentry>& astr_libentry) const {
    const n_pb_datetime lnv_pb_datetime;
    // One 512-byte block per row, all over the file: positioned reads of the
    // open file's descriptor take one system call a row and leave the file's
    // own buffer alone. (A map of the file would be faster, but another
    // program that shortens the library meanwhile would end this one.)
    QFile* device = file_device(ai_filenum);
    const int descriptor = device ? device->handle() : -1;
    char buffer[format::block_size];

    QByteArray lbl_file;
    for (s_libentry& entry : astr_libentry) {
        entry.i_blocks = 0;
        // A row whose block cannot be read gives up here. The record holds
        // the offset's 32 bits: 2^31 and more are offsets past 2 GiB.
        const int64_t first = static_cast<uint32_t>(entry.ul_offset);
        if (first == 0)
            continue;
        if (descriptor >= 0) {
            const ssize_t count = ::pread(descriptor, buffer, format::block_size, first);
            if (count < 1)
                continue;
            lbl_file = QByteArray::fromRawData(buffer, static_cast<qsizetype>(count));
        } else if (file_seek(ai_filenum, first) < 0 ||
                   file_read(ai_filenum, lbl_file, format::block_size) < 1) {
            continue;
        }
        if (!byte_view(lbl_file).has_tag(0, format::data_tag))
            continue;
        parse_first_block(lbl_file, entry, lnv_pb_datetime);
        entry.i_blocks = 1;
    }
}

void unv_entity::parse_first_block(const QByteArray& block, s_libentry& entry,
                                   const n_pb_datetime& datetime) const {
    const byte_view data(block);
    // Positions counted from 1: 11, 23 and 27 are the offsets 10, 22 and 26.
    int64_t ll_comment_offset = 11;
    int64_t ll_modified_offset = 0;
    int64_t ll_regenerated_offset = 0;
    if (entry.i_libversion >= 500) {
        ll_modified_offset = 23;
        ll_regenerated_offset = 27;
    } else if (entry.i_libversion != 400) {
        ll_comment_offset = 0;
    }

    if (entry.s_filetype == u"PCode") {
        const std::optional<int16_t> version_code = data.i16(10);
        const std::optional<int16_t> class_id = data.i16(version_code == 79 ? 42 : 14);
        entry.s_pbversion = pbversion_->of_getpbversion(version_code);
        if (version_code && class_id)
            pbversion_->of_getsystemclass(*version_code, *class_id, entry.s_systemclass);
        else
            entry.s_systemclass = QString();
    } else if (entry.s_filetype == u"DWO") {
        const int32_t major = digits_value(decode_ansi(data.slice(13, 2).bytes()));
        const int32_t minor = digits_value(decode_ansi(data.slice(15, 1).bytes()));
        entry.s_pbversion = QStringLiteral("PB %1.%2").arg(major).arg(minor);
        ll_modified_offset = 0;
    } else {
        ll_modified_offset = 0;
    }

    entry.dt_modified.reset();
    entry.dt_regenerate.reset();
    if (ll_modified_offset >= 1) {
        if (const auto modified = data.u32(ll_modified_offset - 1))
            entry.dt_modified = datetime.of_unix2localdatetime(*modified);
        if (const auto regenerated = data.u32(ll_regenerated_offset - 1))
            entry.dt_regenerate = datetime.of_unix2localdatetime(*regenerated);
    }

    if (entry.s_filetype == u"Source" && entry.s_objecttype == u"Datawindow") {
        // The release text follows the comment and the 8 characters of
        // "release ", counted from offset 10 in every library version.
        const int64_t at = 11 + (static_cast<int64_t>(entry.i_comment_len) + 8) * il_charsize;
        QString ls_pbversion = at >= 1 && at <= INT32_MAX
                                   ? getblobstring(block, static_cast<int32_t>(at), 5)
                                   : QString();
        const qsizetype semicolon = ls_pbversion.indexOf(u';');
        if (semicolon >= 0) {
            ls_pbversion = QStringLiteral("PB ") + ls_pbversion.left(semicolon);
            if (!ls_pbversion.contains(u'.'))
                ls_pbversion += QStringLiteral(".0");
            entry.s_pbversion = ls_pbversion;
        }
    }

    if (entry.i_comment_len >= 1 && ll_comment_offset >= 1)
        entry.s_comment =
            getblobstring(block, static_cast<int32_t>(ll_comment_offset), entry.i_comment_len);
}

int32_t unv_entity::uf_build_xref_information(std::vector<s_xref_libentry>& astr_xref_libentry,
                                              std::vector<s_xref_block>& astr_xref_block,
                                              library_damage* damage,
                                              int64_t first_chain_owner) const {
    walk_owner_chains(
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
        damage, first_chain_owner);
    return 1;
}

}  // namespace tarnvik
