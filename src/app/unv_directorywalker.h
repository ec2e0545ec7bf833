#pragma once

#include <QSet>
#include <QString>
#include <cstdint>

namespace tarnvik {

// Walks a directory tree depth first and reports every directory and file to
// two events that a descendant overrides: a directory is reported before its
// files, and all files of a directory before any of its sub-directories is
// entered. Entries come in name order. Symbolic links to directories are
// neither reported nor followed, and a directory reached a second time (a
// bind mount, say) is not entered again, so every walk ends.
class unv_directorywalker {
public:
    virtual ~unv_directorywalker() = default;

    // Walks `as_directory`. 0 after a walk, whether it ran to its end or was
    // stopped; -1 when the root does not exist or cannot be listed; 0 at once,
    // with no event, while a walk is already running. The file pattern
    // and the file type are kept but do not filter the walk.
    int32_t of_dirlist(const QString& as_directory, const QString& as_filespec,
                       int32_t al_filetype);
    // Reports `as_path` and walks it: 0, or -1 when it cannot be listed (its
    // event has fired then).
    int32_t of_processdirectory(const QString& as_path);
    // Whether bit `ai_bit` (the least significant is 1) of `aul_value` is set.
    static bool of_getbit(uint32_t aul_value, int16_t ai_bit);

    // A directory is entered: a negative result skips it (its files and
    // sub-directories).
    virtual int32_t ue_processdirectory(const QString& /*as_path*/) { return 0; }
    // A file of the directory entered last, by name: a negative result stops
    // the whole walk.
    virtual int32_t ue_processfile(const QString& /*as_filename*/) { return 0; }

    QString is_filespec;
    int32_t il_filetype = 0;
    QString is_directory;
    bool ib_abort = false;
    bool ib_running = false;
    int32_t il_visiteddirectories = 0;
    int32_t il_visitedfiles = 0;

private:
    QSet<QString> entered_;
};

}  // namespace tarnvik
