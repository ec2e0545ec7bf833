#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_view.h"
#include "base/text_codec.h"
#include "core/library_damage.h"
#include "core/library_format.h"
#include "core/node_entries.h"

namespace tarnvik {

namespace {

namespace format = library_format;

// One entry record as a node block holds it.
struct record_bytes {
    QString name;  // stored with one NUL behind it
    uint32_t first_block = 0x1000;
    int32_t size = 100;
    int16_t comment_length = 0;
    std::optional<int16_t> name_length;  // the name field's bytes when not set
    const char* tag = "ENT*";
};

void put16(QByteArray& bytes, qsizetype at, int value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put32(QByteArray& bytes, qsizetype at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

QByteArray record_of(const record_bytes& r, encoding form) {
    const format::entry_layout& layout = format::entry_of(form != encoding::ansi);
    const QByteArray name = encode_text(r.name, form) + QByteArray(char_width(form), '\0');
    QByteArray bytes(layout.name(), '\0');
    bytes.replace(0, 4, r.tag);
    put32(bytes, layout.first_block, r.first_block);
    put32(bytes, layout.size(), static_cast<uint32_t>(r.size));
    put16(bytes, layout.comment_length(), r.comment_length);
    put16(bytes, layout.name_length(), r.name_length.value_or(static_cast<int16_t>(name.size())));
    return bytes + name;
}

// A whole node block holding the records from offset 32 on, its count and its
// free byte count as given; the free byte count, when not given, ends the
// records where the last one ends, as in every real node block.
QByteArray node_of(const std::vector<record_bytes>& records, int count, encoding form,
                   std::optional<int> space_left = std::nullopt) {
    QByteArray held;
    for (const record_bytes& r : records)
        held += record_of(r, form);
    QByteArray node(format::node_size, '\0');
    node.replace(0, 4, "NOD*");
    node.replace(format::node_first_entry_at, held.size(), held);
    put16(node, format::node_entry_count_at, count);
    put16(node, format::node_space_left_at,
          space_left.value_or(
              static_cast<int>(format::node_size - format::node_first_entry_at - held.size())));
    return node;
}

}  // namespace

TEST(node_entries, a_node_s_records_are_judged_by_its_count_its_free_bytes_and_their_names) {
    // Each case's damage follows from the rules of a node block's records:
    // they end where the free byte count (unsigned) says, the count names
    // each, a name ends with one NUL at its stated length, and a stated size
    // needs a chain that can hold it. The first fault is told; one behind it
    // that cuts the list while the first did not is kept beside it.
    constexpr int64_t at = 0x600;
    const auto a = [](QString name = QStringLiteral("w_a.srw")) {
        record_bytes r;
        r.name = std::move(name);
        return r;
    };
    struct Case {
        const char* what;
        std::vector<record_bytes> records;
        int count;
        std::optional<int> space_left;  // the records' end when not set
        qsizetype node_bytes;           // the node block's bytes read
        damage_kind kind;
        bool later_leaves_entries_out;
    };
    record_bytes unnamed = a();
    unnamed.name_length = 0;
    record_bytes runs_past = a(QStringLiteral("n_b.sru"));
    runs_past.name_length = 0x7FFF;
    record_bytes cut_name = a();
    cut_name.name_length = 2;  // "w_" in ANSI, "w" in Unicode: no NUL at the end
    record_bytes chainless = a(QStringLiteral("n_c.sru"));
    chainless.first_block = 0;
    record_bytes long_comment = a(QStringLiteral("n_c.sru"));
    long_comment.comment_length = 200;  // past a size of 100 in either form
    record_bytes untagged = a(QStringLiteral("n_d.sru"));
    untagged.tag = "ENT?";
    const qsizetype whole = format::node_size;
    const Case cases[] = {
        {"two records, counted and ended as stated",
         {a(), a(QStringLiteral("n_b.sru"))},
         2,
         std::nullopt,
         whole,
         damage_kind::none,
         false},
        {"no records", {}, 0, std::nullopt, whole, damage_kind::none, false},
        {"a count past the records held",
         {a(), a(QStringLiteral("n_b.sru"))},
         3,
         std::nullopt,
         whole,
         damage_kind::entry_without_tag,
         false},
        {"a count below the records held",
         {a(), a(QStringLiteral("n_b.sru"))},
         1,
         std::nullopt,
         whole,
         damage_kind::count_short,
         false},
        {"a negative count", {a()}, -1, std::nullopt, whole, damage_kind::count_short, false},
        // Read whole past the stated end, and past the count as well: the
        // first is told, and neither leaves an entry out.
        {"records past the free byte count's end",
         {a(), a(QStringLiteral("n_b.sru"))},
         2,
         3000,
         whole,
         damage_kind::entries_past_free,
         false},
        {"records past the free byte count's end and the count",
         {a(), a(QStringLiteral("n_b.sru"))},
         1,
         3000,
         whole,
         damage_kind::entries_past_free,
         false},
        // 0xF000 free bytes, unsigned, end the records before the node's start.
        {"a free byte count past the node's size",
         {a()},
         1,
         0xF000,
         whole,
         damage_kind::entries_past_free,
         false},
        {"records that end before the free byte count's end",
         {a()},
         1,
         2000,
         whole,
         damage_kind::entries_end_early,
         false},
        {"a record lost behind a lowered count",
         {a(), untagged},
         1,
         std::nullopt,
         whole,
         damage_kind::entries_end_early,
         false},
        {"a name length of 0",
         {unnamed, a(QStringLiteral("n_b.sru"))},
         2,
         std::nullopt,
         whole,
         damage_kind::bad_length,
         false},
        {"a name that runs past the node",
         {a(), runs_past},
         2,
         std::nullopt,
         whole,
         damage_kind::bad_length,
         false},
        {"a name that runs past the bytes read of the node",
         {a(), a(QStringLiteral("n_b.sru"))},
         2,
         std::nullopt,
         60,
         damage_kind::bad_length,
         false},
        {"a node read that ends before its first record's tag",
         {a()},
         1,
         std::nullopt,
         34,
         damage_kind::entry_without_tag,
         false},
        // The records behind a cut name are read from inside it: none is
        // there, and the count's second is lost, which the first already says.
        {"a name cut short by its length",
         {cut_name, a(QStringLiteral("n_b.sru"))},
         2,
         std::nullopt,
         whole,
         damage_kind::name_not_ended,
         false},
        // A record listed whole whose size no chain holds, and behind it a
        // fault that cuts the list.
        {"a size with no first block, then a name length of 0",
         {chainless, unnamed},
         2,
         std::nullopt,
         whole,
         damage_kind::size_without_chain,
         true},
        {"a comment past the size, then a count below the records",
         {long_comment, a()},
         1,
         std::nullopt,
         whole,
         damage_kind::size_without_chain,
         false},
        {"a comment past the size, then a count past the records",
         {long_comment, a()},
         3,
         std::nullopt,
         whole,
         damage_kind::size_without_chain,
         true},
    };
    for (const encoding form : {encoding::ansi, encoding::utf16le}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(form == encoding::ansi ? "ANSI: " : "Unicode: ") + c.what);
            const QByteArray node =
                node_of(c.records, c.count, form, c.space_left).left(c.node_bytes);
            library_damage expected;
            expected.note(c.kind, at, damage_walk::node_tree);
            expected.later_leaves_entries_out = c.later_leaves_entries_out;
            EXPECT_EQ(node_entry_damage(byte_view(node), form, at), expected);
        }
    }
}

}  // namespace tarnvik
