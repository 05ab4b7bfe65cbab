#pragma once
// Finds standard meetings on the web service ("meeting.Main") by account
// domain and meeting, by e-mail addresses, or by id, over a channel of its own
// bound to the gateway address it was made with. Every answer is kept for one
// minute in the application's search cache, so the same search again within
// the minute is answered at once (inside the search call) without a request;
// an answer that found nothing is cached as an empty list, which counts as a
// miss.
//
// Rows with Meet_EnableMeetingList 0 are kept only when they match the search
// exactly (name without regard to case, or id); an e-mail search keeps every
// row. Outcomes are announced on the finder: an AMFResultEvent ("result",
// token and message id empty) whose result is the kept list, or an empty
// keyed record when the service found nothing usable; or an AMFErrorEvent
// ("amf_error") with the translated fault, which is neither cached nor
// reported. Only the answer to the latest search of each method counts.
#include "AMFErrorEvent.h"
#include "AMFResultEvent.h"
#include "amf/AmfValue.h"
#include "remoting/RemotingClient.h"
#include "ui/EventTarget.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class MeetingFinder : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kEmailTerm = "%E-MAIL%";

    explicit MeetingFinder(const QString &gateway, QObject *parent = nullptr);
    ~MeetingFinder() override;

    void searchByDomain(const QString &domain, const QString &meeting);
    void searchByEmail(const QStringList &addresses);
    void searchByID(qint64 first, qint64 meetingId);

    // Where the outcomes are announced; subscribe before searching.
    ui::EventTarget<AMFResultEvent> &results() { return m_results; }
    ui::EventTarget<AMFErrorEvent> &errors() { return m_errors; }

    QString cacheKey() const { return m_key; }
    QString searchTerm() const { return m_term; }

private:
    void search(const QString &key, const QString &term, const QString &method, const QList<amf::Value> &arguments);
    void answered(const QString &key, const remoting::RemotingReply &reply);
    amf::Value kept(const amf::Value &rows) const;
    void announce(const amf::Value &result);

    remoting::RemotingCall m_channel;
    QHash<QString, quint64> m_latest; // method -> call id of its latest search
    QString m_key;
    QString m_term;
    ui::EventTarget<AMFResultEvent> m_results;
    ui::EventTarget<AMFErrorEvent> m_errors;
};
