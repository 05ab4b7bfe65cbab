/*
 * Turns one piece of command-line text into an AMF value by parsing it as JSON and copying the
 * resulting tree recursively. Text that is not exactly one JSON value comes back whole as a
 * string, so parsing has no failure result.
 */
#include "ValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
amf::Value fromJson(const QJsonValue &j)
{
    switch (j.type()) {
    case QJsonValue::Null: return amf::Value::null();
    case QJsonValue::Bool: return amf::Value(j.toBool());
    case QJsonValue::Double: return amf::Value(j.toDouble());
    case QJsonValue::String: return amf::Value(j.toString());
    case QJsonValue::Array: {
        amf::Value list = amf::Value::list();
        for (const QJsonValue &item : j.toArray())
            list.append(fromJson(item));
        return list;
    }
    case QJsonValue::Object: {
        amf::Value record = amf::Value::record();
        const QJsonObject o = j.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            record.set(it.key(), fromJson(it.value()));
        return record;
    }
    default: return amf::Value();
    }
}
} // namespace

amf::Value ValueText::parse(const QString &text)
{
    // Wrapped in a list so that scalars parse as JSON too.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
    // The size check catches text that is valid only inside the brackets: "1,2" gives two elements
    // and an empty text gives none, so both stay text.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return amf::Value(text);
    return fromJson(doc.array().first());
}
