#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "library_writer.h"

namespace tarnvik {

// The data of entries and the records of object-info chains as the
// development environment stores them, for the library writer.

// A compiled class: the version code at data offset 0, the system class id at
// 4 (at 32 for version code 79), the modification and regeneration times at
// 12 and 16; stored without a comment these are bytes 10, 14 (42), 22 and 26
// of the first data block. The rest of `size` bytes is filler.
QByteArray compiled_class_data(int16_t version_code, int16_t class_id, uint32_t modified,
                               uint32_t regenerated, qsizetype size = 64);
// A compiled DataWindow: the header text ("PDW1250": major version 12, minor
// 5) and filler up to `size` bytes.
QByteArray compiled_datawindow_data(const QByteArray& header = "PDW1250", qsizetype size = 64);
// Source text in the library's form.
QByteArray source_data(library_form form, const QString& text);
// A DataWindow source: "release N;", a line break, then `body`, in the form.
QByteArray datawindow_source_data(library_form form, const QString& release,
                                  const QString& body = QString());

// Source-control records: "SCC*", then per object its entry name and its
// version, each text ended by a NUL character of the form.
QByteArray scc_records(library_form form, const std::vector<std::pair<QString, QString>>& pairs);

// One check-out record: library, object name and user name as 8-bit texts
// ended by a zero byte, then one state byte.
struct checkout_record {
    QString library;
    QString object;
    QString user;
    char state = 'o';
};
QByteArray checkout_records(const std::vector<checkout_record>& records);

// An executable's first bytes: "MZ", e_lfanew at offset 60, the signature
// "PE\0\0" there and a PE32 optional header whose security entry (e_lfanew +
// 152) the writer fills for a signed file. `size` of at least e_lfanew + 160
// bytes; any size, so that the library start need not be a multiple of 512.
QByteArray pe_stub(qsizetype size = 1024, int32_t e_lfanew = 128);

}  // namespace tarnvik
