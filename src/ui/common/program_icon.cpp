// The program's icon, drawn from the SVG picture built into the program.
#include "ui/common/program_icon.h"

#include <QByteArray>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <cstddef>

// The bytes of data/icons/morvane1.svg, built into the program.
extern const unsigned char kProgramIconSvg[];
extern const std::size_t kProgramIconSvgSize;

QImage ProgramIconImage(int size) {
    QSvgRenderer svg(QByteArray::fromRawData(reinterpret_cast<const char*>(kProgramIconSvg),
                                             static_cast<qsizetype>(kProgramIconSvgSize)));
    if (!svg.isValid()) return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    svg.render(&p, QRectF(0, 0, size, size));
    return image;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(ProgramIconImage(size)));
    return icon;
}
