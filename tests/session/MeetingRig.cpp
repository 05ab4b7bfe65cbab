/*
 * Lets several endpoints join one scripted meeting and keeps a text journal for each. The
 * constructor sets up clock, server, remap and fixture, add() builds an endpoint with listeners
 * for three event classes, and join() connects it. Tests then look up journal entries through
 * seen() and waitFor(). The participants share one virtual clock, so advancing it for one moves
 * time for the others and for the meeting.
 */
#include "MeetingRig.h"

#include "rtmp/ConnectionSettings.h"
#include "session/DepoEvent.h"
#include "session/MeetingEvent.h"
#include "session/WebVideoEvent.h"
#include "amf/AmfJson.h"

#include <QJsonDocument>
#include <QtTest>

using namespace session;

namespace {

// Gives scalars as plain text and anything else as compact JSON, so a structured value still fits
// in one journal entry that can be compared as a string.
QString dataText(const amf::Value &v)
{
    return v.isString() || v.isBool() || v.isNumber() ? v.toString()
                                                      : QString::fromUtf8(QJsonDocument::fromVariant(amf::toJson(v).toVariant()).toJson(QJsonDocument::Compact));
}

} // namespace

// Matches the second field only, whatever the class before it. The data is taken from the third
// field to the end, so colons inside it survive: "Meeting:SwitchView:a:b" gives "a:b". A host
// notice such as "host:ExitApp" has no data and gives an empty string.
QStringList MeetingRig::Participant::seen(const QString &type) const
{
    QStringList out;
    for (const QString &e : journal) {
        const QStringList parts = e.split(u':');
        if (parts.size() >= 2 && parts.at(1) == type)
            out << e.section(u':', 2);
    }
    return out;
}

// Compares whole entries and also finds ones recorded earlier, so it returns at once for an event
// that has already happened.
bool MeetingRig::Participant::waitFor(const QString &entry, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return journal.contains(entry); }, timeoutMs);
}

MeetingRig::MeetingRig(const QString &fixture)
{
    clk::Clock::install(&clock);
    if (!server.listen())
        qWarning("test media server: %s", qPrintable(server.errorString()));
    rtmp::ConnectionSettings::defaults().remap.clear();
    rtmp::ConnectionSettings::defaults().remap.add(QStringLiteral("rtmp"), 1935, QStringLiteral("127.0.0.1"), server.rtmpPort());
    const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
    auto loaded = mediaserver::ScriptedMeeting::loadFixture(dir + u'/' + fixture);
    // Fatal, unlike the failed listen above, because the lines below dereference the loaded
    // fixture.
    if (!loaded)
        qFatal("%s", qPrintable(loaded.error()));
    app = &server.addApplication((*loaded)[u"application"].toString());
    meeting = std::make_unique<mediaserver::ScriptedMeeting>(*app, *loaded, dir);
}

MeetingRig::~MeetingRig()
{
    // Endpoints go first, then the script that plays to them, and the clock last, since both use
    // it while they live.
    participants.clear();
    meeting.reset();
    rtmp::ConnectionSettings::defaults().remap.clear();
    clk::Clock::install(nullptr);
}

MeetingRig::Participant &MeetingRig::add(const QString &userName, const QString &meetingType)
{
    auto p = std::make_unique<Participant>();
    const amf::Value props = amf::Value::record({{"Meet_MSDefaultProtocol", "rtmp"},
                                                 {"Meet_MSDefaultPort", "1935"},
                                                 {"Meet_MSDomain", "ms.example.net"},
                                                 {"Meet_MSApplication", app->path()},
                                                 {"EdgeMSDomain", ""},
                                                 {"UseEdgeOrigin", false}});
    p->endpoint = std::make_unique<FMSEndpoint>(p.get(), props);
    FMSEndpoint &e = *p->endpoint;
    e.setRuntimeFacts({"Tellarion", "4.1", "Debian GNU/Linux 12", "Qt", "6.4.2", false});
    e.meetingType = meetingType;
    e.meetingID = 42;
    e.userName = userName;
    // The participant lives on the heap, so this address stays valid when the vector grows. The
    // endpoint keeps it as its host and the listeners write through it.
    Participant *raw = p.get();
    static QObject context;
    for (const QString &type : MeetingEvent::allTypes())
        e.listen<MeetingEvent>(type, &context, [raw](const MeetingEvent &ev) {
            raw->journal << QStringLiteral("Meeting:") + ev.type() + u':' + ev.data;
            // Keeps activeScreenName() in step with the last view asked for, as if the application
            // had shown it at once.
            if (ev.type() == MeetingEvent::SWITCH_VIEW)
                raw->screen = ev.data;
        });
    for (const QString &type : DepoEvent::allTypes())
        e.listen<DepoEvent>(type, &context, [raw](const DepoEvent &ev) {
            raw->journal << QStringLiteral("Depo:") + ev.type() + u':' + dataText(ev.data);
        });
    for (const QString &type : WebVideoEvent::allTypes())
        e.listen<WebVideoEvent>(type, &context, [raw](const WebVideoEvent &ev) {
            raw->journal << QStringLiteral("WebVideo:") + ev.type() + u':' + ev.data;
        });
    participants.push_back(std::move(p));
    return *raw;
}

bool MeetingRig::join(Participant &p)
{
    p.endpoint->connect();
    clock.advance(FMSEndpoint::kFirstRetryWaitMs);
    // Being live is not enough: the initial data may still be in progress, and a test acting then
    // would meet a half-filled endpoint.
    return QTest::qWaitFor([&] { return p.endpoint->state() == FMSEndpoint::State::Live && !p.endpoint->processingInitialData(); },
                           10000);
}

