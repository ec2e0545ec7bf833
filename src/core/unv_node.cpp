#include "core/unv_node.h"

#include <QHash>
#include <QString>
#include <vector>

#include "base/ask_pace.h"
#include "base/byte_view.h"
#include "base/heap_memory.h"
#include "core/library_format.h"
#include "core/n_pb_datetime.h"
#include "core/node_entries.h"
#include "core/unv_long.h"

namespace tarnvik {

namespace {

namespace format = library_format;

const format::entry_layout& layout_of(encoding form) {
    return format::entry_of(form != encoding::ansi);
}

// The version characters as a number: decimal digits only ("0600" gives 600),
// anything else 0. The text ends at the first zero character; digits are the
// same code units in both forms, so no text is built.
int16_t version_number(const byte_view& field, encoding form) {
    const qsizetype width = form == encoding::ansi ? 1 : 2;
    int value = 0;
    qsizetype digits = 0;
    for (qsizetype at = 0; at + width <= field.size(); at += width) {
        const uint16_t c = width == 1 ? field.u8(at).value_or(0) : field.u16(at).value_or(0);
        if (c == 0)
            break;
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c - u'0');
        ++digits;
    }
    return digits == 0 ? 0 : static_cast<int16_t>(value);
}

struct kind_row {
    QString extension;
    QString objecttype;
    QString filetype;
    int32_t code;
};

// In the order of comparison; the first equal extension decides. Built once,
// so that every row shares the texts instead of making its own.
const std::vector<kind_row>& kinds() {
    static const QString pbsource = QStringLiteral("Source");
    static const QString pbpcode = QStringLiteral("PCode");
    static const QString pbdwo = QStringLiteral("DWO");
    static const QString pbsetup = QStringLiteral("Setup");
    static const QString pbexe = QStringLiteral("Objectlist");
    static const QString pbbinary = QStringLiteral("Binary");
    static const std::vector<kind_row> rows{
        {"sra", "Application", pbsource, 1},
        {"apl", "Application", pbpcode, 101},
        {"pra", "Application", pbsetup, 2},
        {"srd", "Datawindow", pbsource, 3},
        {"dwo", "Datawindow", pbdwo, 103},
        {"exe", "Executable", pbexe, 104},
        {"srf", "Function", pbsource, 5},
        {"fun", "Function", pbpcode, 105},
        {"srm", "Menu", pbsource, 6},
        {"men", "Menu", pbpcode, 106},
        {"srq", "Query", pbsource, 7},
        {"?", "Query", pbpcode, 107},
        {"srp", "Pipeline", pbsource, 9},
        {"srj", "Project", pbsource, 10},
        {"srs", "Structure", pbsource, 11},
        {"str", "Structure", pbpcode, 111},
        {"sru", "Userobject", pbsource, 12},
        {"udo", "Userobject", pbpcode, 112},
        {"srw", "Window", pbsource, 13},
        {"win", "Window", pbpcode, 113},
        {"srx", "Proxy", pbsource, 0},
        {"xxy", "Proxy", pbbinary, 0},
        {"prp", "PRPInfo", pbsetup, 0},
        // Any other extension.
        {QString(), pbbinary, pbbinary, 0},
    };
    return rows;
}

const kind_row& kind_of(const QString& name) {
    const std::vector<kind_row>& rows = kinds();
    // The extensions are distinct, so a lookup finds the row that a search
    // in table order would.
    static const QHash<QStringView, std::size_t> by_extension = [&rows] {
        QHash<QStringView, std::size_t> index;
        for (std::size_t i = 0; i + 1 < rows.size(); ++i)
            index.insert(QStringView(rows[i].extension), i);
        return index;
    }();
    // The text after the last "."; the whole name when there is none.
    const QStringView extension = QStringView(name).mid(name.lastIndexOf(u'.') + 1);
    const auto it = by_extension.constFind(extension);
    return it == by_extension.constEnd() ? rows.back() : rows[it.value()];
}

// Whether the making stops here, after `done` rows (owners): `progress`,
// told `made` of `total` nodes, is asked every unv_node::rows_per_ask of
// them and sooner once the pace's time has come, never before the first,
// and says no.
bool stopped_by(const unv_node::parse_progress& progress, std::size_t done, ask_pace& pace,
                int64_t made, int64_t total) {
    return progress && done > 0 && (done % unv_node::rows_per_ask == 0 || pace.due()) &&
           !progress(made, total);
}

}  // namespace

void unv_node::uf_reset() {
    for (int32_t i = 0; i < ii_cnt; ++i)
        iblb_node[static_cast<std::size_t>(i)].clear();
    ii_cnt = 0;
    ii_actual_node = 0;
}

void unv_node::uf_add_block(const QByteArray& ablb_block) {
    if (ii_actual_node < 1)
        return;
    iblb_node[static_cast<std::size_t>(ii_actual_node - 1)].append(ablb_block);
}

void unv_node::uf_first_block(const QByteArray& albl_block) {
    ++ii_actual_node;
    ++ii_cnt;
    const auto index = static_cast<std::size_t>(ii_actual_node - 1);
    if (index < iblb_node.size())
        iblb_node[index] = albl_block;
    else
        iblb_node.push_back(albl_block);
}

QByteArray unv_node::uf_node(int32_t ai_index) const {
    if (ai_index < 1 || ai_index > ii_cnt)
        return {};
    return iblb_node[static_cast<std::size_t>(ai_index - 1)];
}

