/*
 * Builds a library file, whole or deliberately damaged, from entries and settings gathered by
 * chained calls. layout() turns these into the offset of every block, and write() then emits the
 * blocks in just that order, so the two must change together. Damage is kept as functions that are
 * resolved against the finished layout; the sink lays the resulting bytes over the file on its way
 * out. Calls that name an entry look it up at once, so the entry has to be added first. Writing
 * changes nothing in the writer.
 */
#include "library_writer.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/text_codec.h"

namespace tarnvik {

namespace {

constexpr int64_t grid = 512;
constexpr int64_t node_blocks = 6;
// 3072 bytes, of which 3040 are left for entry records behind the header.
constexpr int64_t node_size = node_blocks * grid;
constexpr int64_t node_header = 32;
constexpr int64_t payload_at = 10;
// A 512-byte block less the 10 bytes of tag, link and length in front of the payload.
constexpr int64_t payload_max = 502;
// 4032 blocks: 8 bytes of each bitmap block go to its tag and its link to the next bitmap.
constexpr int64_t bits_per_bitmap = (grid - 8) * 8;
constexpr qsizetype flush_size = 1 << 20;

[[noreturn]] void refuse(const char* why) {
    throw std::invalid_argument(why);
}

int width(library_form form) {
    return form == library_form::unicode ? 2 : 1;
}

QByteArray text_bytes(QStringView text, library_form form) {
    return form == library_form::unicode ? encode_utf16le(text) : encode_ansi(text);
}

// Exactly `chars` characters of `text`, cut or padded with NUL characters.
QByteArray fixed_text(const QString& text, qsizetype chars, library_form form) {
    // The cut is made before encoding, so it counts characters in both forms. A text that fills
    // the field leaves no NUL behind it.
    QByteArray bytes = text_bytes(QStringView(text).first(std::min(chars, text.size())), form);
    bytes.resize(chars * width(form), '\0');
    return bytes;
}

// Throws for an offset a link cannot hold, since a plain cast would wrap it round to some other
// block.
uint32_t link_value(int64_t offset) {
    if (offset < 0 || offset > std::numeric_limits<uint32_t>::max())
        refuse("library_writer: an offset does not fit a 32-bit link");
    return static_cast<uint32_t>(offset);
}

void put32(QByteArray& bytes, int64_t at, uint32_t value) {
    store_le32(bytes.data() + at, value);
}

void put16(QByteArray& bytes, int64_t at, uint16_t value) {
    store_le16(bytes.data() + at, value);
}

QByteArray le32(int32_t value) {
    QByteArray bytes(4, '\0');
    put32(bytes, 0, static_cast<uint32_t>(value));
    return bytes;
}

// Rounds up, and gives an empty payload one block all the same: 0 and 502 bytes take one block,
// 503 take two.
int64_t chain_blocks(int64_t payload) {
    return std::max<int64_t>(1, (payload + payload_max - 1) / payload_max);
}

}  // namespace

// Collects the file's bytes and writes them in large pieces, applying the
// patches and the truncation on the way.
class library_writer::sink {
public:
    sink(QIODevice& device, std::vector<placed_patch> patches, std::optional<int64_t> limit)
        : device_(device), patches_(std::move(patches)), limit_(limit) {
        // Room for one whole node beyond the flush size, so that a piece just short of flushing
        // can take another node without growing the buffer.
        buffer_.reserve(flush_size + node_size);
    }

    void put(QByteArrayView bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= flush_size)
            flush();
    }
    // Works in steps with a flush between them, so a large run of zeros never lies in memory at
    // once.
    void zeros(int64_t n) {
        while (n > 0) {
            const qsizetype step = static_cast<qsizetype>(std::min<int64_t>(n, flush_size));
            buffer_.append(step, '\0');
            n -= step;
            if (buffer_.size() >= flush_size)
                flush();
        }
    }
    // n zero bytes, skipped by a seek where the device can seek and neither a
    // patch nor the truncation falls inside them.
    void hole(int64_t n) {
        // The buffered bytes lie in front of the hole and must be out before the device is moved;
        // this also brings start_ to the hole's first byte.
        flush();
        const int64_t end = start_ + n;
        const bool patched = std::any_of(patches_.begin(), patches_.end(), [&](const auto& p) {
            return p.offset < end && p.offset + p.bytes.size() > start_;
        });
        // Patches and the truncation take effect in flush() only, so a hole touched by either has
        // to pass through the buffer as real zeros.
        if (device_.isSequential() || patched || (limit_ && *limit_ < end)) {
            zeros(n);
            return;
        }
        // A failed seek or write is only noted here; the writing goes on, and finish() reports it
        // at the end.
        if (!device_.seek(device_.pos() + n))
            ok_ = false;
        start_ = end;
    }
    bool finish() {
        flush();
        return ok_;
    }

private:
    void flush() {
        const int64_t end = start_ + buffer_.size();
        // Each patch is cut to the part that overlaps this piece, so one that spans two pieces is
        // applied in two goes. Patches run in the order they were added, and where two overlap the
        // later one wins. One that lies wholly outside the file changes nothing.
        for (const auto& p : patches_) {
            const int64_t from = std::max(p.offset, start_);
            const int64_t to = std::min<int64_t>(p.offset + p.bytes.size(), end);
            for (int64_t at = from; at < to; ++at)
                buffer_[static_cast<qsizetype>(at - start_)] =
                    p.bytes[static_cast<qsizetype>(at - p.offset)];
        }
        int64_t keep = buffer_.size();
        // With a limit of 1000, a piece of 200 bytes from 900 keeps 100, and a piece from 1100
        // keeps none.
        if (limit_)
            keep = std::clamp<int64_t>(*limit_ - start_, 0, keep);
        if (keep > 0 && device_.write(buffer_.constData(), keep) != keep)
            ok_ = false;
        // Advances by the whole piece even when the truncation dropped some of it, because patches
        // and the limit count in offsets of the untruncated file.
        start_ = end;
        buffer_.resize(0);  // keeps the allocation for the next piece
    }

