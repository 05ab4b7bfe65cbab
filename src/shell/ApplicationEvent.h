#pragma once
// The application-level event, always announced on the application object
// (meetingApp_Tellarion_Android::announce). It carries its type only, is
// delivered synchronously to the listeners of that type and cannot be
// cancelled.
#include <QString>

class ApplicationEvent {
public:
    // A joiner started fetching the meeting's properties: the join splash shows.
    static constexpr const char *AUTOJOIN_STARTED = "AutojoinStarted";
    // Leave the meeting: clear the screens, show the first screen, drop the endpoint.
    static constexpr const char *EXIT_APP = "ExitApp";
    // A joiner made o_MediaServer, set its fields and asked it to connect.
    static constexpr const char *FMS_ENDPOINT_CREATED = "FMSEndpointCreated";

    explicit ApplicationEvent(QString type) : m_type(std::move(type)) {}
    QString type() const { return m_type; }

private:
    QString m_type;
};
