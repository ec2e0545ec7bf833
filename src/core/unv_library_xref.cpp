// The block cross-reference of unv_library: the scan of a library file's
// whole blocks in file order, the owners stamped along their chains, the
// walk of the entries' chains for their damage, and the owners of a range of
// blocks; the block owners that FileMon's look-up keeps come from the same
// scan.
#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/byte_view.h"
#include "base/file_access.h"
#include "base/heap_memory.h"
#include "base/regular_file.h"
#include "core/block_window.h"
#include "core/first_block_claims.h"
#include "core/library_format.h"
#include "core/library_walk.h"
#include "core/node_entries.h"
#include "core/retold_progress.h"
#include "core/unv_entity.h"
#include "core/unv_library.h"
#include "core/unv_node.h"
#include "core/xref_owner_chains.h"
#include "core/xref_owner_text.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// Hands out a file's whole 512-byte blocks from its start, a large piece at a
// time, reading the next piece on a thread of its own while the caller looks
// at the current one: copying a large file's bytes and parsing them then
// overlap. The reader owns the file until it is destroyed. Where no thread can
// be started, the pieces are read when they are asked for.
class read_ahead {
public:
    read_ahead(QFile& file, int64_t length, int64_t piece)
        : file_(file), length_(length), piece_(piece) {
        for (auto& b : buffers_)
            b.bytes = QByteArray(static_cast<qsizetype>(piece), Qt::Uninitialized);
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }
    ~read_ahead() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }
    read_ahead(const read_ahead&) = delete;
    read_ahead& operator=(const read_ahead&) = delete;

    // The next piece, whole blocks only, valid until the next call; empty at
    // the end of the length or of the file, and after a failed read.
    QByteArrayView next() {
        if (ended_)
            return {};
        std::unique_lock lock(mutex_);
        if (current_ >= 0) {
            buffers_[current_].state = fill_state::free;
            changed_.notify_all();
        }
        current_ = (current_ + 1) % 2;
        buffer& b = buffers_[current_];
        if (!thread_.joinable()) {
            lock.unlock();
            fill(b);
        } else {
            changed_.wait(lock, [&] { return b.state == fill_state::filled; });
        }
        ended_ = b.count == 0;
        return QByteArrayView(b.bytes.constData(), static_cast<qsizetype>(b.count));
    }

private:
    enum class fill_state { free, filled };
    struct buffer {
        QByteArray bytes;
        int64_t count = 0;
        fill_state state = fill_state::free;
    };

    // Reads the piece at the current position into `b`.
    void fill(buffer& b) {
        int64_t count = 0;
        if (at_ < length_ && file_.seek(at_)) {
            const int64_t got = file_.read(b.bytes.data(), std::min(piece_, length_ - at_));
            count = got > 0 ? got / format::block_size * format::block_size : 0;
        }
        at_ += count;
        b.count = count;
        b.state = fill_state::filled;
    }

    void run() {
        for (int k = 0;; k ^= 1) {
            buffer& b = buffers_[k];
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || b.state == fill_state::free; });
                if (stop_)
                    return;
            }
            buffer filled;
            filled.bytes = std::move(b.bytes);
            fill(filled);
            const bool end = filled.count == 0;
            {
                const std::lock_guard lock(mutex_);
                b = std::move(filled);
            }
            changed_.notify_all();
            if (end)
                return;
        }
    }

    QFile& file_;
    const int64_t length_;
    const int64_t piece_;
    int64_t at_ = 0;  // the reading side's position
    buffer buffers_[2];
    int current_ = -1;  // the buffer the caller holds
    bool ended_ = false;
    bool stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
};

// The kinds of block the cross-reference tells apart by their tag.
enum class xref_tag : uint8_t { none, hdr, fre, nod, dat, trl };

