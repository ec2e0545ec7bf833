#pragma once

#include <QString>
#include <optional>

namespace tarnvik {

// The system's folder for temporary files, ending in "/"; empty when it is
// not there (TMPDIR names a missing folder). Other users share it: the
// program writes nothing into it directly, only into folders of its own
// below it.
QString temp_path();

// Copies `source` to a new file whose name is `prefix`, a part that makes it
// unique, and `suffix`. The copy lies in the program's own folder below the
// temporary folder (mode 0700, unique name, removed when the program ends),
// never in the shared folder itself, and is created exclusively, so an
// earlier copy never stands in the way. The copy's path, or nothing when the
// source is no regular file or cannot be read, there is no temporary folder,
// or the copy cannot be written (no partial copy is left behind). The caller removes the copy after
// use. Used from one thread at a time.
std::optional<QString> make_temp_copy(const QString& source, const QString& prefix,
                                      const QString& suffix);

}  // namespace tarnvik
