#include "core/n_pb_pblraw.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/local_time.h"
#include "base/text_functions.h"
#include "core/library_format.h"
#include "core/library_locator.h"
#include "core/library_walk.h"
#include "core/node_entries.h"
#include "core/object_info_header.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// The root node block: right behind the header and the first bitmap block.
int64_t root_node_offset(int64_t library_start, encoding form) {
    return library_start + format::root_at(form == encoding::utf16le);
}

// One directory entry as the scans read it.
struct entry_fields {
    uint32_t first_block = 0;  // a file offset, unsigned as every link
    int32_t size = 0;
    uint32_t time = 0;
    int16_t comment_length = 0;  // a negative stored value counts as 0
    QString name;
};

// A node block where damage in it is noted: its file offset, or below 0 when
// the caller does not know it (nothing is noted then).
struct node_place {
    library_damage* damage = nullptr;
    int64_t offset = -1;

    void note(damage_kind kind) const {
        if (damage && offset >= 0)
            damage->note(kind, offset, damage_walk::node_tree);
    }
};

// Calls visit(entry) for the entries of one node block, in stored order, up
// to the count at offset 20, until visit returns true. The scan ends at a
// position that does not hold "ENT*" and at an entry whose fixed fields or
// name do not lie wholly inside the block; nothing outside the block is read.
// Either end before the count is damage of the node block.
template <typename Visit>
bool scan_entries(const QByteArray& node_bytes, encoding form, Visit visit,
                  const node_place& place = {}) {
    const byte_view node = byte_view(node_bytes).slice(0, format::node_size);
    const format::entry_layout& layout = format::entry_of(form == encoding::utf16le);
    const qsizetype fixed = layout.name();  // tag, version, link, size, time, two lengths
    const int16_t count = node.i16(format::node_entry_count_at).value_or(0);
    qsizetype at = format::node_first_entry_at;
    for (int i = 1; i <= count; ++i) {
        if (!node.has_tag(at, format::entry_tag)) {
            place.note(damage_kind::entry_without_tag);
            break;
        }
        if (!node.contains(at, fixed)) {
            place.note(damage_kind::bad_length);
            break;
        }
        entry_fields entry;
        entry.first_block = *node.u32(at + layout.first_block);
        entry.size = *node.i32(at + layout.size());
        entry.time = *node.u32(at + layout.time());
        entry.comment_length = std::max<int16_t>(*node.i16(at + layout.comment_length()), 0);
        const int16_t name_length = *node.i16(at + layout.name_length());
        if (name_length < 0 || !node.contains(at + fixed, name_length)) {
            place.note(damage_kind::bad_length);
            break;
        }
        entry.name = decode_text(node.slice(at + fixed, name_length).bytes(), form);
        if (visit(entry))
            return true;
        at += fixed + name_length;
    }
    return false;
}

// The first entry of one node block with the name, exact and whole.
std::optional<entry_fields> find_in_node(const QByteArray& node, encoding form, const QString& name,
                                         const node_place& place = {}) {
    std::optional<entry_fields> found;
    const auto match = [&](const entry_fields& entry) {
        if (entry.name != name)
            return false;
        found = entry;
        return true;
    };
    scan_entries(node, form, match, place);
    return found;
}

// The first entry with the name in walk order below `root`, and the node
// block that holds it; no node block is read after that one.
struct found_entry {
    entry_fields entry;
    int64_t node = 0;
};
std::optional<found_entry> find_in_tree(int16_t file, int64_t root, encoding form,
                                        const QString& name, const damage_note& note = {}) {
    std::optional<found_entry> found;
    walk_nodes(
        file, root,
        [&](int64_t offset, const QByteArray& node) {
            if (const auto entry = find_in_node(node, form, name, {note.record, offset}))
                found = found_entry{*entry, offset};
            return found.has_value();
        },
        note);
    return found;
}