// The tag's text, in the enumeration's order, in records that other records
// are copied from: a copy of a shared text costs less than an assignment.
const s_xref_block& xref_template(xref_tag t) {
    static const s_xref_block templates[] = {
        {},
        {.c_blocktype = QStringLiteral("HDR*")},
        {.c_blocktype = QStringLiteral("FRE*")},
        {.c_blocktype = QStringLiteral("NOD*")},
        {.c_blocktype = QStringLiteral("DAT*")},
        {.c_blocktype = QStringLiteral("TRL*")},
    };
    return templates[static_cast<std::size_t>(t)];
}

xref_tag xref_tag_of(const byte_view& block) {
    switch (block.u32(0).value_or(0)) {
        case format::tag_number(format::data_tag):
            return xref_tag::dat;
        case format::tag_number(format::node_tag):
            return xref_tag::nod;
        case format::tag_number(format::free_tag):
            return xref_tag::fre;
        case format::tag_number(format::header_tag):
            return xref_tag::hdr;
        case format::tag_number(format::trailer_tag):
            return xref_tag::trl;
        default:
            return xref_tag::none;
    }
}

// The links of the blocks of a file of `file_size` bytes as block numbers.
struct xref_links {
    int64_t file_size = 0;

    // A link as the node list shows it (see format::listed_link): an offset
    // above 0 becomes the number of the block that holds it (up to 8,388,608
    // for the last offset 32 bits name), 0 stays 0, a value that names no
    // offset stays as the file holds it.
    int32_t block_of(const byte_view& block, qsizetype at) const {
        const int64_t link = format::listed_link(block.u32(at).value_or(0), file_size);
        return static_cast<int32_t>(link > 0 ? link / format::block_size + 1 : link);
    }

    // The block a chain goes on to from `block`: the next data or free-map
    // block, the left child of a node.
    int32_t next_block(const byte_view& block, xref_tag t) const {
        switch (t) {
            case xref_tag::dat:
            case xref_tag::fre:
                return block_of(block, format::data_next_at);
            case xref_tag::nod:
                return block_of(block, format::node_left_at);
            default:
                return 0;
        }
    }
};

// The still_wanted() of a step that follows the scan of the cross-reference's
// `blocks` blocks: the scan's progress asked, told as the whole walk read.
std::function<bool()> still_wanted_as_scanned(const unv_library::walk_progress& progress,
                                              int64_t blocks) {
    const int64_t length = blocks * format::block_size;
    return [&progress, length] { return !progress || progress(length, length); };
}

}  // namespace

// What a chain walk looks at in a block, kept by the scan for every block it
// reads, so that the entries' chains are walked without reading the file a
// second time: whether the block is a data block, and the link and the used
// length where a data block holds them, as the file holds them whatever the
// block is (a chain that runs into a block of another kind reads them there
// too). Eight bytes a block, where the block's records take far more.
struct unv_library::scanned_block {
    uint32_t link = 0;
    int16_t used = 0;
    xref_tag tag = xref_tag::none;
};

