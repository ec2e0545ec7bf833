#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace tarnvik {

// Writes synthetic PowerBuilder libraries, sound or damaged, in memory or
// streamed to a device, for tests, benchmarks and the tool that assembles the
// sample library. It is its own encoder of the container: it shares no code
// with the readers it serves to test.
//
//   library_writer writer(library_form::unicode);
//   writer.add_entry({"w_main.srw", source, "Main window", 1330716950});
//   const QByteArray pbl = writer.build();
//
// Layout: header, first free-block bitmap, root node block, then any free
// blocks, further bitmap blocks, the other node blocks, the entries' data
// chains in the order added and the object-info chain. Every bitmap bit of a
// block in use is set. An entry's size field counts its chain's whole
// payload: the comment first, then the data. Links are unsigned 32-bit, so
// chains may lie up to 4 GiB out (see set_chains_at). Invalid requests (a name
// too long for a node block, a node plan out of range, an offset beyond 2^32)
// throw std::invalid_argument.

enum class library_form { ansi, unicode };

// One member of the library.
struct library_entry {
    library_entry(QString name, QByteArray data, QString comment = QString(), uint32_t time = 0,
                  QString version = QStringLiteral("0600"))
        : name(std::move(name)),
          data(std::move(data)),
          comment(std::move(comment)),
          time(time),
          version(std::move(version)) {}

    QString name;     // the whole name with its extension: "w_main.srw"
    QByteArray data;  // the object's data, stored behind the comment
    QString comment;
    uint32_t time;    // seconds since 1970-01-01 UTC; 0 for none
    QString version;  // four digits
};

// An explicit node tree: element 0 is the root; links name other elements.
struct node_plan {
    std::vector<std::size_t> entries;  // indices of added entries, in stored order
    int left = -1;
    int right = -1;
};

// Where the writer put things: absolute file offsets.
struct written_node {
    int64_t offset = 0;
    int64_t left = 0;    // 0 for none
    int64_t parent = 0;  // 0 for the root
    int64_t right = 0;
    std::vector<std::size_t> entries;
    std::vector<int64_t> records;  // the offset of each entry's "ENT*" record
};

struct written_entry {
    std::optional<std::size_t> node;  // none for an entry that no node holds
    int64_t record = 0;               // offset of its first "ENT*" record; 0 when in no node
    std::vector<int64_t> blocks;      // its chain, in chain order
    int32_t payload_size = 0;         // comment bytes + data bytes: the size field
};

struct library_layout {
    int64_t library_start = 0;
    int64_t root_node = 0;
    int64_t block_count = 0;  // grid blocks of the library, header to last data block
    std::vector<int64_t> bitmap_blocks;
    std::vector<int64_t> free_blocks;
    std::vector<written_node> nodes;     // nodes[0] is the root
    std::vector<written_entry> entries;  // in the order added
    std::vector<int64_t> object_info_blocks;
    int64_t hole = -1;  // the unwritten blocks before the chains; -1 for none
    int64_t hole_size = 0;
    // The unwritten blocks before each node laid far (set_node_at), in file
    // order: their offset and size.
    std::vector<std::pair<int64_t, int64_t>> node_holes;
    int64_t trailer = -1;            // the "TRL*" block; -1 without one
    int64_t certificate_table = -1;  // -1 for an unsigned file
    int64_t file_size = 0;           // before any truncation
};

enum class entry_field { tag, version, first_block, size, time, comment_length, name_length, name };
enum class node_link { left, parent, right };

class library_writer {
public:
    explicit library_writer(library_form form = library_form::ansi);

    // --- content
    library_writer& add_entry(library_entry entry);
    library_writer& set_format_version(const QString& version);  // "0600"
    library_writer& set_library_time(uint32_t time);
    library_writer& set_library_comment(const QString& comment);  // at most 256 characters kept
    // The object-info chain that the header names: check-out or source-control
    // records (see library_payloads.h).
    library_writer& set_object_info(QByteArray payload);

    // --- placement
    // At most n entries in one node block (default: as many as fit). The
    // default tree is balanced over the entries sorted by name.
    library_writer& set_entries_per_node(int n);
    // An explicit tree in place of the balanced one.
    library_writer& set_node_plan(std::vector<node_plan> plan);
    // n unused blocks, their bitmap bits clear, behind the root node block.
    library_writer& set_free_blocks(int n);
    // The entries' chains (and the object-info chain behind them) from this
    // offset from the library start on: a multiple of 512 at or past the
    // block where they would otherwise begin. The blocks in between hold
    // nothing and are free in the bitmap; on a device that can seek they are
    // skipped, so that a file gets a hole (a sparse file: a chain at 2 GiB
    // costs no 2 GiB of writes), elsewhere they are written as zeros.
    library_writer& set_chains_at(int64_t offset);
    // Node `node` (not the root; see library_layout::nodes) at this offset
    // from the library start: a multiple of 512 behind the chains and the
    // object-info chain, where nodes laid far follow one another in the order
    // of their offsets. The blocks in between are free and, as with
    // set_chains_at, skipped where the device can seek (a node block at
    // 2.5 GiB costs no 2.5 GiB of writes).
    library_writer& set_node_at(int node, int64_t offset);
    // Each chain's blocks placed in descending order of offset.
    library_writer& set_descending_chains(bool descending);
    // A library appended to an executable: the stub first, then `gap`
    // unwritten bytes (skipped as with set_chains_at, so that a library can
    // start past 2 GiB of a sparse file), then the library, then the "TRL*"
    // trailer. The library starts behind both, which need not be a multiple
    // of 512.
    library_writer& set_executable(QByteArray stub, int64_t gap = 0);
    // A signed executable: the certificate table follows the trailer, and the
    // stub's PE security entry (at e_lfanew + 152, see pe_stub) names it.
    library_writer& set_signature(QByteArray certificate_table);
    // Bytes after everything else: a trailing partial block.
    library_writer& set_trailing_bytes(QByteArray bytes);

