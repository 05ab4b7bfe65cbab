#include "KeywordOrder.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// 0: no leading digit; 1: a plain number; 2: another word with a leading digit.
int groupOf(const QString &w)
{
    if (w.isEmpty() || !isAsciiDigit(w[0])) {
        return 0;
    }
    return KeywordOrder::isPlainNumber(w) ? 1 : 2;
}

int codeOrder(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

bool KeywordOrder::isPlainNumber(const QString &w)
{
    qsizetype i = 0;
    while (i < w.size() && isAsciiDigit(w[i])) {
        ++i;
    }
    if (i == 0) {
        return false;
    }
    if (i == w.size()) {
        return true;
    }
    if (w[i] != u'.' || i + 1 == w.size()) {
        return false;
    }
    for (++i; i < w.size(); ++i) {
        if (!isAsciiDigit(w[i])) {
            return false;
        }
    }
    return true;
}

int KeywordOrder::compare(const QString &a, const QString &b)
{
    const int ga = groupOf(a);
    const int gb = groupOf(b);
    if (ga != gb) {
        return ga < gb ? -1 : 1;
    }
    if (ga == 1) {
        // Very long numbers may read as the same value (or both as infinity);
        // they then fall through to the code order, which keeps the order total.
        const double na = a.toDouble();
        const double nb = b.toDouble();
        if (na != nb) {
            return na < nb ? -1 : 1;
        }
    }
    return codeOrder(a, b);
}

bool KeywordOrder::less(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}