    QIODevice& device_;
    std::vector<placed_patch> patches_;
    std::optional<int64_t> limit_;
    QByteArray buffer_;
    int64_t start_ = 0;
    bool ok_ = true;
};

library_writer::library_writer(library_form form) : form_(form) {}

library_writer& library_writer::add_entry(library_entry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

library_writer& library_writer::set_format_version(const QString& version) {
    format_version_ = version;
    return *this;
}

library_writer& library_writer::set_library_time(uint32_t time) {
    library_time_ = time;
    return *this;
}

library_writer& library_writer::set_library_comment(const QString& comment) {
    // The header's comment field holds 256 characters; the rest is dropped here.
    library_comment_ = comment.left(256);
    return *this;
}

library_writer& library_writer::set_object_info(QByteArray payload) {
    // An empty payload means no object-info chain at all, and the header's fields for it stay
    // zero.
    object_info_ = std::move(payload);
    return *this;
}

library_writer& library_writer::set_entries_per_node(int n) {
    // Zero or less sets no limit of its own: a node then takes as many records as fit. A node plan
    // overrides this number.
    entries_per_node_ = n;
    return *this;
}

library_writer& library_writer::set_node_plan(std::vector<node_plan> plan) {
    node_plan_ = std::move(plan);
    return *this;
}

library_writer& library_writer::set_free_blocks(int n) {
    free_blocks_ = std::max(n, 0);
    return *this;
}

library_writer& library_writer::set_chains_at(int64_t offset) {
    // Counted from the library's start, not the file's. layout() refuses an offset that is no
    // multiple of 512 or that falls among the blocks laid before the chains.
    chains_at_ = offset;
    return *this;
}

library_writer& library_writer::set_node_at(int node, int64_t offset) {
    if (node < 1)
        refuse("library_writer: the root node stays in its place");
    // Also counted from the library's start. A second call for the same node replaces the first;
    // whether the node exists and the place is free is checked in layout().
    nodes_at_[node] = offset;
    return *this;
}

library_writer& library_writer::set_descending_chains(bool descending) {
    descending_chains_ = descending;
    return *this;
}

library_writer& library_writer::set_executable(QByteArray stub, int64_t gap) {
    // The library begins behind the stub and the gap: a stub of 1024 bytes and a gap of 512 put
    // its header at 1536. Links in the library still count from the start of the file.
    executable_ = std::move(stub);
    executable_gap_ = gap;
    return *this;
}

library_writer& library_writer::set_signature(QByteArray certificate_table) {
    // Needs an executable as well, which write() checks, so the two setters may be called in
    // either order.
    certificates_ = std::move(certificate_table);
    return *this;
}

library_writer& library_writer::set_trailing_bytes(QByteArray bytes) {
    trailing_ = std::move(bytes);
    return *this;
}

library_writer& library_writer::truncate_to(int64_t size) {
    // The limit counts from the start of the file, a stub included; a negative size gives an empty
    // file.
    truncate_ = std::max<int64_t>(size, 0);
    return *this;
}

library_writer& library_writer::patch(std::function<int64_t(const library_layout&)> where,
                                      QByteArray bytes) {
    // `where` runs only during a write, when the offsets are known, so settings made after this
    // call still count. The lambda owns its function and bytes and holds no pointer to the writer.
    patches_.push_back(
        [where = std::move(where), bytes = std::move(bytes)](const library_layout& l) {
            return placed_patch{where(l), bytes};
        });
    return *this;
}

library_writer& library_writer::patch_i32(std::function<int64_t(const library_layout&)> where,
                                          int32_t value) {
    return patch(std::move(where), le32(value));
}

library_writer& library_writer::set_chain_link(const QString& entry, int block, int32_t link) {
    // The index is taken now and stays right, since entries are only ever appended.
    const std::size_t index = entry_index(entry);
    return patch_i32(
        [index, block](const library_layout& l) {
            // The link to the next block lies behind the 4-byte tag. A block number beyond the
            // chain makes at() throw during the write.
            return l.entries.at(index).blocks.at(block) + 4;
        },
        link);
}

// Points block `from` at block `to` of the same chain: from 2 to 0 makes a reader go round the
// first three blocks. The target's offset is known only from the layout, so this cannot go through
// set_chain_link(), which takes a fixed link.
library_writer& library_writer::loop_chain(const QString& entry, int from, int to) {
    const std::size_t index = entry_index(entry);
    patches_.push_back([index, from, to](const library_layout& l) {
        const auto& blocks = l.entries.at(index).blocks;
        return placed_patch{blocks.at(from) + 4, le32(link_value(blocks.at(to)))};
    });
    return *this;
}

library_writer& library_writer::set_node_link(int node, node_link which, int32_t link) {
    // The three links follow the node's tag in the order left, parent, right.
    const int64_t field = which == node_link::left ? 4 : which == node_link::parent ? 8 : 12;
    return patch_i32(
        [node, field](const library_layout& l) { return l.nodes.at(node).offset + field; }, link);
}

// Gives one node's link the offset of another, or of itself. Unlike a node plan it may lead back
// to the root, and the target's own parent link is left as it was.
library_writer& library_writer::loop_node(int node, node_link which, int target) {
    const int64_t field = which == node_link::left ? 4 : which == node_link::parent ? 8 : 12;
    patches_.push_back([node, field, target](const library_layout& l) {
        return placed_patch{l.nodes.at(node).offset + field,
                            le32(link_value(l.nodes.at(target).offset))};
    });
    return *this;
}

library_writer& library_writer::set_entry_field(const QString& entry, entry_field field,
                                                int64_t value) {
    const std::size_t index = entry_index(entry);
    QByteArray bytes;
    switch (field) {
        case entry_field::first_block:
        case entry_field::size:
        case entry_field::time:
            // Keeps the low 32 bits, so both -1 and 4294967295 are stored as four FF bytes.
            bytes = le32(static_cast<int32_t>(static_cast<uint32_t>(value)));
            break;
        case entry_field::comment_length:
        case entry_field::name_length:
            bytes = QByteArray(2, '\0');
            // Keeps the low 16 bits: 70000 is stored as 4464.
            put16(bytes, 0, static_cast<uint16_t>(value));
            break;
        default:
            refuse("library_writer: set_entry_field takes a numeric field");
    }
    const int64_t at = entry_field_offset(field);
    // Changes the record the layout noted for the entry. Where a node plan lists the entry in
    // several nodes, that is the one in the first of them, and the other records keep their
    // values.
    patches_.push_back([index, at, bytes](const library_layout& l) {
        return placed_patch{l.entries.at(index).record + at, bytes};
    });
    return *this;
}

// The tag lies at the start of the record and is written at the length given: four bytes replace
// it, more run on into the version.
library_writer& library_writer::set_entry_tag(const QString& entry, const QByteArray& tag) {
    const std::size_t index = entry_index(entry);
    return patch([index](const library_layout& l) { return l.entries.at(index).record; }, tag);
}

library_writer& library_writer::set_node_tag(int node, const QByteArray& tag) {
    return patch([node](const library_layout& l) { return l.nodes.at(node).offset; }, tag);
}

namespace {

// Data blocks `step` bytes apart over the `size` bytes from file offset
// `from`: "DAT*", the next one's offset, 502 bytes claimed.
QByteArray overlapping_blocks(int64_t from, int64_t size, int step) {
    // A block's header takes 10 bytes; with a smaller step the next block would overwrite the end
    // of this one's.
    if (step < payload_at)
        refuse("library_writer: overlapping blocks lie at least 10 bytes apart");
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    // Every block must have its full 512 bytes inside the range. Three blocks of 512 with a step
    // of 10 give (1536 - 512) / 10 + 1 = 103, the last from 1020 to 1532.
    const int64_t count = size < grid ? 0 : (size - grid) / step + 1;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t at = i * step;
        bytes.replace(at, 4, "DAT*");
        // The link is a file offset, hence `from`; the last block's zero ends the chain.
        put32(bytes, at + 4, i + 1 < count ? link_value(from + at + step) : 0);
        put16(bytes, at + 8, static_cast<uint16_t>(payload_max));
    }
    return bytes;
}

// The bytes from the first block of `blocks` to the end of the last one,
// which must follow one another.
std::pair<int64_t, int64_t> run_of(const std::vector<int64_t>& blocks) {
    // Only the two ends are compared. A chain of several blocks laid in descending order is
    // refused, while a single block passes either way.
    if (blocks.empty() || blocks.back() < blocks.front())
        refuse("library_writer: an overlapped chain needs its blocks in ascending order");
    return {blocks.front(), blocks.back() + grid - blocks.front()};
}

}  // namespace

