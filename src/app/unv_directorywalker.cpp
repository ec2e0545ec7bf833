/*
 * Works from two stores: the file names of the directory listed last and a stack of directories
 * still to enter. Listing a directory refills the first and adds to the second; a step reports one
 * file while names are left, otherwise it pops and lists the next directory. The one-call walk
 * repeats the same steps in a loop. A negative file event sets ib_abort, which ends the walk
 * within that step.
 */
#include "unv_directorywalker.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tarnvik {

int32_t unv_directorywalker::of_dirlist(const QString& as_directory, const QString& as_filespec,
                                        int32_t al_filetype) {
    const int32_t started = of_startwalk(as_directory, as_filespec, al_filetype);
    if (started < 1)
        return started;
    // The root is listed here, so that its result is the walk's.
    directories_.clear();
    // When this fails, nothing is queued, and the first of_step in the loop still makes the walker
    // idle.
    const int32_t result = of_processdirectory(as_directory);
    while (of_step()) {
    }
    return result;
}

int32_t unv_directorywalker::of_startwalk(const QString& as_directory, const QString& as_filespec,
                                          int32_t al_filetype) {
    if (ib_running)
        return 0;
    ib_abort = false;
    if (as_directory.isEmpty() || !QFileInfo(as_directory).isDir())
        return -1;
    ib_running = true;
    il_visitedfiles = 0;
    il_visiteddirectories = 0;
    is_directory = as_directory;
    is_filespec = as_filespec;
    il_filetype = al_filetype;
    entered_.clear();
    files_.clear();
    next_file_ = 0;
    directories_.assign(1, as_directory);
    return 1;
}

bool unv_directorywalker::of_step() {
    if (!ib_running)
        return false;
    if (!ib_abort && next_file_ < files_.size()) {
        // A copy, since an event that calls of_cancel clears files_.
        const QString name = files_.at(next_file_++);
        ++il_visitedfiles;
        if (ue_processfile(name) < 0)
            ib_abort = true;
    } else if (!ib_abort && !directories_.empty()) {
        const QString path = directories_.back();
        directories_.pop_back();
        of_processdirectory(path);
    }
    // Tested after the work, so the last step itself answers false: a root with two files takes
    // three steps, answering true, true, false.
    if (ib_abort || (next_file_ >= files_.size() && directories_.empty())) {
        end_walk();
        return false;
    }
    return true;
}

void unv_directorywalker::of_cancel() {
    if (ib_running)
        end_walk();
}

// Leaves the counters and ib_abort for the caller to read; the next start resets them.
void unv_directorywalker::end_walk() {
    entered_.clear();
    files_.clear();
    next_file_ = 0;
    directories_.clear();
    ib_running = false;
}

int32_t unv_directorywalker::of_processdirectory(const QString& as_path) {
    if (ib_abort)
        return 0;
    const QFileInfo info(as_path);
    const QString canonical = info.canonicalFilePath();
    // A path that has vanished has an empty canonical name: it passes here, is reported, and fails
    // the isDir test.
    if (!canonical.isEmpty() && entered_.contains(canonical))
        return 0;
    ++il_visiteddirectories;
    if (ue_processdirectory(as_path) < 0)
        return 0;
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return -1;
    entered_.insert(canonical);

    const QString separator = as_path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    const QFileInfoList entries = QDir(as_path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    files_.clear();
    next_file_ = 0;
    // With x waiting, adding a and b gives x, a, b; reversing from here gives x, b, a, and a is
    // popped next.
    const std::size_t waiting = directories_.size();
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                directories_.push_back(as_path + separator + entry.fileName());
            continue;
        }
        files_.append(entry.fileName());
    }
    // The stack takes the last one first: the sub-directories go in reversed,
    // on top of those still waiting, so they are entered in name order and
    // before the directories that were waiting.
    std::reverse(directories_.begin() + static_cast<std::ptrdiff_t>(waiting), directories_.end());
    return 0;
}

bool unv_directorywalker::of_getbit(uint32_t aul_value, int16_t ai_bit) {
    // Also keeps the shift within 0 to 31; bit 5 of 16 shifts by 4 and gives true.
    if (ai_bit < 1 || ai_bit > 32)
        return false;
    return ((aul_value >> (ai_bit - 1)) & 1u) != 0;
}

}  // namespace tarnvik
