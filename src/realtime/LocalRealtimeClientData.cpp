/*
 * Keeps five text values and writes them out as one XML element. The setters share one helper,
 * assign, which stores a value and emits that field's own signal; xmlOutputString reads the stored
 * values at the time of the call.
 */
#include "LocalRealtimeClientData.h"

#include <QXmlStreamWriter>

namespace {
template <typename Signal>
void assign(LocalRealtimeClientData *self, QString &field, const QString &v, Signal changed)
{
    // An equal value emits nothing, and the field is set before the signal so that handlers read
    // the new value.
    if (field != v) {
        field = v;
        emit(self->*changed)();
    }
}
} // namespace

void LocalRealtimeClientData::setClientBrowser(const QString &v)
{
    assign(this, m_browser, v, &LocalRealtimeClientData::clientBrowserChange);
}
void LocalRealtimeClientData::setClientFlashVersion(const QString &v)
{
    assign(this, m_flash, v, &LocalRealtimeClientData::clientFlashVersionChange);
}
void LocalRealtimeClientData::setClientOS(const QString &v)
{
    assign(this, m_os, v, &LocalRealtimeClientData::clientOSChange);
}
void LocalRealtimeClientData::setClientType(const QString &v)
{
    assign(this, m_type, v, &LocalRealtimeClientData::clientTypeChange);
}
void LocalRealtimeClientData::setClientVersion(const QString &v)
{
    assign(this, m_version, v, &LocalRealtimeClientData::clientVersionChange);
}

QString LocalRealtimeClientData::xmlOutputString() const
{
    QString out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(false);
    w.writeStartElement(QStringLiteral("ClientInfo"));
    // Output follows the table's order, so moving a row changes the XML. The writer escapes text
    // values, an ampersand for instance.
    const std::pair<const char *, const QString *> children[] = {
        {"Browser", &m_browser}, {"FlashVersion", &m_flash}, {"OS", &m_os},
        {"ClientType", &m_type}, {"ClientVersion", &m_version},
    };
    for (const auto &[name, value] : children) {
        if (value->isEmpty()) {
            w.writeEmptyElement(QString::fromLatin1(name));
        } else {
            w.writeTextElement(QString::fromLatin1(name), *value);
        }
    }
    w.writeEndElement();
    return out;
}
