/*
 * Sorts the incoming bytes of a feed into header, tag and transcript, one packet at a time. read()
 * tests for a restart first, then passes everything on once the tag is complete, then looks for a
 * refusal, and otherwise gathers bytes until the tag closes. Header and tag are kept in members,
 * so they may be spread over several packets; reset() empties them for a new connection.
 */
#include "LocalStreamReader.h"

#include <QStringList>

void LocalStreamReader::reset()
{
    m_header.clear();
    m_tag.clear();
    m_sessId.clear();
    m_second.clear();
    m_hostVersion.clear();
}

LocalStreamReader::Step LocalStreamReader::read(QByteArrayView packet)
{
    Step step;
    // A restart is the whole packet, or the start of one when the host's
    // next bytes joined it on the way.
    if (packet.startsWith(RESET)) {
        if (!m_sessId.isEmpty()) {
            reset();
        }
        step.kind = Step::Restart;
        step.start = RESET.size();
        return step;
    }
    if (tagComplete()) {
        step.kind = Step::Stream;
        return step;
    }
    // A refusal is looked for within this one packet, and only before the tag is complete, so the
    // same words in a transcript are plain text.
    if (packet.contains(REFUSAL)) {
        step.kind = Step::Refused;
        return step;
    }
    for (qsizetype i = 0; i < packet.size(); ++i) {
        const char c = packet[i];
        if (m_tag.isEmpty() && c != '<') {
            if (m_header.size() >= kMaxHeader) {
                step.kind = Step::Error;
                step.error = QStringLiteral("The stream host's header is longer than %1 bytes (no \"<\" at byte %2).")
                                 .arg(kMaxHeader)
                                 .arg(m_header.size());
                return step;
            }
            m_header.append(c);
            continue;
        }
        // 64 bytes are allowed, the closing bracket included; a 65th is an error.
        if (m_tag.size() >= kMaxTag) {
            step.kind = Step::Error;
            step.error = QStringLiteral("The stream host's tag is longer than %1 bytes (no \">\").").arg(kMaxTag);
            return step;
        }
        m_tag.append(c);
        if (c == '>') {
            splitHeader();
            step.kind = Step::Stream;
            // With "ab:c:7.2<T>xy" the closing bracket is at index 10, so start is 11 and the
            // transcript begins at "xy".
            step.start = i + 1;
            step.headerCompleted = true;
            return step;
        }
    }
    step.kind = Step::NeedMore;
    step.start = packet.size();
    return step;
}

void LocalStreamReader::splitHeader()
{
    // Each piece fills the first slot still empty; an empty piece leaves its
    // slot to the next one.
    for (const QByteArray &piece : m_header.split(':')) {
        const QString text = QString::fromLatin1(piece);
        if (m_sessId.isEmpty()) {
            m_sessId = text;
        } else if (m_second.isEmpty()) {
            m_second = text;
        } else if (m_hostVersion.isEmpty()) {
            m_hostVersion = text;
        } else {
            break;
        }
    }
}

bool LocalStreamReader::hostAcceptsClientData() const
{
    return !m_hostVersion.isEmpty() && compareVersions(m_hostVersion, HOST_ACCEPT_DATA_VERSION) >= 0;
}

int LocalStreamReader::compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = a.trimmed().split(u'.');
    const QStringList pb = b.trimmed().split(u'.');
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qlonglong x = pa.value(i).toLongLong();
        const qlonglong y = pb.value(i).toLongLong();
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}
