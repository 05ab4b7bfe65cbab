/*
 * Reads the description in one pass, where the depth gives each element its role: 1 is the root, 2
 * a section, 3 a field, and anything deeper only adds text to its field.
 */
#include "MeetingSkinDescription.h"

#include <QXmlStreamReader>

namespace shell {

base::Expected<MeetingSkinDescription> MeetingSkinDescription::parse(const QByteArray &xml)
{
    if (xml.size() > kMaxBytes)
        return base::Error{QStringLiteral("skin description: %1 bytes, past the limit of %2").arg(xml.size()).arg(kMaxBytes)};
    // One loop over the tokens with the depth counted here: a field's text
    // (its children's text included) is gathered without recursion, and a
    // document nested past kMaxDepth is refused.
    MeetingSkinDescription d;
    QXmlStreamReader r(xml);
    int depth = 0;
    int menuColors = 0;
    bool stage = false, menuBar = false, sawRoot = false;
    QString field, text;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > kMaxDepth)
                return base::Error{QStringLiteral("skin description: elements nested deeper than %1 at line %2")
                                       .arg(kMaxDepth)
                                       .arg(r.lineNumber())};
            if (depth == 1) {
                if (r.name() != QLatin1String("elements"))
                    return base::Error{QStringLiteral("skin description: root element is not \"elements\" (line %1)")
                                           .arg(r.lineNumber())};
                sawRoot = true;
            } else if (depth == 2) {
                // Both flags are set anew for each section, so fields of an unknown section are
                // dropped.
                stage = r.name() == QLatin1String("stage");
                menuBar = r.name() == QLatin1String("menubar");
            } else if (depth == 3) {
                field = r.name().toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            // Takes only what still fits: with 1000 characters held and 100 arriving, 24 are
            // added. Trimming comes later, so surrounding blanks count towards the limit.
            if (depth >= 3 && (stage || menuBar) && text.size() < kMaxText)
                text += r.text().left(kMaxText - text.size());
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3) {
                const QString value = text.trimmed();
                // The first of several fields with the same name wins, even if it is empty. Menu
                // colours fill their two slots in document order and further ones are ignored.
                if (stage && !d.m_stage.contains(field))
                    d.m_stage.insert(field, value);
                else if (menuBar && field == QLatin1String("color") && menuColors < 2)
                    d.m_menuBar[menuColors++] = value;
            }
            --depth;
            break;
        default:
            break;
        }
        // Stops at the root's end tag, so whatever follows it is not read and cannot cause an
        // error.
        if (sawRoot && depth == 0)
            break;
    }
    // Tested before hasError(), so empty input, or input broken before its first element, gets the
    // root message.
    if (!sawRoot)
        return base::Error{QStringLiteral("skin description: root element is not \"elements\" (line %1)").arg(r.lineNumber())};
    if (r.hasError())
        return base::Error{QStringLiteral("skin description: %1 at line %2, column %3")
                               .arg(r.errorString())
                               .arg(r.lineNumber())
                               .arg(r.columnNumber())};
    return d;
}

} // namespace shell
