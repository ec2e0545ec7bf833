#include "core/library_damage.h"

namespace tarnvik {

namespace {

// The kinds of damage where a walk met another kind of block than its own,
// or the middle of one, each with what stands there: the block the message
// names, whatever the walk.
struct block_met_at {
    damage_kind kind;
    QStringView noun;
};
constexpr block_met_at blocks_met[] = {
    {damage_kind::header_met, u"library header"},
    {damage_kind::bitmap_met, u"free-block bitmap"},
    {damage_kind::node_met, u"node block"},
    {damage_kind::data_met, u"data block"},
    {damage_kind::trailer_met, u"library trailer"},
    {damage_kind::inside_node, u"middle of a node block"},
    {damage_kind::inside_data, u"middle of a data block"},
};

// What stands at the offset where a walk wanted its own kind of block, or
// empty for another kind of damage.
QStringView block_met_noun(damage_kind kind) {
    for (const block_met_at& met : blocks_met) {
        if (met.kind == kind)
            return met.noun;
    }
    return {};
}

// What the offset names, by walk: the block that holds the fault; for a
// block of another kind, what is there.
QString block_noun(const library_damage& damage) {
    if (const QStringView met = block_met_noun(damage.kind); !met.isEmpty())
        return met.toString();
    switch (damage.walk) {
        case damage_walk::location:
            // The locator follows the trailer's link to the header: a fault
            // of the link lies in the trailer, one of the block, or of a
            // length the header states, in the header.
            return damage.kind == damage_kind::bad_tag ||
                           damage.kind == damage_kind::unreadable_block ||
                           damage.kind == damage_kind::bad_length
                       ? QStringLiteral("library header")
                       : QStringLiteral("library trailer");
        case damage_walk::node_tree:
            return QStringLiteral("node block");
        case damage_walk::entry_chain:
            return QStringLiteral("data block");
        case damage_walk::object_info:
            return QStringLiteral("object-info block");
        case damage_walk::object_info_link:
            return QStringLiteral("library header");
        case damage_walk::none:
            break;
    }
    return QStringLiteral("block");
}

QString what_was_met(damage_kind kind, damage_walk walk) {
    // The object-info chain has no entry: the library header states its
    // payload's length.
    if (walk == damage_walk::object_info) {
        if (kind == damage_kind::chain_short)
            return QStringLiteral("ends the chain short of the length the library header states");
        if (kind == damage_kind::chain_long)
            return QStringLiteral("takes the chain past the length the library header states");
    }
    // A block of another kind is named by what is there: said is what the
    // link wanted.
    if (!block_met_noun(kind).isEmpty()) {
        switch (walk) {
            case damage_walk::location:
                return QStringLiteral("is linked as the library header");
            case damage_walk::node_tree:
                return QStringLiteral("is linked as a node block");
            case damage_walk::object_info:
            case damage_walk::object_info_link:
                return QStringLiteral("is linked as an object-info block");
            case damage_walk::entry_chain:
            case damage_walk::none:
                break;
        }
        return QStringLiteral("is linked as a data block");
    }
    switch (kind) {
        case damage_kind::loop:
            return QStringLiteral("links back to a block read before");
        case damage_kind::link_past_end:
            return QStringLiteral("links past the end of the file");
        case damage_kind::block_past_end:
            return QStringLiteral("lies past the end of the file");
        case damage_kind::link_before_start:
            return QStringLiteral("links before the start of the file");
        case damage_kind::unreadable_block:
            return QStringLiteral("cannot be read whole");
        case damage_kind::bad_tag:
            return QStringLiteral("does not begin with its tag");
        case damage_kind::entry_without_tag:
            return QStringLiteral("counts an entry that does not begin with its tag");
        case damage_kind::entries_end_early:
            return QStringLiteral("ends its entries before the end its free byte count states");
        case damage_kind::entries_past_free:
            return QStringLiteral("holds entries past the end its free byte count states");
        case damage_kind::count_short:
            return QStringLiteral("counts fewer entries than it holds");
        case damage_kind::name_not_ended:
            return QStringLiteral("holds a name that does not end at its stated length");
        case damage_kind::bad_length:
        case damage_kind::size_without_chain:
            return QStringLiteral("states a length it does not hold");
        case damage_kind::bound_reached:
            return QStringLiteral("links on past as many blocks as the file has room for");
        case damage_kind::shared_block:
            return QStringLiteral("is named by the chains of two entries");
        case damage_kind::not_full:
            return QStringLiteral("links on with less than a full block of data");
        case damage_kind::chain_short:
            return QStringLiteral("ends its entry's chain short of the entry's size");
        case damage_kind::chain_long:
            return QStringLiteral("takes its entry's chain past the entry's size");
        case damage_kind::none:
        default:  // the kinds of blocks_met, said above
            break;
    }
    return {};
}

}  // namespace

QString damage_message(const library_damage& damage, damage_context where) {
    if (damage.sound())
        return {};
    const QString offset =
        QStringLiteral("0x") + QString::number(static_cast<qulonglong>(damage.offset), 16)
                                   .rightJustified(8, u'0')
                                   .toUpper();
    // Only a list is made incomplete by what a walk had to leave out; an
    // object read on its own says what stopped its read.
    const QString damaged =
        where == damage_context::list
            ? QStringLiteral("The library is damaged: the list may be incomplete")
            : QStringLiteral("The library is damaged");
    return QStringLiteral("%1 (%2 at %3 %4)")
        .arg(damaged, block_noun(damage), offset, what_was_met(damage.kind, damage.walk));
}

namespace {

// Whether this one damage, alone, leaves entries out of a list.
bool one_leaves_entries_out(damage_kind kind, damage_walk walk) {
    switch (walk) {
        case damage_walk::location:
            // The length of the object-info chain the header states names
            // no entry.
            return kind != damage_kind::bad_length;
        case damage_walk::node_tree:
            // Records listed whole, each with its whole name, leave nothing
            // out; a name cut or run on is not the entry's, and a list that
            // names it lacks that entry.
            return kind != damage_kind::size_without_chain &&
                   kind != damage_kind::entries_past_free && kind != damage_kind::count_short;
        case damage_walk::entry_chain:
        case damage_walk::object_info:
        case damage_walk::object_info_link:
        case damage_walk::none:
            break;
    }
    return false;
}

}  // namespace

void library_damage::note(damage_kind what, int64_t at, damage_walk where) {
    if (what == damage_kind::none)
        return;
    if (kind == damage_kind::none)
        *this = {what, at, where};
    else if (one_leaves_entries_out(what, where) && !one_leaves_entries_out(kind, walk))
        later_leaves_entries_out = true;
}

void library_damage::note(const library_damage& other) {
    note(other.kind, other.offset, other.walk);
    if (other.later_leaves_entries_out && !one_leaves_entries_out(kind, walk))
        later_leaves_entries_out = true;
}

bool leaves_entries_out(const library_damage& damage) {
    return damage.later_leaves_entries_out || one_leaves_entries_out(damage.kind, damage.walk);
}

}  // namespace tarnvik