int16_t unv_node::uf_parse(std::vector<s_libentry>& astr_libentry) const {
    return parse_rows_while_still_wanted(astr_libentry, {});
}

int32_t unv_node::uf_parse_xref(std::vector<s_xref_libentry>& astr_xref_libentry) const {
    return parse_owners_while_still_wanted(astr_xref_libentry, {});
}

int16_t unv_node::parse_rows_while_still_wanted(std::vector<s_libentry>& astr_libentry,
                                                const parse_progress& progress) const {
    const encoding form = this->form();
    const format::entry_layout& at = layout_of(form);
    unv_long lnv_long;
    const n_pb_datetime lnv_pb_datetime;
    std::size_t row = 0;
    bool stopped = progress && !progress(0, ii_cnt);
    if (stopped)
        return 0;
    // Room for every row is made first, from the records counted without
    // their names: rows that grow the array as they come move hundreds of
    // thousands of rows at once, in a step no Cancel can enter. A million
    // records take a while to count too: the count asks as the making does,
    // told that no node is made yet. The room is asked in large pages: a
    // million rows are hundreds of megabytes, written once here and let go
    // of at once by their list, and in small pages both cost the reading
    // thread stretches of tens of milliseconds on a busy machine.
    std::size_t rows = 0;
    // One pace for the counting and the making: the time since the last
    // question runs on from the one into the other.
    ask_pace pace;
    for (int32_t i = 0; i < ii_cnt && !stopped; ++i)
        read_node_entries<false>(byte_view(iblb_node[static_cast<std::size_t>(i)]), form,
                                 [&](const node_entry&) {
                                     ++rows;
                                     stopped = stopped_by(progress, rows, pace, 0, ii_cnt);
                                     return stopped;
                                 });
    if (stopped)
        return 0;
    reserve_in_large_pages(astr_libentry, rows);
    for (int32_t i = 0; i < ii_cnt && !stopped; ++i) {
        const byte_view node(iblb_node[static_cast<std::size_t>(i)]);
        read_node_entries(node, form, [&](const node_entry& read) {
            // Asked between rows, not between nodes: a node holds as many
            // entries as its bytes have room for. A row's cost varies (its
            // local time, its texts, the fresh memory it is written to):
            // asked by the time gone too.
            if (stopped_by(progress, row, pace, i, ii_cnt)) {
                stopped = true;
                return true;
            }
            if (row == astr_libentry.size())
                astr_libentry.emplace_back();
            s_libentry& entry = astr_libentry[row++];
            lnv_long.uf_set(read.first_block);
            uf_get_objecttypeinfo(read.name, entry.s_objecttype, entry.s_filetype);
            entry.s_objectname = read.name;
            entry.i_libversion =
                version_number(node.slice(read.at + at.version_at, at.version_width), form);
            entry.dt_node = lnv_pb_datetime.of_unix2localdatetime(read.time);
            entry.ul_offset = static_cast<int32_t>(read.first_block);
            entry.s_offset = lnv_long.uf_get_hexstring();
            entry.l_size = read.size;
            entry.i_comment_len = read.comment_length;
            return false;
        });
    }
    // Every node made into rows: the making's progress reaches its end.
    if (!stopped && progress)
        stopped = !progress(ii_cnt, ii_cnt);
    return stopped ? 0 : 1;
}

int32_t unv_node::parse_owners_while_still_wanted(std::vector<s_xref_libentry>& astr_xref_libentry,
                                                  const parse_progress& progress) const {
    const encoding form = this->form();
    std::size_t made = 0;
    bool stopped = false;
    ask_pace pace;
    for (int32_t i = 0; i < ii_cnt && !stopped; ++i) {
        const byte_view node(iblb_node[static_cast<std::size_t>(i)]);
        // The object list's own reading: one owner per row it shows, named
        // alike, also on a damaged node.
        read_node_entries(node, form, [&](const node_entry& read) {
            if (stopped_by(progress, made, pace, i, ii_cnt)) {
                stopped = true;
                return true;
            }
            // The owners grow with the entries read, asking as they move
            // into more room: half a million owners moved at once hold a
            // Cancel up for hundreds of milliseconds.
            if (!room_for_one_more_while_still_wanted(
                    astr_xref_libentry, [&] { return !progress || progress(i, ii_cnt); })) {
                stopped = true;
                return true;
            }
            ++made;
            s_xref_libentry owner;
            owner.i_objectid = static_cast<int32_t>(astr_xref_libentry.size() + 1);
            owner.s_objectname = read.name;
            // Offset 0 names no block: an entry without data must not take
            // over the block at the start of the file. The offset is
            // unsigned, so data past 2 GiB keeps its owner; the last block
            // 32 bits reach is 8,388,608.
            owner.l_first_block =
                read.first_block == 0
                    ? 0
                    : static_cast<int32_t>(read.first_block / format::block_size + 1);
            astr_xref_libentry.push_back(std::move(owner));
            return false;
        });
    }
    return stopped ? 0 : ii_cnt + 1;
}

int32_t unv_node::uf_get_objecttype(const QString& as_objectname) const {
    return kind_of(as_objectname).code;
}

int32_t unv_node::uf_get_objecttypeinfo(const QString& as_objectname, QString& as_objecttype,
                                        QString& as_filetype) const {
    const kind_row& row = kind_of(as_objectname);
    as_objecttype = row.objecttype;
    as_filetype = row.filetype;
    return 0;
}

}  // namespace tarnvik
