/*
 * Turns doubles into the text forms used in event payloads, one keeping the value and one forcing
 * it into a signed 32-bit integer.
 */
#include "session/SessionEvent.h"

#include <QLocale>
#include <cmath>

namespace session {

QString SessionEvent::numberText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // A whole value such as 1000000 goes through an integer, because the general format below
    // could print it with an exponent.
    if (d == std::trunc(d) && std::fabs(d) < 1e21)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString SessionEvent::integerText(double d)
{
    if (!std::isfinite(d))
        return QStringLiteral("0");
    // Reduces modulo 2^32, then reads the bits as signed: 4294967295 gives "-1", 2147483648 gives
    // "-2147483648", and -3.9 is cut to -3 and stays "-3".
    const double wrapped = std::fmod(std::trunc(d), 4294967296.0);
    const auto bits = quint32(qint64(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
    return QString::number(qint32(bits));
}

} // namespace session
