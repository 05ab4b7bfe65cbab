#pragma once
// What the web-service client needs of the application: its resource texts
// and the search cache it holds (ar_searchCache). The application object
// installs itself with AMFRemote::setHost(); until then a built-in host with
// English texts and a cache of its own stands in.
#include "amf/AmfValue.h"

#include <QString>

class WebServiceHost {
public:
    virtual ~WebServiceHost() = default;

    // The text of `key` in resource bundle `bundle` ("myResources").
    virtual QString resourceText(const QString &bundle, const QString &key) const = 0;
    // The meeting-search cache: a list of {criteria, expirationDate, result} records.
    virtual amf::Value &searchCache() = 0;
};

// The stand-in host.
class BuiltInWebServiceHost : public WebServiceHost {
public:
    QString resourceText(const QString &bundle, const QString &key) const override;
    amf::Value &searchCache() override { return m_cache; }

private:
    amf::Value m_cache = amf::Value::list();
};
