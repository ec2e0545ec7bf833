#pragma once

#include <QByteArrayView>
#include <vector>

class QIODevice;

namespace tarnvik {

// Joins PDF documents into one document on `out`. The documents are read as
// QPdfWriter writes them: a header, numbered objects listed in one
// cross-reference table, no object streams, no later updates. `order` names,
// for each page of the result in turn, the document it comes from; each
// document gives its pages in its own order, and must give all of them.
// Every object is copied once, renumbered; the first document's catalog and
// document information are the result's.
//
// false when a document cannot be read so (every offset, length and
// reference is checked against its bytes) or `order` does not use up each
// document's pages; what was written is then no document.
bool dw_pdf_merge(const std::vector<QByteArrayView>& parts, const std::vector<int>& order,
                  QIODevice& out);

}  // namespace tarnvik
