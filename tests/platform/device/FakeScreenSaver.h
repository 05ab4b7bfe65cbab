#pragma once
// A stand-in for the desktop's screen-saver service, registered on a private
// bus by the keep-awake tests. It hands out cookies and remembers which
// inhibits are held.
#include <QObject>
#include <QMap>
#include <QString>

class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QMap<quint32, QString> held; // cookie -> application name
    int inhibitCalls = 0;
    int unInhibitCalls = 0;

public slots:
    quint32 Inhibit(const QString &app, const QString &reason)
    {
        Q_UNUSED(reason);
        ++inhibitCalls;
        held.insert(m_next, app);
        return m_next++;
    }
    void UnInhibit(quint32 cookie)
    {
        ++unInhibitCalls;
        held.remove(cookie);
    }

private:
    quint32 m_next = 41;
};
