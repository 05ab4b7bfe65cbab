/*
 * Supplies fixed English texts for the three keys that fault translation asks for; another key
 * comes back as its own text, and the bundle is ignored.
 */
#include "WebServiceHost.h"

QString BuiltInWebServiceHost::resourceText(const QString &, const QString &key) const
{
    if (key == u"MeetingAdmin2244")
        return QStringLiteral("This action needs an administrator login.");
    if (key == u"MeetingHost3512")
        return QStringLiteral("This action needs a host login.");
    if (key == u"MeetingHost3513")
        return QStringLiteral("The server could not be reached. Please check your network connection and try again.");
    return key;
}
