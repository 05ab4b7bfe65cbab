#pragma once
// The chat line's own text rules, shared by the endpoint and every chat
// screen: the escapes a typed text gets before it is sent, and the removal of
// the bold marks around the sender's name when a line arrives. Header only,
// so widget-free models can use it without linking the endpoint.
#include <QString>

namespace session {

// Every "<" becomes "&lt;", then every ":" becomes "&#58;"; nothing else
// changes, so the first ": " of a line always ends the sender's name.
inline QString escapeChatText(QString text)
{
    return text.replace(u'<', QStringLiteral("&lt;")).replace(u':', QStringLiteral("&#58;"));
}

// Undoes exactly what escapeChatText adds: "&#58;" back to ":", then
// "&lt;" back to "<". For display only: the text stays plain text.
inline QString unescapeChatText(QString text)
{
    return text.replace(QStringLiteral("&#58;"), QStringLiteral(":")).replace(QStringLiteral("&lt;"), QStringLiteral("<"));
}

// A received line (bold marks removed) as shown: the sender's name ends at
// the first ": " of the line as sent; name and text are decoded apart.
inline QString chatDisplayLine(const QString &line)
{
    const qsizetype split = line.indexOf(QStringLiteral(": "));
    if (split <= 0)
        return unescapeChatText(line);
    return unescapeChatText(line.left(split)) + QStringLiteral(": ") + unescapeChatText(line.mid(split + 2));
}

// Removes the first "<b>", then the first "</b>"; later bold tags stay.
inline QString stripHTML(QString text)
{
    static const QString open = QStringLiteral("<b>");
    static const QString close = QStringLiteral("</b>");
    if (const qsizetype i = text.indexOf(open); i >= 0)
        text.remove(i, open.size());
    if (const qsizetype i = text.indexOf(close); i >= 0)
        text.remove(i, close.size());
    return text;
}

} // namespace session
