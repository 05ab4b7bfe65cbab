#pragma once
// What the dashboard login panel tells its owner: "LoggedIn" once the web
// service holds a login for the address typed, "Cancel" when Back leaves the
// login form.
#include <QString>

class ExhibitLoginEvent {
public:
    static inline const QString LOGGED_IN = QStringLiteral("LoggedIn");
    static inline const QString CANCEL = QStringLiteral("Cancel");

    explicit ExhibitLoginEvent(const QString &type)
        : m_type(type), data(type == LOGGED_IN ? QStringLiteral("logged in") : QStringLiteral("cancel"))
    {
    }
    QString type() const { return m_type; }

private:
    QString m_type;

public:
    QString data;
};
