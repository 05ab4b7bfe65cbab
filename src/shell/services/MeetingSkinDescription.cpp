#include "MeetingSkinDescription.h"

#include <QXmlStreamReader>

namespace shell {

base::Expected<MeetingSkinDescription> MeetingSkinDescription::parse(const QByteArray &xml)
{
    MeetingSkinDescription d;
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String("elements"))
        return base::Error{QStringLiteral("skin description: root element is not \"elements\" (line %1)").arg(r.lineNumber())};
    int menuColors = 0;
    while (r.readNextStartElement()) {
        const bool stage = r.name() == QLatin1String("stage");
        const bool menuBar = r.name() == QLatin1String("menubar");
        if (!stage && !menuBar) {
            r.skipCurrentElement();
            continue;
        }
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            const QString text = r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (stage && !d.m_stage.contains(name))
                d.m_stage.insert(name, text);
            else if (menuBar && name == QLatin1String("color") && menuColors < 2)
                d.m_menuBar[menuColors++] = text;
        }
    }
    if (r.hasError())
        return base::Error{QStringLiteral("skin description: %1 at line %2, column %3")
                               .arg(r.errorString())
                               .arg(r.lineNumber())
                               .arg(r.columnNumber())};
    return d;
}

} // namespace shell
