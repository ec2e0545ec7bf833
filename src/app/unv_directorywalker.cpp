#include "unv_directorywalker.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tarnvik {

int32_t unv_directorywalker::of_dirlist(const QString& as_directory, const QString& as_filespec,
                                        int32_t al_filetype) {
    if (ib_running)
        return 0;
    ib_running = true;
    ib_abort = false;
    if (!QFileInfo(as_directory).isDir()) {
        ib_running = false;
        return -1;
    }
    il_visitedfiles = 0;
    il_visiteddirectories = 0;
    is_directory = as_directory;
    is_filespec = as_filespec;
    il_filetype = al_filetype;
    entered_.clear();
    const int32_t result = of_processdirectory(as_directory);
    entered_.clear();
    ib_running = false;
    return result;
}

int32_t unv_directorywalker::of_processdirectory(const QString& as_path) {
    if (ib_abort)
        return 0;
    const QFileInfo info(as_path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty() && entered_.contains(canonical))
        return 0;
    if (ue_processdirectory(as_path) < 0)
        return 0;
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return -1;
    entered_.insert(canonical);

    const QString separator = as_path.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    const QFileInfoList entries = QDir(as_path).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDir::Name | QDir::IgnoreCase);
    QStringList directories;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (!entry.isSymLink())
                directories.append(entry.fileName());
            continue;
        }
        if (ue_processfile(entry.fileName()) < 0) {
            ib_abort = true;
            break;
        }
    }
    if (ib_abort)
        return 0;
    for (const QString& name : directories) {
        if (ib_abort)
            break;
        of_processdirectory(as_path + separator + name);
    }
    return 0;
}

bool unv_directorywalker::of_getbit(uint32_t aul_value, int16_t ai_bit) {
    if (ai_bit < 1 || ai_bit > 32)
        return false;
    return ((aul_value >> (ai_bit - 1)) & 1u) != 0;
}

}  // namespace tarnvik
