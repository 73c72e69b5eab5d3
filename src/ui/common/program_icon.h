// The program's icon: the picture the desktop shows for the program, drawn
// from the program's own copy of it at the usual icon sizes.
#pragma once

#include <QIcon>
#include <QImage>

// The icon at 16, 32, 48, 64, 128 and 256 pixels.
QIcon ProgramIcon();
// The icon drawn at size x size pixels on a transparent background; a null
// image when the picture cannot be read.
QImage ProgramIconImage(int size);
