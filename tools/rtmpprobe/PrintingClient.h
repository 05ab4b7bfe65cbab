#pragma once
// A client object that takes every name: it prints "<prefix> <name> <args>"
// and answers nothing. The probe has one for the connection ("call"), one for
// a played stream's data messages ("data <stream>") and one for a shared
// object's messages ("message <object>").
#include "rtmp/ClientObject.h"

#include <functional>

class PrintingClient : public rtmp::ClientObject {
public:
    PrintingClient(QString prefix, std::function<void(const QString &)> print)
        : m_prefix(std::move(prefix)), m_print(std::move(print))
    {
    }
    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *) override
    {
        QStringList parts{m_prefix, name};
        for (const amf::Value &v : args)
            parts << v.debugString();
        m_print(parts.join(QLatin1Char(' ')));
        return true;
    }

private:
    QString m_prefix;
    std::function<void(const QString &)> m_print;
};
