/*
 * Picks KB or MB by size and writes the scaled number with a fixed count of significant digits.
 * withPrecision() finds the decimal exponent and the rounded digits first, then places the point
 * or adds an exponent.
 */
#include "FileSizeLabel.h"

#include <cmath>

QString FileSizeLabel::label(qint64 bytes, int precision)
{
    // The unit is chosen before rounding, so 1,048,575 bytes is "1.0e+3 KB" and one byte more is
    // "1.0 MB".
    if (bytes < 1048576)
        return withPrecision(double(bytes) / 1024.0, precision) + QStringLiteral(" KB");
    return withPrecision(double(bytes) / 1048576.0, precision) + QStringLiteral(" MB");
}

QString FileSizeLabel::withPrecision(double value, int precision)
{
    const int p = qBound(1, precision, 21);
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NaN") : (value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity"));
    QString sign;
    if (value < 0) {
        sign = QStringLiteral("-");
        value = -value;
    }
    QString digits;
    int e = 0;
    if (value == 0) {
        digits = QString(p, u'0');
    } else {
        e = int(std::floor(std::log10(value)));
        // The p-digit mantissa nearest the value, a tie going to the larger.
        long double n = std::floor((long double)value / std::pow(10.0L, e - p + 1) + 0.5L);
        // Rounding can add a digit: 9.96 at two digits gives 100, which becomes 10 with the
        // exponent raised to 1, hence "10".
        if (n >= std::pow(10.0L, p)) {
            n /= 10;
            ++e;
        } else if (n < std::pow(10.0L, p - 1)) {
            // The logarithm came out one too high, so the digits are taken again one place lower.
            n = std::floor((long double)value / std::pow(10.0L, e - p) + 0.5L);
            --e;
        }
        digits = QString::number(qulonglong(n));
    }
    if (e < -6 || e >= p) {
        QString out = digits.left(1);
        if (p > 1)
            out += u'.' + digits.mid(1);
        return sign + out + u'e' + (e < 0 ? u'-' : u'+') + QString::number(std::abs(e));
    }
    if (e >= 0)
        return sign + digits.left(e + 1) + (e + 1 < p ? u'.' + digits.mid(e + 1) : QString());
    // Zeros fill the places before the first digit: 0.05 at two digits has e = -2 and becomes
    // "0.050".
    return sign + QStringLiteral("0.") + QString(-e - 1, u'0') + digits;
}