// The one loop behind the three forms of reading a chain. The chain is
// bounded by the file from the library start on (0 where the caller does not
// know it); a chain that passes the bound fails as one that loops does. The
// first block's offset is unsigned, as the links are. An entry's chain is
// read with the size its entry states, and fails where it does not hold it
// (see walk_chain).
int32_t read_chain(int16_t file, uint32_t offset, QByteArray& data,
                   std::optional<int32_t> max_bytes, bool accept_short_blocks,
                   int64_t library_start = 0, const damage_note& note = {},
                   std::optional<int64_t> entry_size = std::nullopt) {
    data.clear();
    int64_t bytes_left = max_bytes.value_or(0);
    if (max_bytes && bytes_left < 1)
        return 0;
    const auto read = [&](int64_t at, QByteArray& block) {
        const int64_t landed = file_seek(file, at);
        if (accept_short_blocks ? landed < 1 : landed != at)
            return false;
        const int64_t count = file_read(file, block, format::block_size);
        return accept_short_blocks ? count >= 1 : count >= format::block_size;
    };
    const auto take = [&](QByteArrayView payload, int64_t claimed) {
        if (!max_bytes) {
            data.append(payload);
            return true;
        }
        // The bound counts the bytes a block claims, even those it cannot hold.
        const int64_t wanted = std::min(claimed, bytes_left);
        data.append(payload.first(std::min<qsizetype>(payload.size(), wanted)));
        bytes_left -= wanted;
        return bytes_left >= 1;
    };
    const chain_end end = walk_chain(int64_t{offset}, chain_bounds_of_file(file, library_start),
                                     read, take, note, entry_size);
    if (end != chain_end::complete)
        return -1;
    return static_cast<int32_t>(
        std::min<qsizetype>(data.size(), std::numeric_limits<int32_t>::max()));
}

// How an entry name files into the records.
struct entry_kind {
    QString entry_name;  // the name without a known extension
    QString object_type;
    bool compiled = true;
    bool known = false;
};

// Indexes records by name and type, so that merging many entries costs no
// pass over all records per entry. Finds the first record of a name and type
// among those indexed, as a scan from the first record would.
class record_index {
public:
    explicit record_index(std::vector<s_pb_direntry>& records) : records_(records) {
        // From the last record back, so that the first of a name and type wins.
        for (auto i = static_cast<qsizetype>(records_.size()) - 1; i >= 0; --i)
            index_.insert({records_[i].s_objectname, records_[i].s_objecttype}, i);
    }
    std::optional<qsizetype> find(const QString& name, const QString& type) const {
        const auto it = index_.constFind({name, type});
        if (it == index_.constEnd())
            return std::nullopt;
        return *it;
    }
    qsizetype append(s_pb_direntry record) {
        records_.push_back(std::move(record));
        const qsizetype at = static_cast<qsizetype>(records_.size()) - 1;
        const auto key = std::pair{records_.back().s_objectname, records_.back().s_objecttype};
        if (!index_.contains(key))
            index_.insert(key, at);
        return at;
    }
    std::vector<s_pb_direntry>& records() { return records_; }

private:
    std::vector<s_pb_direntry>& records_;
    QHash<std::pair<QString, QString>, qsizetype> index_;
};

entry_kind classify(const std::array<QString, 26>& knowntypes, const QString& name) {
    entry_kind kind;
    kind.entry_name = name;
    const qsizetype dot = last_pos(name, u".");
    if (dot < 1)
        return kind;
    kind.object_type = mid(name, dot + 1);
    if (kind.object_type.size() != 3)
        return kind;
    const auto it = std::find(knowntypes.begin(), knowntypes.end(), kind.object_type);
    if (it == knowntypes.end())
        return kind;
    const auto index = it - knowntypes.begin() + 1;  // counted from 1: odd source, even compiled
    kind.known = true;
    kind.entry_name = left(name, dot - 1);
    kind.compiled = index % 2 == 0;
    if (kind.compiled && !knowntypes[index - 2].isEmpty())
        kind.object_type = knowntypes[index - 2];
    return kind;
}

