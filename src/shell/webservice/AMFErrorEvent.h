#pragma once
// The web-service fault notice, type "amf_error": the message for the user and
// which kind of fault it was. AMFRemote announces it on its shared
// broadcaster; MeetingFinder announces it on itself.
#include "AMFCallToken.h"

#include <QString>

class AMFErrorEvent {
public:
    static constexpr const char *AMF_ERROR = "amf_error";

    explicit AMFErrorEvent(QString type = QString::fromLatin1(AMF_ERROR), QString alertMsg = {}, bool criticalError = false,
                           bool hostClassError = false, bool adminClassError = false, bool bubbles = false,
                           bool cancelable = false);

    QString type() const { return m_type; }
    // The message for the user ("" for a failed error report).
    QString alertMsg;
    // Set only when an error report ("logError") itself failed.
    bool criticalError = false;
    // The service refused a method that needs a host.
    bool hostClassError = false;
    // The service refused a method that needs an administrator.
    bool adminClassError = false;
    bool bubbles = false;
    bool cancelable = false;
    // The call that faulted (null for notices not tied to one call), so a
    // listener can tell its own calls' faults from the rest of the app's.
    AMFCallTokenPtr token;

    AMFErrorEvent clone() const { return *this; }
    QString toString() const;
    bool operator==(const AMFErrorEvent &o) const = default;

private:
    QString m_type;
};
