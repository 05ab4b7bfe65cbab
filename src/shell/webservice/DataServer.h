#pragma once
// The current data server of the web service and the rule that sets the
// global gateway address from it (the application object's setEndpoint):
// - setEndpoint(""): the global address becomes prefix + data domain +
//   "/amfphp/gateway.php";
// - setEndpoint(address): the prefix becomes "https://" when the address
//   begins "https" (in any letter case), else "http://"; the data domain becomes the third
//   "/"-piece of the address (host and port); the global address becomes the
//   address unchanged.
// Setting the prefix or the data domain stores it and runs setEndpoint("").
#include <QString>

class DataServer {
public:
    static constexpr const char *kSuffix = "/amfphp/gateway.php";

    explicit DataServer(QString dataDomain, QString prefix = QStringLiteral("https://"));

    QString prefix() const { return m_prefix; }
    QString dataDomain() const { return m_domain; }
    void setPrefix(const QString &prefix);
    void setDataDomain(const QString &domain);

    // Sets AMFRemote's global address as above.
    void setEndpoint(const QString &address = {});

private:
    QString m_prefix;
    QString m_domain;
};