template <class Visit>
int16_t unv_library::scan_xref_blocks(Visit&& visit, std::vector<scanned_block>* scanned,
                                      const walk_progress& progress) {
    istr_xref_libentry.clear();
    istr_xref_block.clear();
    if (scanned)
        scanned->clear();
    damage_ = {};
    xref_extent_ = {};
    if (is_filename.isEmpty())
        return -1;
    QFile file(is_filename);
    if (!open_regular_file(file))
        return -1;
    if (!uf_load_lib_info())
        return -1;
    uf_reset_node();

    // Whole blocks only, and none past the first 4 GiB: links are 32-bit
    // offsets, so no block of a library lies further, whatever length the
    // file has (a sparse file is as long as it likes). The caller's limit of
    // records may end the walk sooner. Nothing is set aside for the blocks
    // ahead: the records grow with the blocks read.
    const int64_t file_blocks = file.size() / format::block_size;
    const int64_t whole_blocks = std::min({file_blocks, format::linked_blocks, xref_block_limit_});
    using cut = xref_extent_info::cut;
    xref_extent_ = {file_blocks, whole_blocks,
                    whole_blocks == file_blocks            ? cut::none
                    : whole_blocks < format::linked_blocks ? cut::limit
                                                           : cut::link_reach};
    const xref_links links{file.size()};

    xref_tag last_tag = xref_tag::none;
    std::array<int32_t, 6> tag_owners{};  // by xref_tag
    int64_t buffered = 0;                 // blocks in the current node's buffer
    int16_t l_i_seq = 0;
    int32_t ll_block_cnt = 0;
    const int64_t length = whole_blocks * format::block_size;
    // Told every megabyte: often enough for a progress bar and a Cancel
    // button, rarely enough to cost nothing.
    constexpr int32_t blocks_per_report = (1 << 20) / format::block_size;
    const auto still_wanted = [&] {
        return !progress || progress(int64_t{ll_block_cnt} * format::block_size, length);
    };
    const auto stopped = [&] {
        if (still_wanted())
            return false;
        // The records read so far go, with their room.
        drop_xref();
        return true;
    };
    if (stopped())
        return 0;
    // A node the file ends inside, whether its "NOD*" block is whole or not,
    // is damage; one the limit of records cut short lies whole in the file.
    // (The node's entry records are checked by the walk of the tree from the
    // library's root, at the library's own offsets, as every view checks
    // them.)
    const auto cut_node = [&](int64_t at) { return at + format::node_size > file.size(); };
    // The reader owns the file until it goes, before the file's last bytes
    // are looked at.
    for (read_ahead pieces(file, length, std::min<int64_t>(length, int64_t{4} << 20));;) {
        const QByteArrayView piece = pieces.next();
        if (piece.isEmpty())
            break;
        for (qsizetype at = 0; at + format::block_size <= piece.size(); at += format::block_size) {
            if (ll_block_cnt % blocks_per_report == 0 && ll_block_cnt > 0 && stopped())
                return 0;
            const QByteArrayView bytes = piece.sliced(at, format::block_size);
            const byte_view block(bytes);
            const int64_t block_at = int64_t{ll_block_cnt} * format::block_size;
            ++ll_block_cnt;
            const xref_tag t = xref_tag_of(block);
            if (t == xref_tag::nod && cut_node(block_at))
                damage_.note(damage_kind::unreadable_block, block_at, damage_walk::node_tree);
            // A node's buffer holds its "NOD*" block and the blocks after it
            // up to and including the next one with another known tag, but
            // no more than a node block and one block beyond: entries never
            // reach further, and a damaged file with a long untagged run
            // behind a node must not be copied into memory whole.
            if (t == xref_tag::nod) {
                inv_node->uf_first_block(bytes.toByteArray());
                buffered = 1;
                l_i_seq = 0;
            } else if (last_tag == xref_tag::nod &&
                       buffered < format::node_size / format::block_size + 1) {
                inv_node->uf_add_block(bytes.toByteArray());
                ++buffered;
            }
            if (t != xref_tag::none)
                last_tag = t;

            int16_t seq = 0;
            if (last_tag == xref_tag::nod && l_i_seq < std::numeric_limits<int16_t>::max())
                seq = ++l_i_seq;
            // Data blocks are stamped by their owners' chains after the scan.
            // A tag's owner, once it has one, keeps its place among the
            // owners: it is looked for among them once, not with every block.
            int32_t owner = 0;
            if (t != xref_tag::none && t != xref_tag::dat) {
                int32_t& known = tag_owners[static_cast<std::size_t>(t)];
                if (known == 0)
                    known = uf_add_xref_object(xref_template(t).c_blocktype, ll_block_cnt);
                owner = known;
            }
            // What the walk keeps grows as it reads, and asks for the Cancel
            // as it grows (see room_for_one_more_while_still_wanted).
            if (!visit(block, t, ll_block_cnt, seq, owner, links, still_wanted) ||
                (scanned && !room_for_one_more_while_still_wanted(*scanned, still_wanted))) {
                drop_xref();
                return 0;
            }
            if (scanned)
                scanned->push_back({block.u32(format::data_next_at).value_or(0),
                                    block.i16(format::data_used_at).value_or(0), t});
        }
    }

    // The scan's progress reaches its end, as far as the file held its blocks.
    if (stopped())
        return 0;
    if (xref_extent_.why == cut::none && file.size() > length && cut_node(length) &&
        file.seek(length) && byte_view(file.read(format::tag_size)).has_tag(0, format::node_tag))
        damage_.note(damage_kind::unreadable_block, length, damage_walk::node_tree);

    // The entries follow the tags among the owners. A million entries take a
    // while to become owners: the Cancel is asked for as the scan asks, with
    // every block read.
    if (inv_node->parse_owners_while_still_wanted(
            istr_xref_libentry, [&](int64_t, int64_t) { return !stopped(); }) == 0)
        return 0;
    return 1;
}