// Replaces the entry's whole chain, its payload with it, by many blocks that share their bytes.
// The first one lies where the chain began, so the entry record still leads to it, and the
// record's size field keeps the true payload size.
library_writer& library_writer::overlap_chain(const QString& entry, int step) {
    const std::size_t index = entry_index(entry);
    patches_.push_back([index, step](const library_layout& l) {
        const auto [from, size] = run_of(l.entries.at(index).blocks);
        return placed_patch{from, overlapping_blocks(from, size, step)};
    });
    return *this;
}

library_writer& library_writer::overlap_object_info(int step) {
    patches_.push_back([step](const library_layout& l) {
        const auto [from, size] = run_of(l.object_info_blocks);
        return placed_patch{from, overlapping_blocks(from, size, step)};
    });
    return *this;
}

QString library_writer::overlap_entry_name(int n) {
    // Number 7 gives "o_00007.sru". Five digits keep the names equally long up to 99999, and the
    // fixed step between the overlapping nodes rests on that.
    return QStringLiteral("o_%1.sru").arg(n, 5, 10, QLatin1Char('0'));
}

// Fills the free blocks with nodes of one record each, every one linked to the next as its left
// child, and hangs the first under the root. The free blocks may be set before or after this call,
// since they are looked at only when the file is written.
library_writer& library_writer::overlap_nodes() {
    // The patch is kept by a copy of this writer too, so it holds the form
    // and not this object.
    patches_.push_back([form = form_](const library_layout& l) {
        if (l.free_blocks.empty())
            refuse("library_writer: overlapping nodes lie in the free blocks");
        const library_writer writer(form);
        // entry_record() reads the first block of the chain, so the list may not be empty; zero
        // goes out as the link.
        const written_entry no_data{std::nullopt, 0, {0}, 0};
        const auto record_of = [&](int64_t n) {
            return writer.entry_record({overlap_entry_name(static_cast<int>(n)), {}}, no_data);
        };
        const int64_t name_at = node_header + writer.entry_field_offset(entry_field::name);
        // A node's header and single record stay whole, and the next node begins right behind
        // them. In the ANSI form a record is 24 + 11 + 1 = 36 bytes and the step 68.
        const int64_t step = node_header + record_of(0).size();
        const int64_t from = l.free_blocks.front();
        const int64_t size = l.free_blocks.back() + grid - from;
        QByteArray bytes(static_cast<qsizetype>(size), '\0');
        // Each node must have 3072 bytes inside the free blocks, so fewer than six of them give
        // none. Twelve give (6144 - 3072) / 68 + 1 = 46 in the ANSI form.
        const int64_t count = size < node_size ? 0 : (size - node_size) / step + 1;
        for (int64_t i = 0; i < count; ++i) {
            const int64_t at = i * step;
            const QByteArray record = record_of(i);
            bytes.replace(at, 4, "NOD*");
            put32(bytes, at + 4, i + 1 < count ? link_value(from + at + step) : 0);
            // The free bytes are reckoned as for a node that owns all its 3072 bytes, though the
            // following nodes lie in them.
            put16(bytes, at + 16, static_cast<uint16_t>(node_size - node_header - record.size()));
            // With one record its name is both the last and the first in sorting order, so both
            // fields get the same offset.
            put16(bytes, at + 18, static_cast<uint16_t>(name_at));
            put16(bytes, at + 20, 1);
            put16(bytes, at + 22, static_cast<uint16_t>(name_at));
            bytes.replace(at + node_header, record.size(), record);
        }
        return placed_patch{from, bytes};
    });
    // Takes the place of any left child the node plan gave the root; that node is still written,
    // but the root no longer leads to it.
    patches_.push_back([](const library_layout& l) {
        return placed_patch{l.root_node + 4,
                            le32(l.free_blocks.empty() ? 0 : link_value(l.free_blocks.front()))};
    });
    return *this;
}

