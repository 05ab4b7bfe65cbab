/*
 * Holds one transcript row: its text, place, mark, note and time. setLineInfo reads these from a
 * record and lineInfo writes them back, while the stamp methods format place or time for display.
 * Searching goes through forEachSearchablePart, which cuts the raw text into lower-case words;
 * searchableBufferParts gathers them, dropping the row's noise words on request, and keywordFind
 * and hasKeyword compare them with a search word filtered by the same character rule.
 */
#include "LineObject.h"

#include <QVarLengthArray>
#include <array>
#include <cmath>

namespace {

QString textOf(const amf::Value &v)
{
    return v.isNullish() ? QString() : v.toString();
}

constexpr bool isWordChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '\'' || u == ' '
        || u == '.' || u == ':' || u == ';';
}

QString keepWordChars(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (isWordChar(c)) {
            out.append(c);
        }
    }
    return out;
}

} // namespace

const QStringList &LineObject::KEYWORD_NOISE()
{
    static const QStringList words = [] {
        QStringList w;
        for (char c = 'a'; c <= 'z'; ++c) {
            w << QString(QChar(c));
        }
        w << QStringLiteral(
                 "about after all also an and another any are as at be because been before being between both but by "
                 "came can come comes could did do does each for from get got had has have he her here hers him "
                 "himself his how if in into is it its it's just like likes made make makes many me might more most "
                 "much must my never not now of on only or other others our ours out over said same see sees she "
                 "should since so some still such take takes than that the their them then there these they this "
                 "those through to too two under up very was way we were what when where which while who with would "
                 "you your yours")
                 .split(u' ');
        return w;
    }();
    return words;
}

LineObject::LineObject(const amf::Value &record) : m_noise(KEYWORD_NOISE())
{
    setLineInfo(record);
    m_createdMs = QDateTime::currentMSecsSinceEpoch();
}

// An integer value is narrowed directly; others are cut toward zero and wrapped, so 3000000000
// becomes -1294967296 and -1.9 becomes -1.
qint32 LineObject::toInt32(const amf::Value &v)
{
    if (v.isInt()) {
        return qint32(v.toInt());
    }
    const double d = v.toDouble();
    // NaN and the infinities have no remainder to wrap, and converting them to an integer is
    // undefined.
    if (!std::isfinite(d)) {
        return 0;
    }
    // Wrap modulo 2^32 like the scripting side's int conversion.
    const double t = std::trunc(d);
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by 2^32 before
    // the unsigned conversion: -1 gives 4294967295.
    const double m = std::fmod(t, 4294967296.0);
    const quint32 u = quint32(qint64(m < 0 ? m + 4294967296.0 : m));
    return qint32(u);
}

amf::Value LineObject::lineInfo() const
{
    // timestamp() falls back to the creation time, so a row without a stamp of its own exports
    // one, and reading that record back stores it as set text.
    return amf::Value::record({
        {QStringLiteral("buffer"), rawdata()},
        {QStringLiteral("isMarked"), marked()},
        {QStringLiteral("note"), note()},
        {QStringLiteral("linenum"), int(lnum())},
        {QStringLiteral("pagenum"), int(page())},
        {QStringLiteral("timestamp"), timestamp()},
        {QStringLiteral("xtime"), int(xtime())},
    });
}

void LineObject::setLineInfo(const amf::Value &r)
{
    if (!r.isRecord() && !r.isList()) {
        return;
    }
    // A key that is absent leaves its field alone, so a partial record is an update; a text key
    // present but null clears the field.
    if (r.contains(u"buffer")) m_rawdata = textOf(r[u"buffer"]);
    if (r.contains(u"isMarked")) m_marked = r[u"isMarked"].toBool();
    if (r.contains(u"note")) m_note = textOf(r[u"note"]);
    if (r.contains(u"linenum")) m_lnum = toInt32(r[u"linenum"]);
    if (r.contains(u"pagenum")) m_page = toInt32(r[u"pagenum"]);
    if (r.contains(u"timestamp")) m_timestamp = textOf(r[u"timestamp"]);
    if (r.contains(u"xtime")) m_xtime = toInt32(r[u"xtime"]);
}

QString LineObject::timestamp() const
{
    if (!m_timestamp.isEmpty()) {
        return m_timestamp;
    }
    return created().time().toString(QStringLiteral("HH:mm:ss"));
}

// Only digits count toward the width and nothing is cut: at width 2, -7 gives "-07" and 123 gives
// "123".
QString LineObject::zeroFill(qint64 n, int width)
{
    const bool neg = n < 0;
    QString digits = QString::number(neg ? -n : n);
    if (digits.size() < width) {
        digits.prepend(QString(width - digits.size(), u'0'));
    }
    return neg ? u'-' + digits : digits;
}

