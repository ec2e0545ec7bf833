#pragma once

#include <cstdint>

#include "core/unv_stringf.h"

namespace tarnvik {

// Reads the execute string that a second start sends: an action word and a
// file. The string is the second start's command line: a path, in double
// quotes when it holds a blank.
class nvo_dde_conversion {
public:
    // 1 when `as_ddecommand` carries a command, -1 when it is null or blank
    // (then nothing is written).
    //   - A string that begins with a double quote that is closed: the quoted
    //     text, quotes included, is the action, and the text between the quotes
    //     the file, blanks inside it kept.
    //   - Otherwise the action is the first word; of the rest, the text between
    //     its first and its last double quote, trimmed, is the file (none when it
    //     holds a single quote), else the trimmed rest.
    // `as_filepath` is never written.
    int16_t of_parse_action(const nullable_string& as_ddecommand, nullable_string& as_action,
                            nullable_string& as_filepath, nullable_string& as_filename) const;
};

}  // namespace tarnvik
