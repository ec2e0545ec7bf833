#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

class QIODevice;

namespace tarnvik {

// Joins PDF documents into one document on `out`, with qpdf's library.
// `order` names, for each page of the result in turn, the document it comes
// from; each document gives its pages in its own order, and must give all of
// them. The first document's catalog and document information are the
// result's; what the other documents' pages use is copied once. Attributes a
// page inherits from its page tree (its size above all) go with the page.
//
// The documents are the job's own, so one that qpdf reads only by repairing
// it, or with any warning, is refused as one it cannot read: the caller then
// writes the file another way. false too when `order` does not use up each
// document's pages, or `out` takes no more; what was written is then no
// document. The documents' bytes must stay as they are until this returns.
//
// `actual_texts`, when given, holds for each page of the result the letters
// of the runs played on it between marks (dw_pdf_marked_run), in their
// order: each pair of marks becomes a span of that text. A single document
// may be "joined" so.
bool dw_pdf_merge(const std::vector<QByteArrayView>& parts, const std::vector<int>& order,
                  QIODevice& out, const std::vector<std::vector<QString>>& actual_texts = {});

}  // namespace tarnvik