void fill(s_pb_direntry& record, const entry_kind& kind, const std::optional<QDateTime>& time,
          int32_t size, int32_t offset, const QString& comment) {
    if (kind.compiled) {
        record.dt_compiled = time;
        record.l_compiledsize = size;
        record.l_compiledoffset = offset;
    } else {
        record.dt_modified = time;
        record.l_sourcesize = size;
        record.l_sourceoffset = offset;
        record.s_comment = comment;
    }
}

s_pb_direntry new_record(const entry_kind& kind, const QString& whole_name) {
    s_pb_direntry record;
    record.s_objectname = kind.entry_name.isEmpty() ? whole_name : kind.entry_name;
    record.s_objecttype = kind.object_type;
    return record;
}

}  // namespace

n_pb_pblraw::n_pb_pblraw()
    : is_knowntypes{"srd", "dwo", "sru", "udo", "srw", "win", "srm", "men", "sra",
                    "apl", "srf", "fun", "srs", "str", "srp", "?",   "srj", "?",
                    "srx", "xxy", "srq", "?",   "pra", "",    "prp", ""} {}

int16_t n_pb_pblraw::of_readhdrinfo(int16_t ai_filenum, int64_t& al_liboffset,
                                    encoding& ae_encoding) const {
    QFile* device = file_device(ai_filenum);
    if (!device)
        return -1;
    const auto location = locate_library(*device, &damage_);
    if (!location)
        return -1;
    al_liboffset = location->offset;
    ae_encoding = location->unicode ? encoding::utf16le : encoding::ansi;
    file_seek(ai_filenum, location->offset + 8);  // behind the bytes read last
    return 1;
}

int32_t n_pb_pblraw::of_readrawdata(const QString& as_filename, int32_t al_offset,
                                    QByteArray& abl_data) const {
    damage_ = {};
    abl_data.clear();
    // The offset's 32 bits are unsigned: only 0 names no chain.
    if (al_offset == 0)
        return 0;
    const scoped_file file(as_filename);
    if (!file.is_open())
        return -1;
    return read_chain(file.number(), static_cast<uint32_t>(al_offset), abl_data, std::nullopt, true,
                      0, {&damage_, damage_walk::entry_chain});
}

int32_t n_pb_pblraw::of_readrawdata(int16_t ai_filenum, int32_t al_offset,
                                    QByteArray& abl_data) const {
    return read_chain(ai_filenum, static_cast<uint32_t>(al_offset), abl_data, std::nullopt, false,
                      0, {&damage_, damage_walk::entry_chain});
}

int32_t n_pb_pblraw::of_readrawdata(int16_t ai_filenum, int32_t al_offset, QByteArray& abl_data,
                                    int32_t al_maxbytes) const {
    return read_chain(ai_filenum, static_cast<uint32_t>(al_offset), abl_data, al_maxbytes, false, 0,
                      {&damage_, damage_walk::entry_chain});
}

std::optional<QDateTime> n_pb_pblraw::of_unix2localdatetime(uint32_t aul_unixdate) const {
    if (aul_unixdate == 0)
        return std::nullopt;
    return local_datetime_of_unix(aul_unixdate);
}

int16_t n_pb_pblraw::of_findinnode(int16_t, const QByteArray& abl_node, encoding ae_encoding,
                                   const std::optional<QString>& as_objectname, int32_t& al_offset,
                                   int32_t& al_size, std::optional<QDateTime>& adt_modified) const {
    if (!as_objectname)
        return 0;
    const auto found = find_in_node(abl_node, ae_encoding, *as_objectname);
    if (!found)
        return 0;
    al_offset = static_cast<int32_t>(found->first_block);  // its 32 bits
    al_size = found->size;
    adt_modified = of_unix2localdatetime(found->time);
    return 1;
}

