#include "platform/ByteSizeText.h"

#include <cmath>

QString StrFormatByteSize(quint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");

    static const char units[] = {'K', 'M', 'G', 'T', 'P', 'E'};
    int unit = 0;
    long double scale = 1024.0L;
    // Each unit covers 1 up to 1000 of itself; from 1000 on, the next unit shows 0.97 and up.
    while (unit < 5 && static_cast<long double>(bytes) >= 1000.0L * scale) {
        scale *= 1024.0L;
        ++unit;
    }
    // The small addition keeps exact multiples from falling just below themselves.
    const long double value = (static_cast<long double>(bytes) + 0.00001L) / scale;
    const int decimals = value < 10.0L ? 2 : value < 100.0L ? 1 : 0;
    const long double factor = decimals == 2 ? 100.0L : decimals == 1 ? 10.0L : 1.0L;
    const long double cut = std::floor(value * factor) / factor;
    return QString::number(static_cast<double>(cut), 'f', decimals) + u' ' + QChar(units[unit]) + u'B';
}