bool unv_library::note_entry_chains(const std::vector<scanned_block>* scanned,
                                    const walk_progress& progress) {
    const scoped_file file(is_filename);
    QFile* const device = file.is_open() ? file_device(file.number()) : nullptr;
    if (!device)
        return true;
    // The entries of the node blocks the tree reaches, as the object list
    // lists them: a node block the tree no longer reaches (an old copy that a
    // rewrite left behind) names no entry of the library.
    struct reached_entry {
        int64_t first = 0;
        int64_t size = 0;
    };
    std::vector<reached_entry> entries;
    const encoding form = ib_unicode ? encoding::utf16le : encoding::ansi;
    // The node blocks are checked as every view checks them (a million
    // entries' tree takes most of a second, and asks for the Cancel as
    // every node walk does). The entries grow with the records read, and
    // ask as they move into more room, told as the walk told last.
    retold_progress walked(progress);
    bool stopped = false;
    if (!walk_node_tree(
            file.number(), il_lib_offset + format::root_at(ib_unicode),
            [&](int64_t, const QByteArray& block) {
                if (scanned && !stopped)
                    read_node_entries(byte_view(block), form, [&](const node_entry& entry) {
                        stopped = !room_for_one_more_while_still_wanted(
                            entries, [&] { return walked.again(); });
                        if (!stopped)
                            entries.push_back({entry.first_block, entry.size});
                        return stopped;
                    });
            },
            std::ref(walked)) ||
        stopped)
        return false;
    if (!scanned) {
        note_cut_last_block(file.number());
        return true;
    }

    // The chains are walks of one load, as the object list's: every entry's
    // first block is its own before any chain is walked, a block is read
    // once, and a chain that runs into a block another entry's took ends
    // there as damaged.
    const chain_bounds bounds = chain_bounds_of_file(file.number());
    chain_reads load(chain_reads::keeping::on_grid);
    const auto walk_of = [](std::size_t i) { return static_cast<int64_t>(i) + 1; };
    // The claims tell that no block of the chains is read yet.
    const std::optional<std::vector<bool>> claimed = claim_first_blocks(
        load, entries.size(), bounds.payload, [&](std::size_t i) { return entries[i].first; },
        [&](std::size_t, std::size_t, int64_t first) {
            damage_.note(damage_kind::shared_block, first, damage_walk::entry_chain);
        },
        [&] { return !progress || progress(0, bounds.payload); });
    if (!claimed)
        return false;
    const std::vector<bool>& met_at_first = *claimed;
    // The blocks the scan read are read from what it kept of them. The rest
    // (a block off the grid of 512-byte blocks the scan counts from the
    // file's start, as an appended library's may be, one past the blocks the
    // scan kept, or one the file's end cuts) come from the file: an entry's
    // blocks mostly follow one another, so a window of bytes at a time, not
    // with a system call each.
    const auto scanned_blocks = static_cast<int64_t>(scanned->size());
    const int descriptor = device->handle();
    block_window window(descriptor);
    const auto read = [&](int64_t at, QByteArray& block) {
        if (at % format::block_size == 0 && at / format::block_size < scanned_blocks) {
            // The block as far as the walk looks at it: its tag as far as the
            // walk tells it (one of the five block tags or none), its link and its
            // used length.
            // What it held behind them is not kept: the walk takes no payload.
            const scanned_block& kept =
                (*scanned)[static_cast<std::size_t>(at / format::block_size)];
            if (block.size() != format::block_size)
                block.fill('\0', format::block_size);
            char* const bytes = block.data();
            // A chain's link that leads to another kind of block is told by
            // naming what stands there (see block_met).
            const std::string_view tag = kept.tag == xref_tag::dat   ? format::data_tag
                                         : kept.tag == xref_tag::hdr ? format::header_tag
                                         : kept.tag == xref_tag::nod ? format::node_tag
                                         : kept.tag == xref_tag::fre ? format::free_tag
                                         : kept.tag == xref_tag::trl ? format::trailer_tag
                                                                     : std::string_view();
            if (tag.empty())
                std::fill_n(bytes, format::tag_size, '\0');
            else
                std::copy_n(tag.data(), format::tag_size, bytes);
            qToLittleEndian(kept.link, bytes + format::data_next_at);
            qToLittleEndian(kept.used, bytes + format::data_used_at);
            return true;
        }
        if (descriptor < 0)
            return file_seek(file.number(), at) == at &&
                   file_read(file.number(), block, format::block_size) >= 1;
        return window.read(at, block);
    };
    const auto take = [](QByteArrayView, int64_t) { return true; };
    // Cancel is asked for every megabyte of blocks, as the scan asks.
    constexpr int64_t blocks_per_report = (1 << 20) / format::block_size;
    int64_t reported = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (load.blocks - reported >= blocks_per_report) {
            reported = load.blocks;
            if (progress && !progress(reported * format::block_size, bounds.payload))
                return false;
        }
        if (entries[i].first == 0 || met_at_first[i])
            continue;
        // The whole chain, read as the entry actions read it (see
        // unv_rawdata_reader::uf_get_entry_data), so that what refuses an
        // action is told here in the same words.
        walk_chain(entries[i].first, bounds, load, read, take,
                   {&damage_, damage_walk::entry_chain, -1, damage_walk::none, il_lib_offset},
                   walk_of(i), entries[i].size);
    }
    // Every chain walked: the walks' progress reaches its end.
    if (progress && !progress(bounds.payload, bounds.payload))
        return false;
    note_cut_last_block(file.number());
    return true;
}