int16_t n_pb_pblraw::of_readnodeandfind(int16_t ai_filenum, encoding ae_encoding,
                                        int32_t al_nodeoffset,
                                        const std::optional<QString>& as_objectname,
                                        int32_t& al_offset, int32_t& al_size,
                                        std::optional<QDateTime>& adt_modified) const {
    if (!as_objectname)
        return 0;
    const auto found = find_in_tree(ai_filenum, static_cast<uint32_t>(al_nodeoffset), ae_encoding,
                                    *as_objectname, {&damage_, damage_walk::node_tree});
    if (!found)
        return 0;
    al_offset = static_cast<int32_t>(found->entry.first_block);  // its 32 bits
    al_size = found->entry.size;
    adt_modified = of_unix2localdatetime(found->entry.time);
    return 1;
}

int16_t n_pb_pblraw::of_getbinarydata(const QString& as_filename,
                                      const std::optional<QString>& as_objectname,
                                      QByteArray& abl_data) const {
    damage_ = {};
    const scoped_file file(as_filename);
    if (!file.is_open())
        return -1;
    int64_t ll_hdroffset = 0;
    encoding le_encoding = encoding::ansi;
    if (of_readhdrinfo(file.number(), ll_hdroffset, le_encoding) != 1 || !as_objectname)
        return 0;
    const int64_t root = root_node_offset(ll_hdroffset, le_encoding);
    const auto found = find_in_tree(file.number(), root, le_encoding, *as_objectname,
                                    {&damage_, damage_walk::node_tree, ll_hdroffset});
    if (!found)
        return 0;
    // A record whose size no chain of its own holds names no data of its
    // own: told at its node block, as the open tells it.
    if (entry_outgrows_its_chain(found->entry.first_block, found->entry.size,
                                 found->entry.comment_length, le_encoding)) {
        damage_.note(damage_kind::size_without_chain, found->node, damage_walk::node_tree);
        return -1;
    }
    // The chain holds the comment first, then the object's data. It is read
    // as the whole-chain form reads it, bounded by the library's own bytes.
    // A walk goes on past a block without its tag or with a length it cannot
    // hold: what the chain's own record says, not the count, tells whether
    // the bytes are the entry's.
    QByteArray payload;
    library_damage chain_damage;
    const int32_t read = read_chain(
        file.number(), found->entry.first_block, payload, std::nullopt, false, ll_hdroffset,
        {&chain_damage, damage_walk::entry_chain, found->node}, found->entry.size);
    damage_.note(chain_damage);
    const qsizetype comment_bytes =
        qsizetype{found->entry.comment_length} * char_width(le_encoding);
    // A chain read whole holds the size exactly, the comment within it.
    if (read < 0 || !chain_damage.sound() || payload.size() < comment_bytes)
        return -1;
    abl_data = payload.sliced(comment_bytes);
    return 1;
}

