#pragma once

#include <cstdint>
#include <string_view>

// The numbers of the library container that the readers share, named once:
// the grid of blocks, the header, the data blocks that form chains, the node
// blocks that form the directory tree and the entry records inside them, and
// the trailer behind a library appended to an executable. Offsets within a
// block count from its first byte; links are absolute file offsets (32-bit,
// little-endian; 0 for none), read unsigned, so that a chain or a node block
// past 2 GiB is followed.
namespace tarnvik::library_format {

// Every block of a library lies on a grid of 512 bytes from its start.
inline constexpr int64_t block_size = 512;
// The blocks a link can name: 32 bits reach the first 4 GiB of a file, its
// first 8,388,608 blocks. No block of a library lies past them.
inline constexpr int64_t linked_blocks = (int64_t{1} << 32) / block_size;

// The tags that begin the blocks and the records.
inline constexpr std::string_view header_tag = "HDR*";
inline constexpr std::string_view free_tag = "FRE*";  // a block of the free-block bitmap
inline constexpr std::string_view node_tag = "NOD*";
inline constexpr std::string_view data_tag = "DAT*";
inline constexpr std::string_view trailer_tag = "TRL*";
inline constexpr std::string_view entry_tag = "ENT*";
inline constexpr std::string_view scc_tag = "SCC*";  // source-control records of the object info
inline constexpr int64_t tag_size = 4;
// A tag as the 32-bit little-endian number its four bytes form: a block's tag
// among several is found with one read and one comparison each.
inline constexpr uint32_t tag_number(std::string_view tag) {
    return static_cast<uint32_t>(static_cast<unsigned char>(tag[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(tag[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(tag[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(tag[3])) << 24;
}

// The header: one block in the ANSI form, two in the Unicode form, where every
// text is UTF-16LE and the fields behind the title move accordingly. The byte
// at unicode_flag_at is 0 in the Unicode form (the title's second byte).
struct header_fields {
    int64_t size;
    int64_t time;               // seconds since 1970 (32-bit), 0 for none
    int64_t comment;            // the comment, 256 characters
    int64_t object_info_chain;  // the first block of the object-info chain
    int64_t object_info_size;   // its payload's length
    int64_t title;              // the library's name text, 14 characters
    int64_t title_size;         // its bytes: 14 (ANSI), 28 (Unicode)
    int64_t version;            // the format's version, four characters
    int64_t version_size;       // its bytes: 4 (ANSI), 8 (Unicode)
};
inline constexpr header_fields ansi_header{block_size, 22, 28, 284, 288, 4, 14, 18, 4};
inline constexpr header_fields unicode_header{2 * block_size, 40, 46, 558, 562, 4, 28, 32, 8};
inline constexpr int64_t unicode_flag_at = 5;
inline constexpr int64_t header_comment_chars = 256;
inline constexpr const header_fields& header_of(bool unicode) {
    return unicode ? unicode_header : ansi_header;
}

// A data block: "DAT*", the next block of its chain (below 1 for none), the
// payload bytes it uses (16-bit), then the payload.
inline constexpr int64_t data_next_at = 4;
inline constexpr int64_t data_used_at = 8;
inline constexpr int64_t data_payload_at = 10;
inline constexpr int64_t data_payload_max = block_size - data_payload_at;  // 502

// A node block, six blocks long: "NOD*", its left, parent and right links, the
// free bytes, the positions of its last and first names, the entry count, then
// from offset 32 the entry records one after another.
inline constexpr int64_t node_size = 6 * block_size;
inline constexpr int64_t node_left_at = 4;
inline constexpr int64_t node_parent_at = 8;
inline constexpr int64_t node_right_at = 12;
inline constexpr int64_t node_space_left_at = 16;
inline constexpr int64_t node_last_name_at = 18;
inline constexpr int64_t node_entry_count_at = 20;
inline constexpr int64_t node_first_name_at = 22;
inline constexpr int64_t node_first_entry_at = 32;

// An entry record: "ENT*", the version (four characters: 4 bytes in the ANSI
// form, 8 in the Unicode form), then the first data block, size and time
// (32-bit), comment and name lengths (16-bit) and the name with its NUL.
struct entry_layout {
    int64_t version_at;
    int64_t version_width;
    int64_t first_block;
    constexpr int64_t size() const { return first_block + 4; }
    constexpr int64_t time() const { return first_block + 8; }
    constexpr int64_t comment_length() const { return first_block + 12; }
    constexpr int64_t name_length() const { return first_block + 14; }
    constexpr int64_t name() const { return first_block + 16; }  // the fixed part's size
};
inline constexpr entry_layout ansi_entry{4, 4, 8};
inline constexpr entry_layout unicode_entry{4, 8, 12};
inline constexpr const entry_layout& entry_of(bool unicode) {
    return unicode ? unicode_entry : ansi_entry;
}

// The root node block, from the library start: behind the header (one block,
// two in the Unicode form) and the first free-block bitmap.
inline constexpr int64_t ansi_root_at = 2 * block_size;
inline constexpr int64_t unicode_root_at = 3 * block_size;
inline constexpr int64_t root_at(bool unicode) {
    return unicode ? unicode_root_at : ansi_root_at;
}

// A link as the lists show it: the offset its 32 bits name, unsigned, so that
// a file past 2 GiB keeps its links; but a value that is negative as signed
// and names no byte of a file of `file_size` bytes (FF FF FF FF, -512) is no
// offset: it stays as the file holds it.
inline constexpr int64_t listed_link(uint32_t stored, int64_t file_size) {
    const auto as_signed = static_cast<int32_t>(stored);
    return as_signed < 0 && int64_t{stored} >= file_size ? int64_t{as_signed} : int64_t{stored};
}

// The trailer: "TRL*" and the library start, in the last block of a file
// with a library appended.
inline constexpr int64_t trailer_start_at = 4;

}  // namespace tarnvik::library_format
