#pragma once
// The search behind the lookup screen: one search of the account domain for
// the meeting, through a meeting finder of its own on the data-server
// gateway, and the way on by what it found. A lookup searches once: starting
// it again (the screen added again after a result screen was popped) does
// nothing, so going back does not lead straight to the same result.
#include "amf/AmfValue.h"

#include <QObject>
#include <QString>
#include <memory>

class MeetingFinder;

namespace entry {

class MeetingLookup : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Searching, NoneFound, OneFound, SeveralFound, Failed };
    Q_ENUM(State)

    static constexpr const char *kNoMeetings = "No meetings were found.";
    static constexpr const char *kNetworkText = "Unable to communicate with the network. Please check your connection.";

    explicit MeetingLookup(const QString &gateway, QObject *parent = nullptr);
    ~MeetingLookup() override;

    // Starts the search of `domain` for `meeting`; a second call does nothing.
    void start(const QString &domain, const QString &meeting);

    State state() const { return m_state; }
    // The rows found (one for OneFound, all for SeveralFound).
    const amf::Value &rows() const { return m_rows; }
    // The text for the information label after a fault.
    QString faultText() const { return m_faultText; }

    // The label text for a fault's message.
    static QString faultLabel(const QString &alertMsg);

signals:
    void noneFound();
    void oneFound(const amf::Value &row);
    void severalFound(const amf::Value &rows);
    void failed(const QString &text);

private:
    void answered(const amf::Value &result);

    QString m_gateway;
    std::unique_ptr<MeetingFinder> m_finder;
    State m_state = State::Idle;
    amf::Value m_rows = amf::Value::list();
    QString m_faultText;
};

} // namespace entry