int64_t library_writer::entry_field_offset(entry_field field) const {
    // The version field is four characters, 8 bytes instead of 4 in the Unicode form, and pushes
    // every later field back by 4.
    const int64_t shift = form_ == library_form::unicode ? 4 : 0;
    switch (field) {
        case entry_field::tag:
            return 0;
        case entry_field::version:
            return 4;
        case entry_field::first_block:
            return 8 + shift;
        case entry_field::size:
            return 12 + shift;
        case entry_field::time:
            return 16 + shift;
        case entry_field::comment_length:
            return 20 + shift;
        case entry_field::name_length:
            return 22 + shift;
        case entry_field::name:
            return 24 + shift;
    }
    return 0;
}

std::size_t library_writer::entry_index(const QString& name) const {
    // Of several entries with one name, the first added is found.
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&](const library_entry& e) { return e.name == name; });
    if (it == entries_.end())
        refuse("library_writer: no entry of that name");
    return static_cast<std::size_t>(it - entries_.begin());
}

int64_t library_writer::payload_size(const library_entry& entry) const {
    // The comment is stored in the chain in front of the data and counts towards the size. In the
    // Unicode form 10 characters of comment and 500 bytes of data make 520 bytes, which take two
    // blocks.
    return int64_t{entry.comment.size()} * width(form_) + entry.data.size();
}

int64_t library_writer::entry_bytes(const library_entry& entry) const {
    // The fixed fields, the name and its NUL: "w_main.srw" takes 24 + 10 + 1 = 35 bytes in the
    // ANSI form and 28 + 20 + 2 = 50 in the Unicode form.
    return entry_field_offset(entry_field::name) + text_bytes(entry.name, form_).size() +
           width(form_);
}

