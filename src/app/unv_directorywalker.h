#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace tarnvik {

// Walks a directory tree depth first and reports every directory and file to
// two events that a descendant overrides: a directory is reported before its
// files, and all files of a directory before any of its sub-directories is
// entered. Entries come in name order. Symbolic links to directories are
// neither reported nor followed, and a directory reached a second time (a
// bind mount, say) is not entered again, so every walk ends.
//
// The walk keeps its place in an explicit stack, so it can run in one call
// (of_dirlist) or step by step (of_startwalk, then of_step until it answers
// false), which lets a caller give the event loop a turn between steps.
class unv_directorywalker {
public:
    virtual ~unv_directorywalker() = default;

    // Walks `as_directory` to its end in one call. 0 after a walk, whether it
    // ran to its end or was stopped; -1 when the root does not exist or cannot
    // be listed; 0 at once, with no event, while a walk is already running.
    // The file pattern and the file type are kept but do not filter the walk.
    int32_t of_dirlist(const QString& as_directory, const QString& as_filespec,
                       int32_t al_filetype);
    // Starts a walk of `as_directory` without taking a step: 1 when it
    // started, -1 when the root is not an existing directory (the walker
    // stays idle), 0 while a walk is already running.
    int32_t of_startwalk(const QString& as_directory, const QString& as_filespec,
                         int32_t al_filetype);
    // One step of the walk started last: one directory reported and listed,
    // or one file reported. True while steps are left; false once the walk has
    // ended (to its end or stopped), and the walker is idle again.
    bool of_step();
    // Ends the walk under way: no further event fires and the walker is idle.
    void of_cancel();
    // Reports `as_path` and lists it, queueing its files and, behind them, its
    // sub-directories as the next steps: 0, or -1 when it cannot be listed
    // (its event has fired then).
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
    void end_walk();

    QSet<QString> entered_;
    // Files of the directory listed last, still to report, and the next one.
    QStringList files_;
    qsizetype next_file_ = 0;
    // Directories still to enter; the last one is entered next.
    std::vector<QString> directories_;
};

}  // namespace tarnvik
