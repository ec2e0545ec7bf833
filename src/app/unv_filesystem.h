#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace tarnvik {

// `text`, then the system's reason on a line of its own when there is one.
QString with_reason(const QString& text, const QString& reason);
// "The file could not be written:" with the file and, on the next line, the
// system's reason when there is one.
QString cannot_write_text(const QString& path, const QString& reason);

// File operations the views need: a temporary copy of a file, deletion,
// saving bytes through a save dialog, writing bytes to a file. Nothing is
// ever written to a name ending in ".pbl".
class unv_filesystem {
public:
    // Copies `as_filename` to a new file in the program's own folder below the
    // temporary folder (mode 0700), named "QV", a unique part and `as_suffix`.
    // Its path, or "" when no copy was made (a source that is no regular file
    // among the reasons). The caller removes it with uf_delete_file after use.
    QString uf_make_tempfile(const QString& as_filename, const QString& as_suffix);
    // True when the file was deleted.
    bool uf_delete_file(const QString& as_filename);
    // Asks for a file name in a save dialog titled `as_title` (default "Save")
    // with the filter `as_filter` (default the object sources and all files),
    // proposing `as_filename` in `as_pathname` under the first filter entry
    // that matches it; asks before it replaces a file, and writes the bytes.
    // 1 when they were written; -1 when the user cancelled, the name ends in
    // ".pbl", names something other than a file (a folder, pipe, socket or
    // device), or the write failed (the last three after a message naming
    // the file).
    int16_t uf_blob_saveas(const QString& as_filename, const QString& as_pathname,
                           const QByteArray& albl_blob, const QString& as_title = {},
                           const QString& as_filter = {});
    // Writes the bytes to the file, replacing or appending to it: 1, or -1 when
    // the name ends in ".pbl" (after a message naming the file), names no
    // regular file, or the write failed. A replaced file changes only when the
    // whole content was written; an appended one grows in place.
    // `as_reason`, when given, receives why not: the system's words ("No
    // space left on device"), or empty for a refused ".pbl".
    int16_t uf_filewrite(const QString& as_filename, const QByteArray& ablb_data, bool ab_append,
                         QString* as_reason = nullptr);
    // The kind of a file is not told apart: always "".
    QString uf_getfiletype(const QString& as_filename);
};

}  // namespace tarnvik
