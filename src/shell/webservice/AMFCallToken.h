#pragma once
// Stands for one outstanding web-service call. A caller may set fields on it;
// the same token, with those fields, comes back in the call's AMFResultEvent.
#include "amf/AmfValue.h"

#include <memory>

class AMFCallToken {
public:
    const amf::Value &get(QStringView key) const { return m_fields.get(key); }
    void set(const QString &key, amf::Value value) { m_fields.set(key, std::move(value)); }
    const amf::Value &fields() const { return m_fields; }

private:
    amf::Value m_fields = amf::Value::record();
};

using AMFCallTokenPtr = std::shared_ptr<AMFCallToken>;