// Returns the nodes with the root at index 0, which layout() and write() count on. A given plan is
// checked for what would break the writing, but not for sorted names or a balanced tree, so tests
// can lay out odd trees.
std::vector<node_plan> library_writer::plan_nodes() const {
    if (node_plan_) {
        const auto& plan = *node_plan_;
        if (plan.empty())
            refuse("library_writer: a node plan needs a root");
        for (const auto& node : plan) {
            int64_t bytes = 0;
            for (const std::size_t e : node.entries) {
                if (e >= entries_.size())
                    refuse("library_writer: a node plan names an entry that was not added");
                bytes += entry_bytes(entries_[e]);
            }
            if (bytes > node_size - node_header)
                refuse("library_writer: a planned node holds more than fits");
            const auto in_range = [&](int link) {
                // -1 means no child. The root may not be one, so its parent link always stays zero
                // in the layout.
                return link >= -1 && link < static_cast<int>(plan.size()) && link != 0;
            };
            if (!in_range(node.left) || !in_range(node.right))
                refuse("library_writer: a node plan links outside the plan or to the root");
        }
        return plan;
    }

    // Entries sorted by name, cut into node blocks, in a balanced tree: every
    // name of a left subtree sorts before the node's names, every name of a
    // right subtree after them. Within a block entries keep the order added.
    std::vector<std::size_t> order(entries_.size());
    // Sorts indices and leaves the entries alone, because the layout and the patches know an entry
    // by its place in entries_.
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return entries_[a].name < entries_[b].name;
    });
    // Begins with one empty chunk, so that a library without entries still gets a root node.
    std::vector<std::vector<std::size_t>> chunks(1);
    int64_t used = 0;
    for (const std::size_t e : order) {
        const int64_t bytes = entry_bytes(entries_[e]);
        if (bytes > node_size - node_header)
            refuse("library_writer: an entry name does not fit a node block");
        // Records of 35 bytes fill a node after 86 of them, since 87 would need 3045 of its 3040
        // bytes.
        const bool full =
            used + bytes > node_size - node_header ||
            (entries_per_node_ > 0 && static_cast<int>(chunks.back().size()) >= entries_per_node_);
        if (full && !chunks.back().empty()) {
            chunks.emplace_back();
            used = 0;
        }
        chunks.back().push_back(e);
        used += bytes;
    }
    for (auto& chunk : chunks)
        std::sort(chunk.begin(), chunk.end());

    std::vector<node_plan> plan;
    plan.reserve(chunks.size());
    const std::function<int(std::size_t, std::size_t)> build = [&](std::size_t lo,
                                                                   std::size_t hi) -> int {
        if (lo >= hi)
            return -1;
        // The middle chunk becomes the node. Of three chunks the second is the root at index 0,
        // the first its left child at 1 and the third its right child at 2.
        const std::size_t mid = lo + (hi - lo) / 2;
        const int index = static_cast<int>(plan.size());
        plan.push_back({chunks[mid], -1, -1});
        const int left = build(lo, mid);
        const int right = build(mid + 1, hi);
        // The children are numbered as the recursion appends them, so the links can be filled in
        // only now.
        plan[index].left = left;
        plan[index].right = right;
        return index;
    };
    build(0, chunks.size());
    return plan;
}

