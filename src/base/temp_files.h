#pragma once

#include <QString>
#include <optional>

namespace tarnvik {

// The system's folder for temporary files, ending in "/".
QString temp_path();

// Copies `source` to a new file in the temporary folder whose name is
// `prefix`, a part that makes it unique, and `suffix`. The new file is created
// exclusively, so an earlier copy never stands in the way. The copy's path, or
// nothing when the source cannot be read or the copy cannot be written (no
// partial copy is left behind).
std::optional<QString> make_temp_copy(const QString& source, const QString& prefix,
                                      const QString& suffix);

}  // namespace tarnvik
