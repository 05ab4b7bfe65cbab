#pragma once
// Points host names at other hosts and ports for the web-service lookups,
// calls and account files, so that the app can be run against servers of
// one's own (or loopback test peers): a launch link cannot carry a port.
//
// The map is a setting: the application's settings file, key
// "webservice/hostMap", a list of "name=host:port" items joined by ",", e.g.
//   hostMap=acme.example=127.0.0.1:8081,dashboard.tellarion.com=127.0.0.1:8443
// Names are compared without letter case. A mapped address keeps its scheme,
// path and query; TLS is verified against the host it was mapped to.
// A name given with a scheme, "https://acme.example=127.0.0.1:8443", maps
// only addresses of that scheme and comes before the plain name: an account
// whose web server speaks plain HTTP on one port and whose file storage
// HTTPS on another.
#include <QHash>
#include <QString>

class HostMap {
public:
    // The process-wide map, read from the settings file on first use.
    static HostMap &shared();

    // Parses "name=host:port,..."; items that are not of that form are
    // skipped and named in `rejected`.
    static HostMap parse(const QString &text, QStringList *rejected = nullptr);

    void add(const QString &name, const QString &hostPort);
    void clear() { m_map.clear(); }
    bool isEmpty() const { return m_map.isEmpty(); }

    // A host (with or without port) as mapped, or unchanged.
    QString mapDomain(const QString &domain) const;
    // An http(s) address whose host is mapped, or unchanged.
    QString mapAddress(const QString &address) const;

private:
    QString lookup(const QString &hostPort, const QString &host) const;

    QHash<QString, QString> m_map; // lower-cased name (or "scheme://name") -> host:port
};