// Lays the blocks in this order: header, first bitmap, root, free blocks, further bitmaps, the
// other nodes, the chains, the object info, the nodes placed far, then the trailer, certificates
// and trailing bytes. In the ANSI form without an executable the header is at 0, the bitmap at 512
// and the root at 1024.
library_layout library_writer::layout() const {
    library_layout l;
    const auto plan = plan_nodes();
    const int64_t header_blocks = form_ == library_form::unicode ? 2 : 1;
    int64_t data_blocks = 0;
    for (const auto& e : entries_)
        data_blocks += chain_blocks(payload_size(e));
    const int64_t info_blocks = object_info_.isEmpty() ? 0 : chain_blocks(object_info_.size());
    const int64_t fixed = header_blocks + 1 + node_blocks * static_cast<int64_t>(plan.size()) +
                          free_blocks_ + data_blocks + info_blocks;
    int64_t bitmaps = 1;
    // The bitmaps take blocks that they must cover themselves, so their number is raised until it
    // suffices. 4031 other blocks need one bitmap; 4032 make 4033 with it and need two.
    while ((fixed + bitmaps + bits_per_bitmap - 1) / bits_per_bitmap > bitmaps)
        ++bitmaps;

    l.library_start = executable_ ? executable_->size() + executable_gap_ : 0;
    // Block numbers count from the library's start, while the offsets in the layout, and so the
    // links, count from the file's.
    const auto at = [&](int64_t block) { return l.library_start + block * grid; };
    int64_t next = header_blocks;
    l.bitmap_blocks.push_back(at(next++));
    l.root_node = at(next);
    next += node_blocks;
    for (int i = 0; i < free_blocks_; ++i)
        l.free_blocks.push_back(at(next++));
    for (int64_t i = 1; i < bitmaps; ++i)
        l.bitmap_blocks.push_back(at(next++));

    l.nodes.resize(plan.size());
    l.entries.resize(entries_.size());
    for (std::size_t n = 0; n < plan.size(); ++n) {
        written_node& node = l.nodes[n];
        if (n == 0) {
            node.offset = l.root_node;
        } else if (const auto far = nodes_at_.find(static_cast<int>(n)); far != nodes_at_.end()) {
            // Takes no blocks from `next`: the node lies outside the run of blocks being laid
            // here.
            node.offset = l.library_start + far->second;  // checked behind the chains
        } else {
            node.offset = at(next);
            next += node_blocks;
        }
        node.entries = plan[n].entries;
    }
    for (std::size_t n = 0; n < plan.size(); ++n) {
        written_node& node = l.nodes[n];
        if (plan[n].left >= 0) {
            node.left = l.nodes[plan[n].left].offset;
            // Zero means no parent yet. If a plan links to one node from two others, the one
            // earlier in the plan becomes its parent.
            if (l.nodes[plan[n].left].parent == 0)
                l.nodes[plan[n].left].parent = node.offset;
        }
        if (plan[n].right >= 0) {
            node.right = l.nodes[plan[n].right].offset;
            if (l.nodes[plan[n].right].parent == 0)
                l.nodes[plan[n].right].parent = node.offset;
        }
        int64_t record = node.offset + node_header;
        for (const std::size_t e : node.entries) {
            node.records.push_back(record);
            // A plan may list an entry in several nodes; the first is the one noted. The position
            // still moves on for each record, so that the records behind it are placed rightly.
            if (!l.entries[e].node) {
                l.entries[e].node = n;
                l.entries[e].record = record;
            }
            record += entry_bytes(entries_[e]);
        }
    }
    if (chains_at_) {
        if (*chains_at_ % grid != 0 || *chains_at_ / grid < next)
            refuse("library_writer: the chains cannot begin there");
        // With the next free block at 8 and the chains at 8192, block 16, the hole runs over 4096
        // bytes from block 8. Chains that begin right at the next block leave no hole.
        if (*chains_at_ / grid > next) {
            l.hole = at(next);
            l.hole_size = *chains_at_ - next * grid;
        }
        next = *chains_at_ / grid;
    }
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const int64_t payload = payload_size(entries_[e]);
        if (payload > std::numeric_limits<int32_t>::max())
            refuse("library_writer: an entry's payload does not fit its size field");
        l.entries[e].payload_size = static_cast<int32_t>(payload);
        const int64_t count = chain_blocks(payload);
        // blocks[i] is the i-th block in reading order. For three blocks from number 20 that is
        // 20, 21, 22, or 22, 21, 20 when descending.
        for (int64_t i = 0; i < count; ++i)
            l.entries[e].blocks.push_back(at(descending_chains_ ? next + count - 1 - i : next + i));
        next += count;
    }
    for (int64_t i = 0; i < info_blocks; ++i)
        l.object_info_blocks.push_back(at(next++));
    std::vector<std::pair<int64_t, int>> far_nodes;
    for (const auto& [n, offset] : nodes_at_) {
        if (n >= static_cast<int>(plan.size()))
            refuse("library_writer: set_node_at names a node outside the plan");
        far_nodes.emplace_back(offset, n);
    }
    // In ascending order of offset each node need only be checked against the end of the one
    // before it, and write() can go forward through the file.
    std::sort(far_nodes.begin(), far_nodes.end());
    for (const auto& [offset, n] : far_nodes) {
        if (offset % grid != 0 || offset / grid < next)
            refuse("library_writer: a node cannot lie there");
        // Only a real gap gets a hole; a node that follows directly has none, and write() allows
        // for that when it pairs the two lists.
        if (offset / grid > next)
            l.node_holes.emplace_back(at(next), offset - next * grid);
        next = offset / grid + node_blocks;
    }
    // Counts the library's blocks with its holes; the trailer and what follows are not among them.
    l.block_count = next;

    int64_t end = at(next);
    if (executable_) {
        l.trailer = end;
        end += grid;
        if (certificates_) {
            l.certificate_table = end;
            end += certificates_->size();
        }
    }
    l.file_size = end + trailing_.size();
    link_value(at(next));  // every link must fit 32 bits
    return l;
}

QByteArray library_writer::header_block(const library_layout& l) const {
    const bool unicode = form_ == library_form::unicode;
    // The Unicode header is two blocks long, as its comment alone takes 512 bytes.
    QByteArray block(unicode ? 2 * grid : grid, '\0');
    block.replace(0, 4, "HDR*");
    const QByteArray title = fixed_text(QStringLiteral("PowerBuilder"), 14, form_);
    block.replace(4, title.size(), title);
    const QByteArray version = fixed_text(format_version_, 4, form_);
    // The offsets follow from the widths of the texts in front: the title's 14 characters from 4
    // end at 18 or, in two bytes each, at 32; the comment's 256 from 28 or 46 end at 284 or 558.
    block.replace(unicode ? 32 : 18, version.size(), version);
    put32(block, unicode ? 40 : 22, library_time_);
    put16(block, unicode ? 44 : 26, unicode ? 1 : 0);
    const QByteArray comment = fixed_text(library_comment_, 256, form_);
    block.replace(unicode ? 46 : 28, comment.size(), comment);
    if (!l.object_info_blocks.empty()) {
        put32(block, unicode ? 558 : 284, link_value(l.object_info_blocks.front()));
        put32(block, unicode ? 562 : 288, static_cast<uint32_t>(object_info_.size()));
    }
    return block;
}