    // --- damage, applied as the file is written; entries are named by the
    // first entry added with that name, nodes by their index in the plan
    // (0 the root; see library_layout::nodes)
    library_writer& truncate_to(int64_t size);
    // `bytes` at the offset that `where` finds in the layout.
    library_writer& patch(std::function<int64_t(const library_layout&)> where, QByteArray bytes);
    library_writer& patch_i32(std::function<int64_t(const library_layout&)> where, int32_t value);
    // The next link of block `block` (0-based) of the named entry's chain.
    library_writer& set_chain_link(const QString& entry, int block, int32_t link);
    // Block `from` of the chain links back to block `to` of the same chain.
    library_writer& loop_chain(const QString& entry, int from, int to);
    library_writer& set_node_link(int node, node_link which, int32_t link);
    // A link of node `node` to node `target`.
    library_writer& loop_node(int node, node_link which, int target);
    // A numeric field of the named entry's "ENT*" record (first block, size,
    // time: 4 bytes; comment or name length: 2 bytes), such as a negative
    // name length. The tag goes through set_entry_tag.
    library_writer& set_entry_field(const QString& entry, entry_field field, int64_t value);
    library_writer& set_entry_tag(const QString& entry, const QByteArray& tag);
    library_writer& set_node_tag(int node, const QByteArray& tag);
    // The bytes of the named entry's chain (written in ascending order, the
    // default) laid with data blocks `step` bytes apart (10 or more): each
    // claims 502 bytes of payload and links to the next, the last block that
    // lies whole inside those bytes links nowhere. Every link is new, so a
    // walk that only refuses blocks it has visited collects about 502 / step
    // times the chain's bytes.
    library_writer& overlap_chain(const QString& entry, int step);
    // The same over the object-info chain.
    library_writer& overlap_object_info(int step);
    // The free blocks (set_free_blocks) laid with node blocks as close
    // together as one entry each allows, every one whole inside them: each
    // holds one entry without data, "o_00000.sru", "o_00001.sru" ... in walk
    // order, and links to the next by its left link; the root's left link
    // leads to the first (a left subtree it had is no longer linked).
    library_writer& overlap_nodes();
    // The name of the entry that overlap_nodes puts into its node n (0-based).
    static QString overlap_entry_name(int n);

    // --- output
    library_layout layout() const;
    QByteArray build(library_layout* where = nullptr) const;
    // Streams the file to the device without holding it whole in memory.
    bool write(QIODevice& device, library_layout* where = nullptr) const;
    bool write_file(const QString& path, library_layout* where = nullptr) const;

    library_form form() const { return form_; }
    // The offset of a field within an entry record of this form.
    int64_t entry_field_offset(entry_field field) const;

private:
    struct placed_patch {
        int64_t offset = 0;
        QByteArray bytes;
    };
    using patch_request = std::function<placed_patch(const library_layout&)>;
    class sink;

    std::vector<node_plan> plan_nodes() const;
    std::size_t entry_index(const QString& name) const;
    QByteArray header_block(const library_layout& layout) const;
    QByteArray node_block(const library_layout& layout, std::size_t node) const;
    QByteArray entry_record(const library_entry& entry, const written_entry& where) const;
    int64_t payload_size(const library_entry& entry) const;
    int64_t entry_bytes(const library_entry& entry) const;

    library_form form_;
    std::vector<library_entry> entries_;
    QString format_version_ = QStringLiteral("0600");
    uint32_t library_time_ = 0;
    QString library_comment_;
    QByteArray object_info_;
    int entries_per_node_ = 0;
    std::optional<std::vector<node_plan>> node_plan_;
    int free_blocks_ = 0;
    bool descending_chains_ = false;
    std::optional<int64_t> chains_at_;
    std::map<int, int64_t> nodes_at_;
    std::optional<QByteArray> executable_;
    int64_t executable_gap_ = 0;
    std::optional<QByteArray> certificates_;
    QByteArray trailing_;
    std::optional<int64_t> truncate_;
    std::vector<patch_request> patches_;
};

}  // namespace tarnvik
