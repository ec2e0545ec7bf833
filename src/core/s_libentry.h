#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace tarnvik {

// One library entry (one stored object) as the object list shows it. The
// list puts field n into its column n: keep the fields in this order.
struct s_libentry {
    QString s_pbversion;        // version that wrote the entry, "PB 12.5" or "PB ??"
    QString s_systemclass;      // from the system class table
    QString s_objecttype;       // kind text taken from the name's extension
    QString s_filetype;         // "Source", "PCode", "DWO", "Setup", "Objectlist" or "Binary"
    QString s_objectname;       // the entry's name with its extension
    int16_t i_comment_len = 0;  // comment length in characters, as stored in the entry
    QString s_comment;
    std::optional<QDateTime> dt_node;        // the entry's own time; none when it stores 0
    std::optional<QDateTime> dt_modified;    // from the first data block
    std::optional<QDateTime> dt_regenerate;  // from the first data block
    int32_t i_blocks = 0;                    // data blocks read for the entry
    int32_t l_size = 0;                      // data size in bytes, as stored in the entry
    int32_t ul_offset = 0;     // file offset of the first data block; 2^31 and more read negative
    QString s_offset;          // the same offset as eight upper-case hexadecimal digits
    int16_t i_libversion = 0;  // the entry's four version characters as a number, else 0
    QString s_filename;        // the library's path; empty in the object search's walk
};

}  // namespace tarnvik