QByteArray library_writer::entry_record(const library_entry& entry,
                                        const written_entry& where) const {
    const QByteArray name = text_bytes(entry.name, form_);
    QByteArray record(entry_bytes(entry), '\0');
    record.replace(0, 4, "ENT*");
    const QByteArray version = fixed_text(entry.version, 4, form_);
    record.replace(4, version.size(), version);
    put32(record, entry_field_offset(entry_field::first_block), link_value(where.blocks.front()));
    put32(record, entry_field_offset(entry_field::size), static_cast<uint32_t>(where.payload_size));
    put32(record, entry_field_offset(entry_field::time), entry.time);
    // The comment's length is stored in characters, but the name's below in bytes with its NUL: in
    // the Unicode form a comment of 10 characters stores 10, and the name "a.sru" stores 12.
    put16(record, entry_field_offset(entry_field::comment_length),
          static_cast<uint16_t>(entry.comment.size()));
    put16(record, entry_field_offset(entry_field::name_length),
          static_cast<uint16_t>(name.size() + width(form_)));
    // The record was filled with zeros and sized for the NUL, so the name is already ended.
    record.replace(entry_field_offset(entry_field::name), name.size(), name);
    return record;
}

QByteArray library_writer::node_block(const library_layout& l, std::size_t n) const {
    const written_node& node = l.nodes[n];
    QByteArray block(node_size, '\0');
    block.replace(0, 4, "NOD*");
    // A missing child or parent is offset 0 in the layout and goes out as link 0.
    put32(block, 4, link_value(node.left));
    put32(block, 8, link_value(node.parent));
    put32(block, 12, link_value(node.right));
    int64_t at = node_header;
    std::optional<std::size_t> first, last;
    // Both stay zero in a node without entries.
    int64_t first_at = 0, last_at = 0;
    for (std::size_t i = 0; i < node.entries.size(); ++i) {
        const std::size_t e = node.entries[i];
        const QByteArray record = entry_record(entries_[e], l.entries[e]);
        block.replace(at, record.size(), record);
        const int64_t name_at = at + entry_field_offset(entry_field::name);
        // The comparisons are strict, so of equal names the one stored first is taken for either
        // end.
        if (!first || entries_[e].name < entries_[*first].name) {
            first = e;
            first_at = name_at;
        }
        if (!last || entries_[*last].name < entries_[e].name) {
            last = e;
            last_at = name_at;
        }
        at += record.size();
    }
    // The unused bytes behind the last record: 3040 in an empty node.
    put16(block, 16, static_cast<uint16_t>(node_size - at));
    put16(block, 18, static_cast<uint16_t>(last_at));
    put16(block, 20, static_cast<uint16_t>(node.entries.size()));
    put16(block, 22, static_cast<uint16_t>(first_at));
    return block;
}

