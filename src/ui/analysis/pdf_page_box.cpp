// Exact page boxes in a PDF written by Qt, and its offsets mended.
#include "ui/analysis/pdf_page_box.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace {

QByteArray Number(double v) {
    QByteArray t = QByteArray::number(v, 'f', 4);
    while (t.endsWith('0')) t.chop(1);
    if (t.endsWith('.')) t.chop(1);
    return t;
}

}  // namespace

QByteArray SetPdfPageSize(const QByteArray& pdf, double widthPt, double heightPt) {
    // Matches only boxes whose origin is exactly "0 0". The second number, the old width, is not
    // used; the third is the top edge, which is kept.
    static const QRegularExpression box(QStringLiteral("/(MediaBox|CropBox|TrimBox|BleedBox) \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 maps each byte to one character, so match positions are byte offsets into pdf.
    const QString text = QString::fromLatin1(pdf);
    struct Edit {
        qsizetype at, length;
        QByteArray with;
    };
    QList<Edit> edits;
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double top = m.captured(3).toDouble();
        // The bottom becomes top minus the height. For example, top 283 and height 283.4646 give
        // "[0 -0.4646 <width> 283]".
        const QByteArray with = "/" + m.captured(1).toLatin1() + " [0 " + Number(top - heightPt) + " " +
                                Number(widthPt) + " " + Number(top) + "]";
        edits.append({m.capturedStart(), m.capturedLength(), with});
    }
    const qsizetype xref = pdf.lastIndexOf("\nxref\n");
    const qsizetype startxref = pdf.lastIndexOf("startxref\n");
    // The file is returned unchanged when no box matched, there is no "\nxref\n", or startxref
    // does not follow the table.
    if (edits.isEmpty() || xref < 0 || startxref < xref) return pdf;
    // The table is copied out verbatim below, so an edit lying past it would be lost.
    for (const Edit& e : edits)
        if (e.at > xref) return pdf;
    // The new offset of a byte of the old file.
    auto moved = [&edits](qsizetype offset) {
        // Adds the length change of every edit that starts before the offset. An edit at byte 100
        // that grows by 5 moves offset 200 to 205 and leaves 50 alone.
        qsizetype d = 0;
        for (const Edit& e : edits)
            if (e.at < offset) d += e.with.size() - e.length;
        return offset + d;
    };
    QByteArray out;
    qsizetype from = 0;
    // Matches come in ascending order, so the gaps between edits are copied in order.
    for (const Edit& e : edits) {
        out += pdf.mid(from, e.at - from);
        out += e.with;
        from = e.at + e.length;
    }
    // The table: "xref", "0 N", then N entries of 20 bytes.
    out += pdf.mid(from, xref + 6 - from);
    // Just past the six bytes of "\nxref\n".
    qsizetype at = xref + 6;
    const qsizetype lineEnd = pdf.indexOf('\n', at);
    const QList<QByteArray> head = pdf.mid(at, lineEnd - at).trimmed().split(' ');
    // Only a single "0 N" subsection header is handled.
    if (head.size() != 2) return pdf;
    const int count = head[1].toInt();
    out += pdf.mid(at, lineEnd + 1 - at);
    at = lineEnd + 1;
    // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, and the
    // type letter at index 17.
    for (int i = 0; i < count; ++i, at += 20) {
        QByteArray entry = pdf.mid(at, 20);
        if (entry.size() != 20) return pdf;
        // Only in-use entries ('n') hold byte offsets; free entries are copied as they are.
        if (entry[17] == 'n') {
            const qsizetype offset = entry.left(10).toLongLong();
            // For example, 0000000412 moved by 5 is written back as 0000000417.
            entry.replace(0, 10, QByteArray::number(moved(offset)).rightJustified(10, '0'));
        }
        out += entry;
    }
    // The rest up to startxref, then its offset mended.
    out += pdf.mid(at, startxref + 10 - at);
    const qsizetype numberEnd = pdf.indexOf('\n', startxref + 10);
    if (numberEnd < 0) return pdf;
    // The number after startxref is the table's own offset, moved like the entries.
    out += QByteArray::number(moved(pdf.mid(startxref + 10, numberEnd - startxref - 10).trimmed().toLongLong()));
    out += pdf.mid(numberEnd);
    return out;
}
