// The locale's decimal separator as one byte ('.' when it is not ASCII).
#include "ui/common/decimal_separator.h"

#include <QLocale>

char DecimalSeparator() {
    const QString p = QLocale::system().decimalPoint();
    if (p.isEmpty() || p.at(0).unicode() > 127) return '.';
    return static_cast<char>(p.at(0).unicode());
}
