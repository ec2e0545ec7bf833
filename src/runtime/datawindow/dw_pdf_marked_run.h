#pragma once

#include <QString>
#include <vector>

class QPainter;
class QPDFPageObjectHelper;

namespace tarnvik {

// A PDF writer names each glyph of a text by the font's character map, which
// names no glyph that shaping makes (a Thai tone mark set lower, a
// Devanagari conjunct, a letter of Syriac joined), names the others in the
// order they are drawn (a Burmese vowel before the consonant it follows), and
// names no letter past the first 65,536 (Adlam): a reader of the file would
// find other letters, or none. A PDF can say which letters a stretch of its
// text stands for (a marked-content span with /ActualText, which text
// extractors read in place of the glyphs' names), but Qt's PDF writer
// writes no marked content. So a shaped run is played between two marks that
// the writer keeps verbatim in the page's content, and once the document is
// written dw_pdf_give_actual_texts turns each pair into such a span.
//
// A mark is a rectangle far off the page's top left corner, filled with
// almost no ink: nothing of it can show, and nothing else on a page draws
// there.
enum class dw_pdf_marked_run { begin, end };

// Draws the mark on `painter`, a PDF's, whatever its state, which it leaves
// as it was.
void dw_pdf_mark_run(QPainter& painter, dw_pdf_marked_run mark);

// Rewrites the content of each of `pages`, all of one document, so that each
// pair of marks, in turn, becomes a span whose actual text is the next of
// the texts at the page's place in `texts`; a page with no text is left as
// it is. The pages' content is filtered on several threads at once. Throws
// the first failure met: what qpdf throws, and std::bad_alloc when the
// content could not be held.
void dw_pdf_give_actual_texts(std::vector<QPDFPageObjectHelper>& pages,
                              const std::vector<std::vector<QString>>& texts);

}  // namespace tarnvik
