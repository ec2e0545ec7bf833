#pragma once

// Files and folders the settings service finds it may not read or write,
// played for one test: root passes every permission check, so a read-only or
// unreadable file cannot be made for it. Every other path is checked as the
// system checks it.
//
//   test::denied_access denied({{ini, W_OK, EACCES}});
//   ... the INI file beside the program counts as read-only ...

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cerrno>
#include <vector>

#include "app/nvo_app.h"

namespace tarnvik::test {

class denied_access {
public:
    struct denial {
        QString path;
        int mode;   // R_OK or W_OK
        int error;  // the errno the check gives
    };

    explicit denied_access(std::vector<denial> denials) {
        nvo_app::set_access_check([denials = std::move(denials)](const QString& path, int mode) {
            for (const denial& d : denials)
                if (d.path == path && d.mode == mode)
                    return d.error;
            return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0
                       ? 0
                       : errno;
        });
    }
    ~denied_access() { nvo_app::set_access_check({}); }
    denied_access(const denied_access&) = delete;
    denied_access& operator=(const denied_access&) = delete;
};

}  // namespace tarnvik::test