int16_t unv_library::uf_load_library_xref(const walk_progress& progress) {
    std::vector<scanned_block> scanned;
    const int16_t rc = scan_xref_blocks(
        [&](const byte_view& block, xref_tag t, int32_t number, int16_t seq, int32_t owner,
            const xref_links& links, const auto& still_wanted) {
            s_xref_block record = xref_template(t);
            record.l_blockid = number;
            record.i_seq = seq;
            record.i_object_idx = owner;
            record.l_next_block = links.next_block(block, t);
            if (t == xref_tag::nod) {
                record.l_parent_block = links.block_of(block, format::node_parent_at);
                record.l_next_block2 = links.block_of(block, format::node_right_at);
            } else if (t == xref_tag::trl) {
                record.l_next_block2 = links.block_of(block, format::trailer_start_at);
            }
            if (!room_for_one_more_while_still_wanted(istr_xref_block, still_wanted))
                return false;
            istr_xref_block.push_back(std::move(record));
            return true;
        },
        &scanned, progress);
    if (rc != 1)
        return rc;
    // Owner chains follow links only, so the single-byte reader serves both
    // forms. Every node block's entries own blocks, also those of a node the
    // tree no longer reaches; the damage of the library's own chains is
    // told by their walk below. Millions of blocks take a while to stamp:
    // the Cancel is asked for as the scan asks, with every block read.
    const bool stamped = unv_entity().uf_build_xref_information(
                             istr_xref_libentry, istr_xref_block,
                             still_wanted_as_scanned(progress, xref_extent_.held)) == 1;
    if (!stamped || !note_entry_chains(&scanned, progress)) {
        drop_xref();
        return 0;
    }
    return 1;
}

