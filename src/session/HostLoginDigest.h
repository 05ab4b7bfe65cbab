#pragma once
// The host login's digest, one conversion for the join form and the
// in-meeting login: lowercase hex MD5 of `id` ":" `password`, each character
// taken as its low 8 bits (so "Ł", U+0141, counts as "A", never as "?").
// The byte copy is wiped once hashed.
#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

namespace session {

inline QByteArray hostLoginDigest(const QString &id, const QString &password)
{
    const QString joined = id + u':' + password;
    QByteArray bytes;
    bytes.reserve(joined.size());
    for (QChar c : joined)
        bytes.append(char(c.unicode() & 0xFF));
    QByteArray out = QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    bytes.fill('\0');
    return out;
}

} // namespace session
