#pragma once
// A ClientObject made of handlers registered by name; convenient for tools,
// tests and small clients.
#include "ClientObject.h"

#include <QHash>
#include <functional>

namespace rtmp {

class MethodTable : public ClientObject {
public:
    using Handler = std::function<amf::Value(const QList<amf::Value> &args)>;

    void on(const QString &name, Handler handler) { m_handlers.insert(name, std::move(handler)); }
    void remove(const QString &name) { m_handlers.remove(name); }
    bool has(const QString &name) const { return m_handlers.contains(name); }
    bool offers(const QString &name) const override { return has(name); }

    bool invoke(const QString &name, const QList<amf::Value> &args, amf::Value *result) override
    {
        auto it = m_handlers.constFind(name);
        if (it == m_handlers.constEnd())
            return false;
        *result = (*it)(args);
        return true;
    }

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace rtmp