int16_t unv_library::uf_load_block_owners(std::vector<uint32_t>& owners,
                                          const walk_progress& progress) {
    owners.clear();
    // Per block only what the chains need: where each goes on.
    std::vector<int32_t> next;
    const int16_t rc = scan_xref_blocks(
        [&](const byte_view& block, xref_tag t, int32_t, int16_t, int32_t owner,
            const xref_links& links, const auto& still_wanted) {
            if (!room_for_one_more_while_still_wanted(owners, still_wanted) ||
                !room_for_one_more_while_still_wanted(next, still_wanted))
                return false;
            owners.push_back(static_cast<uint32_t>(owner));
            next.push_back(links.next_block(block, t));
            return true;
        },
        nullptr, progress);
    if (rc != 1) {
        std::vector<uint32_t>().swap(owners);
        return rc;
    }
    const bool stamped = walk_owner_chains(
        static_cast<int64_t>(istr_xref_libentry.size()), static_cast<int64_t>(owners.size()),
        [&](int64_t j) -> int64_t {
            return istr_xref_libentry[static_cast<std::size_t>(j - 1)].l_first_block;
        },
        [&](int64_t b) -> int64_t { return next[static_cast<std::size_t>(b - 1)]; },
        [&](int64_t b, int32_t j) { owners[static_cast<std::size_t>(b - 1)] = uint32_t(j); },
        still_wanted_as_scanned(progress, xref_extent_.held));
    // FileMon shows owners, never the library's damage: the entries' chains
    // are not walked for it. The node tree is, for what its records tell.
    if (!stamped || !note_entry_chains(nullptr, progress)) {
        std::vector<uint32_t>().swap(owners);
        drop_xref();
        return 0;
    }
    return 1;
}

void unv_library::release_xref() {
    std::vector<s_xref_libentry>().swap(istr_xref_libentry);
    std::vector<s_xref_block>().swap(istr_xref_block);
    xref_extent_ = {};
}

void unv_library::drop_xref() {
    release_xref();
    damage_ = {};
}

// --- owners of a block range

QString unv_library::uf_get_xref_info(int32_t al_block, int32_t ai_size) const {
    const auto owners = static_cast<int64_t>(istr_xref_libentry.size());
    return xref_owner_text(
        al_block, ai_size, static_cast<int64_t>(istr_xref_block.size()),
        [&](int64_t b) -> const QString* {
            const int64_t j = istr_xref_block[static_cast<std::size_t>(b - 1)].i_object_idx;
            if (j < 1 || j > owners)
                return nullptr;
            return &istr_xref_libentry[static_cast<std::size_t>(j - 1)].s_objectname;
        });
}

int16_t unv_library::uf_get_xref_data(std::vector<s_xref_block>* adw_xref_block,
                                      std::vector<s_xref_libentry>* adw_xref_libentry) const {
    if (adw_xref_block)
        *adw_xref_block = istr_xref_block;
    if (adw_xref_libentry)
        *adw_xref_libentry = istr_xref_libentry;
    return 1;
}

int32_t unv_library::uf_add_xref_object(const QString& as_blocktype, int32_t al_block) {
    for (std::size_t i = 0; i < istr_xref_libentry.size(); ++i) {
        if (istr_xref_libentry[i].s_objectname == as_blocktype)
            return static_cast<int32_t>(i + 1);
    }
    const auto id = static_cast<int32_t>(istr_xref_libentry.size() + 1);
    istr_xref_libentry.push_back({id, as_blocktype, al_block});
    return id;
}

}  // namespace tarnvik
