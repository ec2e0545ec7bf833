#pragma once

#include <cstdint>

// The numbers of the library container that the readers share, named once:
// the grid of blocks, the data blocks that form chains and the node blocks
// that form the directory tree. Offsets within a block count from its first
// byte; links are absolute file offsets (32-bit, little-endian, signed).
namespace tarnvik::library_format {

// Every block of a library lies on a grid of 512 bytes from its start.
inline constexpr int64_t block_size = 512;

// A data block: "DAT*", the next block of its chain (below 1 for none), the
// payload bytes it uses (16-bit), then the payload.
inline constexpr int64_t data_next_at = 4;
inline constexpr int64_t data_used_at = 8;
inline constexpr int64_t data_payload_at = 10;
inline constexpr int64_t data_payload_max = block_size - data_payload_at;  // 502

// A node block, six blocks long: "NOD*", then its left, parent and right links.
inline constexpr int64_t node_size = 6 * block_size;
inline constexpr int64_t node_left_at = 4;
inline constexpr int64_t node_parent_at = 8;
inline constexpr int64_t node_right_at = 12;

// The root node block, from the library start: behind the header (one block,
// two in the Unicode form) and the first free-block bitmap.
inline constexpr int64_t ansi_root_at = 2 * block_size;
inline constexpr int64_t unicode_root_at = 3 * block_size;

}  // namespace tarnvik::library_format
