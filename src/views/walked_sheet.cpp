/*
 * Builds a sheet's title, adding the note only after a cancelled load.
 */
#include "walked_sheet.h"

namespace tarnvik {

QString walked_sheet_title(const QString& filename, bool cancelled) {
    return cancelled ? filename + QStringLiteral(" (cancelled: the list is incomplete)") : filename;
}

}  // namespace tarnvik
