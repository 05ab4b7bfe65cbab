/*
 * Writes transcript rows out as a complete HTML, PTF or RTF string. The three writers don't depend
 * on each other: each returns NO_DATA if no rows were given, then walks the rows once in order and
 * leaves the object unchanged. HTML and RTF pass the font name, stamps and row text through their
 * own escaper, while PTF takes the row text as it is. A row's mark becomes a highlight in HTML and
 * RTF, and an annotation entry in PTF.
 */
#include "StenoConverter.h"

#include <QStringList>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The ASCII letter that an accented letter is built on, else '?'.
QChar rtfFallback(QChar c)
{
    // Canonical decomposition puts the base letter first: "é" becomes "e" plus a combining accent,
    // so "e" is returned. "ø" has no decomposition and ends as "?".
    const QString base = QString(c).normalized(QString::NormalizationForm_D);
    const QChar first = base.isEmpty() ? QChar() : base.front();
    // Only a letter: a digit or blank right after \uN would change its meaning.
    const ushort u = first.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ? first : QChar(u'?');
}

} // namespace

StenoConverter::StenoConverter(std::optional<QList<MobileLineObject>> rows) : m_rows(std::move(rows)) {}

// Walks by index because a character beyond the BMP takes two units but must become one reference:
// D83D DE00 gives &#128512;, and the extra step of i passes over the low half. An unpaired
// surrogate comes out as &#65533;.
QString StenoConverter::htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        default:
            if (c.unicode() < 128) {
                out += c;
            } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, text.at(i + 1)));
                ++i;
            } else {
                // A page opened from a file has no declared encoding; as a
                // character reference an accent survives whatever the
                // browser guesses.
                out += QStringLiteral("&#%1;").arg(c.isSurrogate() ? 0xFFFD : c.unicode());
            }
            break;
        }
    }
    return out;
}

QString StenoConverter::rtfEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += u'\\';
            out += c;
        } else if (u >= 128) {
            // RTF's \u takes a signed 16-bit value; characters beyond the
            // BMP go as their two surrogates. Each escape and its fallback
            // sit in a group of their own, so that a reader that runs a
            // control word on to the next delimiter loses nothing after it.
            out += QStringLiteral("{\\u%1").arg(qint16(u));
            out += c.isSurrogate() ? QChar(u'?') : rtfFallback(c);
            out += u'}';
        } else {
            out += c;
        }
    }
    return out;
}

QString StenoConverter::toHtml(const QString &stampType, const QString &fontFamily, int fontSize,
                               quint32 highlight) const
{
    if (!m_rows) {
        return NO_DATA;
    }
    // The mask drops anything above the 24 colour bits, so the number fits the six zero-padded hex
    // digits: 0xFFFF00 gives #ffff00 and 0x0000FF gives #0000ff.
    QString out = QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head>"
                                 "<style type=\"text/css\"> <!--"
                                 "body { font-family: \"%1\"; font-size: %2px; padding: 10px 10px 10px 10px; "
                                 "line-height: 2; } .stamp { padding-right: 6px; } "
                                 ".stamp span, .highlight { background-color: #%3; } "
                                 "--> </style></head><body><p>")
                      .arg(htmlEscaped(fontFamily))
                      .arg(fontSize)
                      .arg(highlight & 0xFFFFFF, 6, 16, QChar(u'0'));
    const bool noStamp = stampType == LineObject::STAMP_TYPE_NONE;
    for (const MobileLineObject &row : *m_rows) {
        const QString text = htmlEscaped(row.textNoWrap());
        // Without stamps a mark colours the row's text; with stamps it colours only the stamp,
        // through an inner span that the ".stamp span" style matches.
        if (noStamp) {
            out += row.marked() ? QStringLiteral("<span class=\"highlight\">") + text + QStringLiteral("</span>")
                                : text;
        } else {
            const QString stamp = htmlEscaped(row.getStamp(stampType));
            out += QStringLiteral("<span class=\"stamp\">")
                + (row.marked() ? QStringLiteral("<span>") + stamp + QStringLiteral("</span>") : stamp)
                + QStringLiteral("</span> ") + text;
        }
        out += QLatin1String("<br/>");
    }
    return out + QLatin1String("</p></body></html>");
}

