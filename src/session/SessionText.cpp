/*
 * Builds the messages for a refused or ended connection and the session's trace output. For
 * tracing, traceText() turns a value into text with the entries under secret keys masked, and
 * trace() writes a finished line to the log. trace() masks nothing itself, so records must pass
 * through traceText() first.
 */
#include "session/SessionText.h"

#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcSession, "tell.session")

namespace session {

QString rejectionText(bool intentionalDisconnect, const QString &disconnectMsg, const amf::Value &application)
{
    QString text = QStringLiteral("The connection to the media server was rejected.\n(NetConnection.Connect.Rejected)");
    if (intentionalDisconnect)
        text += QStringLiteral("\n\n") + disconnectMsg;
    const amf::Value &message = application[u"message"];
    if (application.isRecord() && message.isString() && !message.toString().isEmpty())
        text += QStringLiteral("\n\n") + message.toString();
    return text;
}

QString terminationText(bool intentionalDisconnect, QString &disconnectMsg)
{
    if (!intentionalDisconnect)
        return QString();
    // The fallback is stored in the caller's variable, so a later read of it sees the same text
    // that is returned here.
    if (disconnectMsg.isEmpty())
        disconnectMsg = QStringLiteral("Connection terminated.");
    return disconnectMsg;
}

namespace {

bool isSecretKey(const QString &key)
{
    // Matches anywhere in the key and in any case, so "userPassword" and "SessionID" are masked,
    // and so is a key like "keyboard".
    static const QRegularExpression secret(QStringLiteral("pass|session|token|secret|key|digest"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

amf::Value redacted(const amf::Value &v, int depth)
{
    // Bounds the recursion for deeply nested values: levels 0 to 16 are kept, and anything below
    // them becomes "...".
    if (depth > 16)
        return amf::Value(QStringLiteral("..."));
    amf::Value out = v;
    // Under a secret key the whole value is replaced without looking inside; under other keys the
    // search goes one level deeper.
    for (const auto &m : v.members())
        out.set(m.first, isSecretKey(m.first) ? amf::Value(QStringLiteral("***")) : redacted(m.second, depth + 1));
    if (v.isList())
        for (int i = 0; i < v.size(); ++i)
            out.itemsRef()[i] = redacted(v.at(i), depth + 1);
    return out;
}

} // namespace

QString traceText(const amf::Value &v)
{
    if (v.isString())
        return v.toString();
    if (v.isUndefined())
        return QStringLiteral("undefined");
    return redacted(v, 0).debugString();
}

void trace(const QString &line)
{
    // Without noquote() QDebug would put the line in quotes and escape its line breaks.
    qCDebug(lcSession).noquote() << line;
}

} // namespace session
