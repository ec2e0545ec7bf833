#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <vector>

namespace tarnvik {

// The fields of one record as import reads them: views into the text (or, for
// a CSV field that held doubled quotes or text around its quotes, into a copy
// of that field alone). They are valid only during the call they are handed
// to.
using dw_import_fields = std::vector<QStringView>;

// Called for each record in order; false ends the walk.
using dw_import_record = std::function<bool(const dw_import_fields& fields)>;

// Walks import text without copying it: each record's fields go to `record`
// as soon as its end is met, so that a log of a million lines is converted as
// it is read, with no table of all its fields in between. Both return the
// number of records handed over.

// Tab-separated text: a record a line, lines ending in LF or CR LF. Empty
// lines (a text ending in line breaks, a blank line in a log) are no records.
qsizetype dw_split_tab_text(QStringView text, const dw_import_record& record);

// CSV text: fields separated by commas, records by LF, CR LF or CR. Inside
// double quotes a field may hold commas, line breaks and quotes (doubled); a
// quoted part may stand anywhere in a field. A line of one empty field
// (nothing, or only "") is no record; only a "" on the last line is one.
qsizetype dw_split_csv(QStringView text, const dw_import_record& record);

}  // namespace tarnvik
