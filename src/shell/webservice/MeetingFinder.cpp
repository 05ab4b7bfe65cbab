/*
 * Runs meeting searches against one gateway and announces their outcomes as events. The three
 * public searches build a cache key, a term and arguments, then share one routine that either
 * announces a cached list or sends a call. A successful reply is filtered, stored under its key
 * and announced; a fault goes to the error listeners instead.
 */
#include "MeetingFinder.h"

#include "AMFRemote.h"
#include "FaultMessage.h"
#include "SearchCache.h"
#include "WebServiceHost.h"

MeetingFinder::MeetingFinder(const QString &gateway, QObject *parent) : QObject(parent)
{
    // m_channel is a template: search() copies it and fills in the method and arguments.
    m_channel.gateway = gateway;
    m_channel.secure = AMFRemote::isSecure(gateway);
    m_channel.destination = QString::fromLatin1(AMFRemote::kDestination);
    m_channel.channelId = QString::fromLatin1(AMFRemote::kChannelId);
    m_channel.service = QStringLiteral("meeting.Main");
}

MeetingFinder::~MeetingFinder()
{
    // Abandons the latest call of each method whose reply handler has not yet taken its id out.
    for (quint64 id : std::as_const(m_latest))
        AMFRemote::client().abandon(id);
}

void MeetingFinder::searchByDomain(const QString &domain, const QString &meeting)
{
    // The term may be a name or an id; kept() compares it with both.
    search(domain + u',' + meeting, meeting, QStringLiteral("appFindMeetingsByDomain"), {domain, meeting});
}

void MeetingFinder::searchByEmail(const QStringList &addresses)
{
    QList<amf::Value> list;
    for (const QString &a : addresses)
        list.append(a);
    search(addresses.join(u','), QString::fromLatin1(kEmailTerm), QStringLiteral("appFindMeetingsByEmail"),
           {amf::Value::list(list)});
}

void MeetingFinder::searchByID(qint64 first, qint64 meetingId)
{
    // A number that survives the round trip through 32 bits goes as an int, a larger one as a
    // double: 5000000000 is sent as 5000000000.0. A double holds whole numbers exactly up to 2^53.
    const auto number = [](qint64 n) { return n == qint32(n) ? amf::Value(int(n)) : amf::Value(double(n)); };
    search(QString::number(first) + u',' + QString::number(meetingId), QString::number(meetingId),
           QStringLiteral("appFindMeetingsByID"), {number(first), number(meetingId)});
}

void MeetingFinder::search(const QString &key, const QString &term, const QString &method,
                           const QList<amf::Value> &arguments)
{
    // Set before the cache is asked, because a hit is announced inside this call and listeners may
    // read cacheKey() and searchTerm() then.
    m_key = key;
    m_term = term;
    const amf::Value cached = SearchCache(AMFRemote::host().searchCache()).lookup(key);
    if (cached.size() > 0) {
        announce(cached);
        return;
    }
    remoting::RemotingClient &client = AMFRemote::client();
    if (auto earlier = m_latest.find(method); earlier != m_latest.end())
        client.abandon(*earlier); // its answer no longer counts
    remoting::RemotingCall call = m_channel;
    call.method = method;
    call.arguments = arguments;
    // The handler holds its own copy of the key, so the reply is stored under the search that
    // asked for it even if m_key has changed since.
    const quint64 id = client.call(
        call,
        [this, key, method](const remoting::RemotingReply &reply) {
            // Taken out before the outcome is announced: a listener may start the same kind of
            // search again, and the new id must stay in the map.
            m_latest.remove(method);
            answered(key, reply);
        },
        this);
    m_latest.insert(method, id);
}

void MeetingFinder::answered(const QString &key, const remoting::RemotingReply &reply)
{
    if (!reply.ok) {
        m_errors.dispatchEvent(FaultMessage::translate(reply.fault, AMFRemote::host()).event);
        return;
    }
    SearchCache cache(AMFRemote::host().searchCache());
    const amf::Value &rows = reply.result.unwrapped();
    // A single row without Acc_Domain counts as nothing found; with two or more rows that field is
    // not looked at.
    const bool nothing = !rows.isList() || rows.size() == 0
        || (rows.size() == 1 && !rows.at(0).contains(u"Acc_Domain"));
    if (nothing) {
        // The cache gets an empty list, the listeners an empty record. When kept() drops every
        // row, listeners get an empty list instead.
        cache.store(key, amf::Value::list());
        announce(amf::Value::record());
        return;
    }
    const amf::Value list = kept(rows);
    cache.store(key, list);
    announce(list);
}

amf::Value MeetingFinder::kept(const amf::Value &rows) const
{
    amf::Value out = amf::Value::list();
    for (const amf::Value &row : rows.items()) {
        const amf::Value &listed = row["Meet_EnableMeetingList"];
        // A missing or null flag counts as enabled. With flag 0 and the term "board", a row named
        // "Board" stays and "Board 2" goes.
        const bool enabled = listed.isNullish() || listed.toDouble() != 0;
        const bool matches = m_term == QLatin1String(kEmailTerm)
            || m_term.compare(row["Meet_Name"].toString(), Qt::CaseInsensitive) == 0
            || (!row["Meet_ID"].isNullish() && m_term == row["Meet_ID"].toString());
        if (enabled || matches)
            out.append(row);
    }
    return out;
}

void MeetingFinder::announce(const amf::Value &result)
{
    m_results.dispatchEvent(AMFResultEvent(result, nullptr, QString()));
}
