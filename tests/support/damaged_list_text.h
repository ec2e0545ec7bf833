#pragma once

// The words a library list says when its load met damage, written out as
// the user reads them, for the tests of the lists that say them.

#include <QString>
#include <cstdint>

namespace tarnvik::test {

// The message of a load that met `met` at the `block` ("data block", "node
// block") at file offset `offset`.
inline QString damaged_list_text(const char* block, int64_t offset, const char* met) {
    return QStringLiteral("The library is damaged: the list may be incomplete (%1 at 0x%2 %3)")
        .arg(QString::fromLatin1(block),
             QString::number(offset, 16).toUpper().rightJustified(8, u'0'),
             QString::fromLatin1(met));
}

}  // namespace tarnvik::test
