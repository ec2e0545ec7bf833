/*
 * Reports the running program's process id, folder and file name, taken from Qt's application
 * object.
 */
#include "n_appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tarnvik {

int16_t n_appinfo::uf_get_info(uint32_t& aul_apphandle, QString& as_path,
                               QString& as_filename) const {
    if (QCoreApplication::instance() == nullptr)
        return 0;
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    // Without a file name the arguments keep the caller's values, though the result is 1.
    if (executable.fileName().isEmpty())
        return 1;
    aul_apphandle = static_cast<uint32_t>(QCoreApplication::applicationPid());
    as_path = executable.absolutePath();
    as_filename = executable.fileName();
    return 1;
}

}  // namespace tarnvik