QString LineObject::paddedLineNum() const
{
    return zeroFill(m_lnum, 2);
}

QString LineObject::getStamp(const QString &stampType) const
{
    if (stampType == STAMP_TYPE_TIME) {
        return timestamp();
    }
    if (stampType == STAMP_TYPE_NONE) {
        return QStringLiteral(" ");
    }
    // Only the first line of a page shows the page: page 12 gives "P0012:01", then six spaces and
    // "02". Both are eight characters, so the text lines up.
    if (m_lnum == 1) {
        return u'P' + zeroFill(m_page, 4) + u':' + paddedLineNum();
    }
    return QStringLiteral("      ") + paddedLineNum();
}

QString LineObject::getLocation(const QString &stampType) const
{
    if (stampType == STAMP_TYPE_TIME) {
        return timestamp();
    }
    if (stampType == STAMP_TYPE_NONE) {
        return QString();
    }
    return zeroFill(m_page, 4) + u':' + paddedLineNum();
}

QString LineObject::renderAs(const QString &stampType) const
{
    const QString gap = stampType == STAMP_TYPE_NONE ? QString() : QStringLiteral("  ");
    return getStamp(stampType) + gap + text() + u'\n';
}

// Changes the first match only, case-sensitively. An empty search matches at 0 and so puts the
// replacement in front.
bool LineObject::replace(const QString &search, const QString &replacement)
{
    const qsizetype at = m_rawdata.indexOf(search);
    if (at < 0) {
        return false;
    }
    const QString before = m_rawdata;
    m_rawdata.replace(at, search.size(), replacement);
    // False as well when the replacement equals what it replaced.
    return m_rawdata != before;
}

QStringList LineObject::searchableBufferParts(bool applyNoise) const
{
    QStringList out;
    forEachSearchablePart([&](QStringView part) {
        // Copied, because the view points into a buffer that is reused for the next part.
        QString word = part.toString();
        if (!applyNoise || !m_noise.contains(word)) {
            out.append(std::move(word));
        }
    });
    return out;
}

void LineObject::forEachSearchablePart(const std::function<void(QStringView)> &part) const
{
    // The buffer's word characters split at spaces (empty parts kept),
    // lower-cased, and a part that is not a number loses its . : and ;.
    // One pass over the buffer; every word character is ASCII.
    QVarLengthArray<QChar, 128> w;
    auto finish = [&] {
        bool numeric = true;
        for (qsizetype i = 0; i + 1 < w.size() && numeric; ++i) {
            const char16_t c = w[i].unicode();
            numeric = (c >= u'0' && c <= u'9') || c == u'.' || c == u':' || c == u';';
        }
        qsizetype n = w.size();
        // "10:30" keeps its colon, while "u.s." becomes "us". n never runs ahead of the read
        // position, so packing in place overwrites only characters already read.
        if (!numeric) {
            n = 0;
            for (QChar c : w) {
                if (c != u'.' && c != u':' && c != u';') {
                    w[n++] = c;
                }
            }
        }
        part(QStringView(w.constData(), n));
        w.clear();
    };
    // Each ASCII code's word character lower-cased, 0 for none.
    static constexpr auto kWord = [] {
        std::array<char16_t, 128> t{};
        for (char16_t u = 0; u < 128; ++u) {
            if (u != u' ' && isWordChar(QChar(u))) {
                t[u] = u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u;
            }
        }
        return t;
    }();
    for (QChar c : m_rawdata) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            finish();
        } else if (u < 128 && kWord[u]) {
            w.append(QChar(kWord[u]));
        }
    }
    // The last part has no space after it. Two spaces between "red" and "fox" therefore give three
    // parts, the middle one empty, and an empty buffer gives one empty part.
    finish();
}

QStringList LineObject::keywordFind(const QString &word, const QStringList *noise, bool exact)
{
    // A given list replaces the row's own and stays in force for later calls; null keeps the
    // present one.
    if (noise && *noise != m_noise) {
        m_noise = *noise;
    }
    const QString wanted = keepWordChars(word.toLower());
    QStringList out;
    for (const QString &w : searchableBufferParts(true)) {
        if (exact ? w == wanted : w.contains(wanted)) {
            out.append(w);
        }
    }
    return out;
}

// Unlike keywordFind, this leaves the noise list as it is and stops at the first match; without
// exact, "art" is found in "start".
bool LineObject::hasKeyword(const QString &word, bool exact, bool applyNoise) const
{
    const QString wanted = keepWordChars(word.toLower());
    for (const QString &w : searchableBufferParts(applyNoise)) {
        if (exact ? w == wanted : w.contains(wanted)) {
            return true;
        }
    }
    return false;
}
