// A PDF page of an exact size. Qt writes a page's box in whole points
// (16 x 10 cm becomes 454 x 283 pt, 160.16 x 99.84 mm); this sets the
// boxes of a one-page PDF written by Qt to the exact size in points, their
// top edge kept where it was (the drawing hangs from the top), and moves
// the cross-reference offsets by the change in length. Anything else in
// the file is left as it is.
#pragma once

#include <QByteArray>

// The PDF with its page boxes widthPt x heightPt; unchanged when its boxes
// or cross-reference table are not as Qt writes them.
QByteArray SetPdfPageSize(const QByteArray& pdf, double widthPt, double heightPt);
