#pragma once
// Finds an account's gateway: an HTTP GET of "http://" + domain +
// "/getamf.php", whose body is the gateway address. Starts on construction;
// the outcome always arrives later, as an EndpointFinderEvent on the finder,
// so a caller subscribes right after making it. There is no time limit; a
// caller that needs one sets its own.
//
// The answer decides where passwords and keys are sent, so it is checked: a
// body that is empty after trimming white space is a "Result" of "" (the
// current data server), an absolute http or https address is a "Result" of
// the trimmed address, and anything else is an "Error". A domain that is not
// a plain host (with port) is an "Error" too, without any request, and so is
// an answer over 64 KiB.
#include "EndpointFinderEvent.h"
#include "ui/EventTarget.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

class EndpointFinder : public QObject, public ui::EventTarget<EndpointFinderEvent> {
    Q_OBJECT
public:
    explicit EndpointFinder(const QString &domain, QObject *parent = nullptr);
    ~EndpointFinder() override;

    // The gateway address found; "" until a "Result" arrives.
    QString amfEndpoint;
    // The last answer's text (the body, or the reason for an "Error").
    QString responseText() const { return m_response; }

    // Checks a lookup answer: the address to use, or why it is refused.
    static bool acceptAnswer(const QByteArray &body, QString *addressOrReason);
    // Why a lookup request of `domain` failed, as a person reads it: "The
    // server nowhere.example was not found." for an unknown name.
    static QString failureText(const QString &domain, int networkError, int httpStatus, const QString &errorString);

private:
    void finished();
    void fail(const QString &reason);

    QString m_domain;
    QPointer<QNetworkReply> m_reply;
    QString m_response;
    qint64 m_tooLarge = 0; // the size that made the answer be refused
};
