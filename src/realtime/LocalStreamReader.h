#pragma once
// The front of the stream host's feed, read packet by packet: the restart
// packet "[ReSeT]", the refusal of a wrong password, and the header and tag
// that come before the transcript bytes. A pure core over bytes; the local
// realtime screen hands it every packet and acts on the step it returns.
//
// The header is "session id:second field:host version" in 8-bit characters
// up to the tag, which runs from "<" to the first ">". Both are capped: a
// header or tag longer than any host sends is an error, not a buffer without
// end.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class LocalStreamReader {
public:
    static constexpr qsizetype kMaxHeader = 512;
    static constexpr qsizetype kMaxTag = 64;
    static inline const QByteArray RESET = QByteArrayLiteral("[ReSeT]");
    static inline const QByteArray REFUSAL = QByteArrayLiteral("Invalid password sent");
    static inline const QString HOST_ACCEPT_DATA_VERSION = QStringLiteral("7.1.19.0");

    struct Step {
        enum Kind {
            Restart, // "[ReSeT]": clear; bytes from `start` on are a packet of their own
            Refused, // the host refused the password
            NeedMore, // the header or tag is not complete yet
            Stream,  // transcript bytes from `start` on (maybe none)
            Error,   // `error` says what
        };
        Kind kind = NeedMore;
        qsizetype start = 0;
        bool headerCompleted = false; // the tag completed in this packet
        QString error;
    };

    Step read(QByteArrayView packet);
    // Every connection starts from nothing.
    void reset();

    bool tagComplete() const { return m_tag.endsWith('>'); }
    QByteArray tag() const { return m_tag; }
    bool isBridge() const { return m_tag == "<Bridge>"; }
    QString sessionId() const { return m_sessId; }
    QString secondField() const { return m_second; }
    QString hostVersion() const { return m_hostVersion; }
    // Client information goes to hosts from 7.1.19.0 on.
    bool hostAcceptsClientData() const;

    // Dotted versions compared number by number (7.1.2.0 < 10.0.0.0);
    // a missing or non-numeric part counts as 0.
    static int compareVersions(const QString &a, const QString &b);

private:
    void splitHeader();

    QByteArray m_header;
    QByteArray m_tag;
    QString m_sessId;
    QString m_second;
    QString m_hostVersion;
};