int16_t n_pb_pblraw::of_entries_as_listed(const QString& as_filename,
                                          const std::vector<s_libentry>& astr_listed,
                                          library_damage* listed_damage) const {
    damage_ = {};
    if (listed_damage != nullptr)
        *listed_damage = {};
    if (astr_listed.empty())
        return 1;
    const scoped_file file(as_filename);
    if (!file.is_open())
        return -1;
    int64_t ll_hdroffset = 0;
    encoding le_encoding = encoding::ansi;
    if (of_readhdrinfo(file.number(), ll_hdroffset, le_encoding) != 1)
        return 0;
    const int64_t root = root_node_offset(ll_hdroffset, le_encoding);
    // Each entry as its node record holds it: name, first block (its 32
    // bits), size and time (0 for none), which the listed record keeps.
    using record = std::tuple<QString, uint32_t, int32_t, uint32_t>;
    std::set<record> wanted;
    for (const s_libentry& listed : astr_listed) {
        const uint32_t time =
            listed.dt_node ? static_cast<uint32_t>(listed.dt_node->toSecsSinceEpoch()) : 0;
        wanted.insert(
            {listed.s_objectname, static_cast<uint32_t>(listed.ul_offset), listed.l_size, time});
    }
    // Where a record's name stands in it.
    const int64_t name_at = format::entry_of(le_encoding != encoding::ansi).name();
    // A node's entries are read as the list reads them, so that every row it
    // shows, also one past its node's count, is found here.
    walk_nodes(file.number(), root,
               [&](int64_t offset, const QByteArray& node_bytes) {
                   const byte_view node(node_bytes);
                   damage_.note(node_entry_damage(node, le_encoding, offset));
                   return read_node_entries(node, le_encoding, [&](const node_entry& entry) {
                       const bool listed = wanted.erase({entry.name, entry.first_block, entry.size,
                                                         entry.time}) != 0;
                       if (listed && listed_damage != nullptr) {
                           // A size its chain cannot hold: the open tells it at the
                           // node block too (see node_entry_damage).
                           if (entry_outgrows_its_chain(entry.first_block, entry.size,
                                                        entry.comment_length, le_encoding))
                               listed_damage->note(damage_kind::size_without_chain, offset,
                                                   damage_walk::node_tree);
                           // A name as stored that is not the entry's whole name:
                           // an action would write or show the entry under it.
                           if (!name_ends_at_its_length(
                                   node.slice(entry.at + name_at, entry.name_length), le_encoding))
                               listed_damage->note(damage_kind::name_not_ended, offset,
                                                   damage_walk::node_tree);
                       }
                       return wanted.empty();
                   });
               },
               {&damage_, damage_walk::node_tree, ll_hdroffset});
    return wanted.empty() ? 1 : 0;
}

namespace {

// Merges every entry of one node block, with its comment read from the head
// of its chain, into the indexed records. Damage is noted at the node block
// when its place is known.
void parse_node_into(const n_pb_pblraw& reader, const std::array<QString, 26>& knowntypes,
                     int16_t file, const QByteArray& node, encoding form, record_index& index,
                     const node_place& place = {}) {
    const int w = char_width(form);
    QByteArray comment_bytes;
    const auto merge = [&](const entry_fields& entry) {
        QString comment;
        if (entry.comment_length >= 1) {
            if (place.offset >= 0) {
                read_chain(file, entry.first_block, comment_bytes,
                           int32_t{entry.comment_length} * w, false, 0,
                           {place.damage, damage_walk::entry_chain, place.offset}, entry.size);
            } else {
                reader.of_readrawdata(file, static_cast<int32_t>(entry.first_block), comment_bytes,
                                      int32_t{entry.comment_length} * w);
            }
            comment = decode_text(comment_bytes, form);
        }
        const auto time = reader.of_unix2localdatetime(entry.time);
        if (trim(entry.name).isEmpty())
            return false;
        const entry_kind kind = classify(knowntypes, entry.name);
        std::optional<qsizetype> at;
        if (kind.known)
            at = index.find(kind.entry_name, kind.object_type);
        if (!at)
            at = index.append(new_record(kind, entry.name));
        // The records hold the offset's 32 bits.
        fill(index.records()[*at], kind, time, entry.size, static_cast<int32_t>(entry.first_block),
             comment);
        return false;
    };
    scan_entries(node, form, merge, place);
}

}  // namespace

void n_pb_pblraw::of_parsenode(int16_t ai_filenum, const QByteArray& abl_node, encoding ae_encoding,
                               std::vector<s_pb_direntry>& astr_pb_direntry) const {
    record_index index(astr_pb_direntry);
    parse_node_into(*this, is_knowntypes, ai_filenum, abl_node, ae_encoding, index);
}