bool library_writer::write(QIODevice& device, library_layout* where) const {
    const library_layout l = layout();
    // Handed out before anything is written, so the caller has the offsets even if the device then
    // fails.
    if (where)
        *where = l;
    std::vector<placed_patch> placed;
    // All patches are placed before the first byte goes out, so one that throws leaves the device
    // untouched.
    for (const auto& request : patches_)
        placed.push_back(request(l));

    QByteArray stub = executable_.value_or(QByteArray());
    if (certificates_) {
        if (!executable_)
            refuse("library_writer: a signature needs an executable");
        // The field at 60 ends at byte 64; a shorter stub has none to read.
        const int64_t e_lfanew = stub.size() >= 64 ? load_le32(stub.constData() + 60) : -1;
        if (e_lfanew < 0 || e_lfanew + 160 > stub.size())
            refuse("library_writer: the stub has no PE header to name the certificate table");
        // The security entry holds the table's file offset and then its size, 8 bytes that end at
        // e_lfanew + 160, the bound checked above.
        put32(stub, e_lfanew + 152, link_value(l.certificate_table));
        put32(stub, e_lfanew + 156, static_cast<uint32_t>(certificates_->size()));
    }

    sink out(device, std::move(placed), truncate_);
    out.put(stub);
    if (executable_gap_ > 0)
        out.hole(executable_gap_);
    out.put(header_block(l));

    // The free-block bitmaps: a set bit for every block in use.
    const int64_t free_first =
        l.free_blocks.empty() ? -1 : (l.free_blocks.front() - l.library_start) / grid;
    const int64_t hole_first = l.hole < 0 ? -1 : (l.hole - l.library_start) / grid;
    const auto in_hole = [&](int64_t block, int64_t offset, int64_t size) {
        const int64_t first = (offset - l.library_start) / grid;
        return block >= first && block < first + size / grid;
    };
    const auto in_use = [&](int64_t block) {
        // Free blocks, holes and the numbers beyond the last block all read as not in use.
        return block < l.block_count &&
               (free_first < 0 || block < free_first || block >= free_first + free_blocks_) &&
               (hole_first < 0 || block < hole_first || block >= hole_first + l.hole_size / grid) &&
               std::none_of(l.node_holes.begin(), l.node_holes.end(),
                            [&](const auto& h) { return in_hole(block, h.first, h.second); });
    };
    const auto bitmap = [&](std::size_t j) {
        QByteArray block(grid, '\0');
        block.replace(0, 4, "FRE*");
        if (j + 1 < l.bitmap_blocks.size())
            put32(block, 4, link_value(l.bitmap_blocks[j + 1]));
        const int64_t base = static_cast<int64_t>(j) * bits_per_bitmap;
        for (int64_t i = 0; i < bits_per_bitmap; ++i) {
            if (in_use(base + i)) {
                const auto byte = static_cast<qsizetype>(8 + i / 8);
                // The highest bit stands for the lowest block: block 10 is bit 0x20 of byte 9.
                block[byte] = static_cast<char>(block[byte] | (0x80 >> (i % 8)));
            }
        }
        return block;
    };
    // From here to the end each piece must be exactly as long as layout() reckoned and come in its
    // order: nothing is sought by offset, so one wrong piece shifts all that follow.
    out.put(bitmap(0));
    out.put(node_block(l, 0));
    out.zeros(free_blocks_ * grid);
    for (std::size_t j = 1; j < l.bitmap_blocks.size(); ++j)
        out.put(bitmap(j));
    for (std::size_t n = 1; n < l.nodes.size(); ++n) {
        // Nodes placed far are left out here and written behind the chains.
        if (nodes_at_.count(static_cast<int>(n)) == 0)
            out.put(node_block(l, n));
    }
    if (l.hole >= 0)
        out.hole(l.hole_size);

    // A chain's blocks go out in the order of their offsets.
    QByteArray block(grid, '\0');
    // The payload is the comment's bytes followed by the data, taken from
    // both without joining them, so that a large entry is not copied twice.
    const auto write_chain = [&](QByteArrayView head, QByteArrayView tail,
                                 const std::vector<int64_t>& blocks, bool descending) {
        const auto count = static_cast<int64_t>(blocks.size());
        const int64_t size = head.size() + tail.size();
        for (int64_t p = 0; p < count; ++p) {
            // p counts places in the file and i blocks in reading order. In a descending chain of
            // three the first block written is the last one read, i = 2.
            const int64_t i = descending ? count - 1 - p : p;
            // The buffer is used again for every block; without this a short last block would
            // carry bytes of the one before.
            block.fill('\0');
            block.replace(0, 4, "DAT*");
            put32(block, 4, i + 1 < count ? link_value(blocks[i + 1]) : 0);
            const int64_t from = i * payload_max;
            // 1000 bytes give blocks of 502 and 498; an empty payload gives one block of 0.
            const int64_t used = std::clamp<int64_t>(size - from, 0, payload_max);
            put16(block, 8, static_cast<uint16_t>(used));
            char* to = block.data() + payload_at;
            // A block across the seam takes two rounds: with a comment of 10 bytes and data of
            // 600, the first block gets 10 + 492 bytes and the second 108.
            for (int64_t at = from; at < from + used;) {
                const bool in_head = at < head.size();
                const QByteArrayView part = in_head ? head : tail;
                const int64_t offset = in_head ? at : at - head.size();
                const int64_t n = std::min<int64_t>(part.size() - offset, from + used - at);
                std::memcpy(to + (at - from), part.data() + offset, n);
                at += n;
            }
            out.put(block);
        }
    };
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        // write_chain() gets only a view, so the encoded comment must live until it returns.
        const QByteArray comment = text_bytes(entries_[e].comment, form_);
        write_chain(comment, entries_[e].data, l.entries[e].blocks, descending_chains_);
    }
    if (!l.object_info_blocks.empty())
        write_chain(object_info_, {}, l.object_info_blocks, false);

    // The nodes laid far, each behind its hole.
    std::vector<std::pair<int64_t, std::size_t>> far_nodes;
    for (const auto& [n, offset] : nodes_at_)
        far_nodes.emplace_back(l.nodes[static_cast<std::size_t>(n)].offset,
                               static_cast<std::size_t>(n));
    std::sort(far_nodes.begin(), far_nodes.end());
    std::size_t far_hole = 0;
    for (const auto& [offset, n] : far_nodes) {
        // Both lists ascend, so the next hole belongs to this node if it begins before it.
        // Otherwise the node follows the one before directly, and the hole waits for a later node.
        if (far_hole < l.node_holes.size() && l.node_holes[far_hole].first < offset)
            out.hole(l.node_holes[far_hole++].second);
        out.put(node_block(l, n));
    }

    if (executable_) {
        QByteArray trailer(grid, '\0');
        trailer.replace(0, 4, "TRL*");
        // The trailer holds the file offset of the library's header, behind the stub and gap.
        put32(trailer, 4, link_value(l.library_start));
        out.put(trailer);
        if (certificates_)
            out.put(*certificates_);
    }
    out.put(trailing_);
    // Writes what is still buffered; false if any write or seek failed on the way.
    return out.finish();
}

QByteArray library_writer::build(library_layout* where) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, where);
    return bytes;
}

bool library_writer::write_file(const QString& path, library_layout* where) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Without the commit QSaveFile drops what it wrote, so a failed or refused write leaves a file
    // already at `path` as it was.
    if (!write(file, where))
        return false;
    return file.commit();
}

}  // namespace tarnvik