// Collects the fields in lists during one pass and assembles the file afterwards, because page
// names, line names and page length stand ahead of the text but are known only after the last row.
QString StenoConverter::toPtf(const QDate &date) const
{
    if (!m_rows) {
        return NO_DATA;
    }
    QString datetime;
    QStringList stamps, pages, lineNames, annotations, textLines;
    int pageLength = 0; // 0 until the first page break
    int maxPage = 0;
    int counter = 0;
    for (qsizetype i = 0; i < m_rows->size(); ++i) {
        const MobileLineObject &row = m_rows->at(i);
        const QString stamp = row.getStamp(LineObject::STAMP_TYPE_TIME);
        if (i == 0) {
            // Only the first row sets the date and time. value() gives an empty string for a part
            // the stamp lacks. 5 March 2024 with the stamp "09:15:30" gives "2024 03 5 09 15 30".
            const QStringList hms = stamp.split(u':');
            datetime = QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(date.year(), 4, 10, QChar(u'0'))
                           .arg(date.month(), 2, 10, QChar(u'0'))
                           .arg(date.day())
                           .arg(hms.value(0), hms.value(1), hms.value(2));
            pages << QString::number(row.page());
            maxPage = row.page();
        } else if (row.page() > maxPage) {
            // A page starts only at a number above the highest so far: pages 1, 1, 2, 1, 2 give
            // the names 1 and 2 and a single break, placed ahead of the row's own text line.
            maxPage = row.page();
            pages << QString::number(row.page());
            textLines << QStringLiteral("fmt=pb");
            if (pageLength == 0) {
                pageLength = int(i);
            }
        }
        stamps << stamp + QStringLiteral(":000");
        ++counter;
        // The rows before the first break set the length, and from there names wrap by count
        // alone, whatever page later rows carry. Pages 5, 5, 5, 6 break at i = 3, so the fourth
        // row counts to 4 and is named 1.
        if (pageLength > 0 && counter > pageLength) {
            counter = 1;
        }
        lineNames << QString::number(counter);
        if (row.marked()) {
            annotations << QStringLiteral("quick=%1").arg(i);
        }
        textLines << QStringLiteral("%1=").arg(i) + row.textNoWrap();
    }
    const auto list = [](const QStringList &items) { return items.join(u',') + u','; };
    // Without a page break pagelen is 28. The list stops at begin=Annotations so that the
    // collected lines can follow in place.
    QStringList doc{QStringLiteral("begin=Head"), QStringLiteral("type=ptf"), QStringLiteral("version=1.3"),
                    QStringLiteral("end=Head"), QStringLiteral("begin=CaseInfo"), QStringLiteral("path="),
                    QStringLiteral("name="), QStringLiteral("end=CaseInfo"), QStringLiteral("begin=TranscriptInfo"),
                    QStringLiteral("datetime=") + datetime, QStringLiteral("name="),
                    QStringLiteral("begin=DocLevelIssues"), QStringLiteral("end=DocLevelIssues"),
                    QStringLiteral("begin=comments"), QStringLiteral("end=comments"),
                    QStringLiteral("pagenames=") + list(pages), QStringLiteral("linenames=") + list(lineNames),
                    QStringLiteral("linetimestamps=") + list(stamps), QStringLiteral("firstpage=1"),
                    QStringLiteral("pagelen=%1").arg(pageLength > 0 ? pageLength : 28),
                    QStringLiteral("end=TranscriptInfo"), QStringLiteral("begin=ActiveIssues"),
                    QStringLiteral("begin=IssueNumbering"), QStringLiteral("end=IssueNumbering"),
                    QStringLiteral("begin=IssueColor"), QStringLiteral("end=IssueColor"),
                    QStringLiteral("end=ActiveIssues"), QStringLiteral("begin=DeletedIssues"),
                    QStringLiteral("end=DeletedIssues"), QStringLiteral("begin=Annotations")};
    doc << annotations << QStringLiteral("end=Annotations") << QStringLiteral("begin=Text") << textLines
        << QStringLiteral("end=Text");
    return doc.join(kCrLf) + kCrLf;
}

QString StenoConverter::toRtf(const QString &stampType, const QString &fontFamily, quint32 highlight) const
{
    if (!m_rows) {
        return NO_DATA;
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 ")
        + rtfEscaped(fontFamily) + QStringLiteral(";}}") + kCrLf
        + QStringLiteral("{\\colortbl;\\red255\\green255\\blue255;\\red%1\\green%2\\blue%3;}")
              .arg((highlight >> 16) & 0xFF)
              .arg((highlight >> 8) & 0xFF)
              .arg(highlight & 0xFF)
        + QStringLiteral("\\viewkind4\\uc1\\pard\\sa100\\sl240\\slmult1\\lang9\\f0\\fs22") + kCrLf;
    const auto marked = [](const QString &s) {
        // The result ends in a control word without a delimiter, so what follows must start with a
        // backslash, as \tab and \par do; a digit there would change the number in \cb1.
        return QStringLiteral("\\highlight2\\cb2 ") + s + QStringLiteral("\\highlight0\\cb1");
    };
    const bool noStamp = stampType == LineObject::STAMP_TYPE_NONE;
    for (const MobileLineObject &row : *m_rows) {
        const QString text = rtfEscaped(row.textNoWrap());
        if (noStamp) {
            out += row.marked() ? marked(text) : text;
        } else {
            const QString stamp = rtfEscaped(row.getStamp(stampType));
            out += (row.marked() ? marked(stamp) : stamp) + QStringLiteral("\\tab ") + text;
        }
        out += QStringLiteral("\\par") + kCrLf;
    }
    return out + u'}';
}