void n_pb_pblraw::of_readnode(int16_t ai_filenum, encoding ae_encoding, int32_t al_nodeoffset,
                              std::vector<s_pb_direntry>& astr_pb_direntry) const {
    // The offset's 32 bits are unsigned, as every link's.
    read_tree(ai_filenum, ae_encoding, static_cast<uint32_t>(al_nodeoffset), -1, astr_pb_direntry);
}

void n_pb_pblraw::read_tree(int16_t file, encoding form, int64_t root, int64_t origin,
                            std::vector<s_pb_direntry>& records) const {
    record_index index(records);
    walk_nodes(
        file, root,
        [&](int64_t offset, const QByteArray& node) {
            parse_node_into(*this, is_knowntypes, file, node, form, index, {&damage_, offset});
            return false;
        },
        {&damage_, damage_walk::node_tree, origin});
}

int16_t n_pb_pblraw::of_insertorupdateentry(std::vector<s_pb_direntry>& astr_pb_direntry,
                                            const std::optional<QString>& as_objectname,
                                            const std::optional<QDateTime>& adt_datetime,
                                            int32_t al_size, int32_t al_offset,
                                            const QString& as_comment) const {
    if (!as_objectname || trim(*as_objectname).isEmpty())
        return -1;
    const entry_kind kind = classify(is_knowntypes, *as_objectname);
    auto found = astr_pb_direntry.end();
    if (kind.known) {
        found = std::find_if(astr_pb_direntry.begin(), astr_pb_direntry.end(),
                             [&](const s_pb_direntry& record) {
                                 return record.s_objectname == kind.entry_name &&
                                        record.s_objecttype == kind.object_type;
                             });
    }
    if (found == astr_pb_direntry.end()) {
        astr_pb_direntry.push_back(new_record(kind, *as_objectname));
        found = std::prev(astr_pb_direntry.end());
    }
    fill(*found, kind, adt_datetime, al_size, al_offset, as_comment);
    return 1;
}

int16_t n_pb_pblraw::of_readsccinfo(int16_t ai_filenum, encoding ae_encoding,
                                    std::vector<s_pb_direntry>& astr_pb_direntry) const {
    const int w = char_width(ae_encoding);
    QByteArray header;
    // Both forms' fields lie within the Unicode header's size; a header cut
    // short is told by object_info_of_header.
    if (file_seek(ai_filenum, 0) != 0 ||
        file_read(ai_filenum, header, format::unicode_header.size) < 1)
        return 0;
    const byte_view hdr(header);
    if (!hdr.has_tag(0, format::header_tag))
        return 0;
    // No chain named: a length stated for none is damage, noted there.
    const std::optional<object_info_named> named = object_info_of_header(hdr, 0, w != 1, damage_);
    if (!named)
        return 0;
    const uint32_t ll_scc_offset = named->first_block;
    const auto ll_scc_length = static_cast<int32_t>(named->length);
    // The chain is read with the checks of an entry's, against the length the
    // header states; a record of a damaged chain (also one the walk went on
    // past, such as a block without its tag) may be another's bytes, so such
    // a chain gives no version.
    QByteArray data;
    library_damage met;
    const int32_t read = read_chain(
        ai_filenum, ll_scc_offset, data, std::nullopt, false, 0,
        {&met, damage_walk::object_info, 0, damage_walk::object_info_link}, named->length);
    damage_.note(met);
    if (!met.sound() || read != ll_scc_length)
        return 1;
    const byte_view chain(data);
    if (!chain.has_tag(0, format::scc_tag))
        return 1;

    // Only the records present now take versions; the first of a name and
    // type wins, and a later pair for it overwrites an earlier one.
    QHash<std::pair<QString, QString>, qsizetype> first_record;
    for (qsizetype i = static_cast<qsizetype>(astr_pb_direntry.size()) - 1; i >= 0; --i)
        first_record.insert({astr_pb_direntry[i].s_objectname, astr_pb_direntry[i].s_objecttype},
                            i);
    qsizetype ll_poss = 5;  // 1-based, behind the tag
    const auto next_text = [&] {
        const QString text = decode_text(chain.from(ll_poss - 1).bytes(), ae_encoding);
        ll_poss += (text.size() + 1) * w;
        return text;
    };
    while (ll_poss < ll_scc_length) {
        QString ls_objectname = next_text();
        const QString ls_version = next_text();
        const qsizetype ll_dotpos = last_pos(ls_objectname, u".");
        const QString ls_objecttype = mid(ls_objectname, ll_dotpos + 1);
        ls_objectname = left(ls_objectname, ll_dotpos - 1);
        const auto it = first_record.constFind({ls_objectname, ls_objecttype});
        if (it != first_record.constEnd())
            astr_pb_direntry[*it].s_version = ls_version;
    }
    return 1;
}

