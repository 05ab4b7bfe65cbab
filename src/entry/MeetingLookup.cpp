/*
 * Runs one domain search and sorts its end into one of four final states, each with a signal of
 * its own. start() leaves Idle for good, and both answer handlers act only while Searching, so the
 * first result or fault decides and later ones are dropped. State and stored values are set before
 * the signal goes out, so a slot can read them.
 */
#include "MeetingLookup.h"

#include "shell/webservice/MeetingFinder.h"

namespace entry {

MeetingLookup::MeetingLookup(const QString &gateway, QObject *parent) : QObject(parent), m_gateway(gateway) {}

// Defined here, where MeetingFinder is a complete type: unique_ptr needs that to delete it.
MeetingLookup::~MeetingLookup() = default;

void MeetingLookup::start(const QString &domain, const QString &meeting)
{
    if (m_state != State::Idle)
        return;
    m_state = State::Searching;
    m_finder = std::make_unique<MeetingFinder>(m_gateway);
    m_finder->results().addEventListener(QString::fromLatin1(AMFResultEvent::RESULT), this,
                                         [this](const AMFResultEvent &e) { answered(e.result); });
    m_finder->errors().addEventListener(QString::fromLatin1(AMFErrorEvent::AMF_ERROR), this, [this](const AMFErrorEvent &e) {
        if (m_state != State::Searching)
            return;
        m_state = State::Failed;
        m_faultText = faultLabel(e.alertMsg);
        emit failed(m_faultText);
    });
    m_finder->searchByDomain(domain, meeting);
}

QString MeetingLookup::faultLabel(const QString &alertMsg)
{
    if (alertMsg.contains(QLatin1String("#Channel.Connect.Failed")))
        return QString::fromLatin1(kNetworkText);
    return alertMsg;
}

void MeetingLookup::answered(const amf::Value &result)
{
    if (m_state != State::Searching)
        return;
    const amf::Value &rows = result.unwrapped();
    // An answer that is no list counts as nothing found, not as a fault.
    if (!rows.isList() || rows.size() == 0) {
        m_state = State::NoneFound;
        emit noneFound();
        return;
    }
    m_rows = rows;
    if (rows.size() == 1) {
        m_state = State::OneFound;
        emit oneFound(rows.at(0));
    } else {
        m_state = State::SeveralFound;
        emit severalFound(rows);
    }
}

} // namespace entry
