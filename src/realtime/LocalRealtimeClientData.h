#pragma once
// The client information that the app sends to stream hosts that accept it:
// <ClientInfo> with Browser, FlashVersion, OS, ClientType and ClientVersion,
// as compact XML (no declaration, no line breaks); an empty value gives a
// self-closing element.
#include <QObject>
#include <QString>

class LocalRealtimeClientData : public QObject {
    Q_OBJECT
public:
    static inline const QString CLIENT_TYPE_APP = QStringLiteral("APP");

    explicit LocalRealtimeClientData(QObject *parent = nullptr) : QObject(parent) {}

    QString clientBrowser() const { return m_browser; }
    QString clientFlashVersion() const { return m_flash; }
    QString clientOS() const { return m_os; }
    QString clientType() const { return m_type; }
    QString clientVersion() const { return m_version; }
    void setClientBrowser(const QString &v);
    void setClientFlashVersion(const QString &v);
    void setClientOS(const QString &v);
    void setClientType(const QString &v);
    void setClientVersion(const QString &v);

    QString xmlOutputString() const;

signals:
    void clientBrowserChange();
    void clientFlashVersionChange();
    void clientOSChange();
    void clientTypeChange();
    void clientVersionChange();

private:
    QString m_browser;
    QString m_flash;
    QString m_os;
    QString m_type;
    QString m_version;
};