QString n_pb_pblraw::of_readstring(int16_t ai_filenum, int32_t al_offset, int32_t al_length,
                                   encoding ae_encoding) const {
    // The offset's 32 bits are unsigned, as every offset in a library.
    const int64_t at = static_cast<uint32_t>(al_offset);
    if (al_length < 1 || file_seek(ai_filenum, at) < 1)
        return {};
    QByteArray data;
    if (file_read(ai_filenum, data, 1024) < 1)
        return {};
    const int64_t bytes = ae_encoding == encoding::ansi
                              ? std::min<int64_t>(al_length, 512)
                              : std::min<int64_t>(2 * int64_t{al_length}, 1024);
    return decode_text(byte_view(data).slice(0, bytes).bytes(), ae_encoding);
}

int16_t n_pb_pblraw::of_librarydirectory(const QString& as_filename,
                                         std::vector<s_pb_direntry>& astr_pb_direntry) const {
    damage_ = {};
    astr_pb_direntry.clear();
    const scoped_file file(as_filename);
    if (!file.is_open())
        return -1;
    int64_t ll_hdroffset = 0;
    encoding le_encoding = encoding::ansi;
    if (of_readhdrinfo(file.number(), ll_hdroffset, le_encoding) == 1) {
        read_tree(file.number(), le_encoding, root_node_offset(ll_hdroffset, le_encoding),
                  ll_hdroffset, astr_pb_direntry);
        if (ll_hdroffset == 0)
            of_readsccinfo(file.number(), le_encoding, astr_pb_direntry);
    }
    // The count is a 16-bit number; a larger directory reports its largest value.
    return static_cast<int16_t>(
        std::min<std::size_t>(astr_pb_direntry.size(), std::numeric_limits<int16_t>::max()));
}

int16_t n_pb_pblraw::of_libraryinfo(const QString& as_filename, encoding& ae_encoding,
                                    std::optional<QDateTime>& adt_date, QString& as_comment) const {
    damage_ = {};
    const scoped_file file(as_filename);
    if (!file.is_open())
        return -1;
    int64_t ll_hdroffset = 0;
    if (of_readhdrinfo(file.number(), ll_hdroffset, ae_encoding) != 1)
        return -1;
    if (file_seek(file.number(), ll_hdroffset) != ll_hdroffset)
        return -1;
    QByteArray lbl_block;
    if (file_read(file.number(), lbl_block, format::unicode_header.size) < 1)
        return -1;
    const int w = char_width(ae_encoding);
    const byte_view header(lbl_block);
    const format::header_fields& fields = format::header_of(w != 1);
    const auto time = header.u32(fields.time);
    if (!time)
        return -1;
    // The comment field holds at most 256 characters; a full one has no NUL
    // and must not run on into the fields behind it.
    adt_date = of_unix2localdatetime(*time);
    as_comment = decode_text(header.slice(fields.comment, format::header_comment_chars * w).bytes(),
                             ae_encoding);
    return 1;
}

}  // namespace tarnvik
