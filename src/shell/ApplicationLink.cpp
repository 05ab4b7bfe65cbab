/*
 * Takes a launch link apart in the constructor and keeps its fields in members. Splitting comes
 * first, then percentDecode runs over the whole parameter text and again over each value, and
 * store sorts the results into typed members. Failed decoding at either level resets the object to
 * its defaults and marks it invalid.
 */
#include "ApplicationLink.h"

#include <QStringDecoder>
#include <QStringList>

namespace {
int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
} // namespace

// Works on UTF-8 bytes because one character may be spread over several escapes. *out is written
// on success only.
bool ApplicationLink::percentDecode(const QString &text, QString *out)
{
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        if (i + 2 >= utf8.size())
            return false;
        const int hi = hexDigit(QChar::fromLatin1(utf8[i + 1]));
        const int lo = hexDigit(QChar::fromLatin1(utf8[i + 2]));
        if (hi < 0 || lo < 0)
            return false;
        // "%2F" gives 2 * 16 + 15 = 47, the "/" character.
        bytes.append(char(hi * 16 + lo));
        i += 2;
    }
    // Stateless makes a multi-byte sequence cut off at the end an error instead of input held back
    // for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(bytes);
    if (decoder.hasError())
        return false;
    *out = decoded;
    return true;
}

ApplicationLink::ApplicationLink(const QString &defaultDomain, const QString &link) : m_domain(defaultDomain)
{
    // split returns at least one piece even for an empty link, so first() has an element. Without
    // a ":" the whole text becomes the protocol.
    const QStringList pieces = link.split(u':');
    m_protocol = pieces.first();
    if (pieces.size() < 2)
        return;
    const QStringList segments = pieces.at(1).split(u'/');
    if (!segments.first().isEmpty())
        m_domain = segments.first();
    if (segments.size() < 2)
        return;
    m_view = segments.at(1);
    // With just two segments the view and the parameters come from the same text: "s:d/id=5" has
    // the view "id=5" and the id 5.
    QString parameters = segments.last();
    if (const qsizetype comma = parameters.indexOf(u','); comma >= 0)
        parameters.truncate(comma);

    QString decoded;
    if (!percentDecode(parameters, &decoded)) {
        *this = ApplicationLink(defaultDomain, QString());
        // The assignment above brought m_valid back to true, so it has to be cleared afterwards.
        m_valid = false;
        return;
    }
    struct Pair {
        QString key, value;
    };
    // Pairs wait here until every value has decoded, so store never sees part of a broken link.
    QList<Pair> pairs;
    for (const QString &piece : decoded.split(u'&')) {
        const QStringList kv = piece.split(u'=');
        if (kv.size() < 2)
            continue;
        QString value;
        // An "&" inside a value arrives as "%2526": the first pass makes it "%26", this one "&".
        if (!percentDecode(kv.at(1), &value)) {
            *this = ApplicationLink(defaultDomain, QString());
            m_valid = false;
            return;
        }
        pairs.append({kv.at(0), value});
    }
    for (const Pair &p : std::as_const(pairs))
        store(p.key, p.value);
}

void ApplicationLink::store(const QString &key, const QString &value)
{
    if (key == u"conn")
        m_conn = value;
    else if (key == u"key" || key == u"dskey")
        m_dskey = value;
    else if (key == u"go") {
        bool ok = false;
        const double n = value.trimmed().toDouble(&ok);
        m_go = ok && n != 0;
    } else if (key == u"id") {
        // "12-345-6" reads as 345. Text too large for an int fails the conversion and gives 0.
        QString digits = value;
        if (digits.contains(u'-'))
            digits = digits.section(u'-', 1, 1);
        bool ok = false;
        const int n = digits.toInt(&ok);
        m_id = ok && n > 0 ? n : 0; // not a positive integer: no meeting id
    } else if (key == u"language")
        m_language = value;
    else if (key == u"meetName" || key == u"meetname")
        m_meetname = value;
    else if (key == u"mpass")
        m_mpass = value;
    else if (key == u"name")
        m_name = value;
    else if (key == u"title")
        m_title = value;
    else if (key == u"email")
        m_email = value;
    else if (key == u"token")
        m_token = value;
    else if (key == u"u")
        m_u = value;
}
