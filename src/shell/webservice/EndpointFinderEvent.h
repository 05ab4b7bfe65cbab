#pragma once
// The outcome of a gateway lookup, announced on its EndpointFinder: "Result"
// with the gateway address found ("" for the current data server), or "Error"
// with the reason the lookup failed.
#include <QString>

class EndpointFinderEvent {
public:
    static constexpr const char *RESULT = "Result";
    static constexpr const char *ERROR = "Error";

    EndpointFinderEvent(QString type, QString data) : data(std::move(data)), m_type(std::move(type)) {}
    QString type() const { return m_type; }

    QString data;

private:
    QString m_type;
};
