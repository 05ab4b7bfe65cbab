/*
 * Measures a licence text before it reaches the document, then shows it or a fixed refusal.
 * setLicence() asks refusal() first, because parsing and laying out is the costly part. While the
 * text stands, pointer moves arrive in pointAt(), which changes the underline of the link
 * concerned, and clicks arrive in linkClicked(), which asks mayOpen() before passing the address
 * on.
 */
#include "LicenceBrowser.h"

#include "ui/SystemBrowser.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace entry {

LicenceBrowser::LicenceBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("licence"));
    // The browser neither follows links itself nor hands them on by itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    // Qt applies a default style sheet only to HTML set afterwards, so this must come before the
    // first licence.
    document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; text-decoration: underline; }").arg(QLatin1String(kLinkColour)));
    connect(this, &QTextBrowser::anchorClicked, this, &LicenceBrowser::linkClicked);
    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, &LicenceBrowser::pointAt);
}

void LicenceBrowser::setLicence(const QString &html)
{
    // The link pointed at belonged to the old text; kept, it would have pointAt() restore an
    // underline for it in the new one.
    m_pointed.clear();
    const QString why = refusal(html);
    m_refusedText = !why.isEmpty();
    if (m_refusedText) {
        qWarning("licence: not shown: %s", qPrintable(why));
        setPlainText(QString::fromLatin1(kRefusedText));
        return;
    }
    setHtml(html);
}

namespace {
// Elements that hold nothing, or that the next of their kind closes without
// an end tag: they add no level.
bool addsNoLevel(QStringView name)
{
    static constexpr const char *names[] = {
        "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track",
        "wbr", "p", "li", "dt", "dd", "tr", "td", "th", "thead", "tbody", "tfoot", "option", "colgroup", "!doctype"};
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

QString LicenceBrowser::refusal(QStringView html)
{
    // A QString character takes two bytes: 262144 characters make exactly 524288 bytes and pass,
    // one more is refused.
    if (html.size() * 2 > kMaxBytes)
        return QStringLiteral("%1 characters, past the limit of %2 bytes").arg(html.size()).arg(kMaxBytes);
    // Every element that must be closed counts a level until its end tag.
    // Tables count on their own too: laying out nested tables takes about
    // twice as long for each level (twelve take half a second), so only a
    // few may nest.
    int depth = 0;
    int deepest = 0;
    int tables = 0;
    qsizetype i = 0;
    while ((i = html.indexOf(u'<', i)) >= 0) {
        // Tags inside a comment add no level, so the scan jumps past its end. A comment that never
        // ends takes in the rest of the text, which stops the count.
        if (html.sliced(i).startsWith(u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == u'/';
        qsizetype at = i + (closing ? 2 : 1);
        qsizetype nameEnd = at;
        // The "!" is taken into the name so that a doctype is recognised in the list above.
        while (nameEnd < html.size() && (html[nameEnd].isLetterOrNumber() || html[nameEnd] == u'!'))
            ++nameEnd;
        const QStringView name = html.sliced(at, nameEnd - at);
        const qsizetype tagEnd = html.indexOf(u'>', nameEnd);
        if (tagEnd < 0)
            break;
        const bool selfClosed = html[tagEnd - 1] == u'/';
        i = tagEnd + 1;
        if (name.isEmpty())
            continue;
        const bool table = name.compare(u"table", Qt::CaseInsensitive) == 0;
        const int levels = addsNoLevel(name) || selfClosed ? 0 : 1;
        if (closing) {
            // Held at zero, so stray end tags at the start cannot earn credit that hides later
            // nesting.
            depth = std::max(0, depth - levels);
            if (table)
                tables = std::max(0, tables - 1);
        } else {
            depth += levels;
            // A table also counts as an ordinary level. The fifth table open at once makes the
            // counter 5, above the limit of 4, and ends the scan.
            if (table && ++tables > kMaxTableDepth)
                return QStringLiteral("tables nested deeper than %1 (at character %2)").arg(kMaxTableDepth).arg(tagEnd);
        }
        deepest = std::max(deepest, depth);
        // Exactly 64 open levels pass and the 65th is refused. For "<div><p>a<p>b</div>" the depth
        // goes 1, 1, 1, 0, since paragraphs add nothing.
        if (deepest > kMaxDepth)
            return QStringLiteral("elements nested deeper than %1 (at character %2)").arg(kMaxDepth).arg(tagEnd);
    }
    return {};
}

QVariant LicenceBrowser::loadResource(int, const QUrl &)
{
    ++m_refused;
    return QByteArray();
}

bool LicenceBrowser::mayOpen(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !url.host().isEmpty()
           && ui::SystemBrowser::isAllowed(url);
}

void LicenceBrowser::linkClicked(const QUrl &url)
{
    // The browser is called only if the check passes; the signal goes out in both cases and
    // carries the result.
    const bool opened = mayOpen(url) && ui::SystemBrowser::open(url);
    emit linkOpened(url, opened);
}

void LicenceBrowser::pointAt(const QUrl &url)
{
    const QString href = url.toString();
    // Moves within one link change nothing, which spares a walk over the whole document.
    if (href == m_pointed)
        return;
    // Qt reports an empty address when the pointer leaves a link, so this restores the old
    // underline and the step below finds nothing to remove.
    if (!m_pointed.isEmpty())
        setUnderline(m_pointed, true);
    m_pointed = href;
    if (!m_pointed.isEmpty())
        setUnderline(m_pointed, false);
}

void LicenceBrowser::setUnderline(const QString &href, bool underline)
{
    QTextCharFormat format;
    format.setFontUnderline(underline);
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The stored address goes through QUrl as well, so both sides are compared in the same
            // written form. Every fragment with that address is changed, including other links to
            // the same place.
            if (!fragment.isValid() || !fragment.charFormat().isAnchor() || QUrl(fragment.charFormat().anchorHref()).toString() != href)
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // Merging alters the underline only; colour, weight and the link itself stay.
            cursor.mergeCharFormat(format);
        }
    }
}

} // namespace entry
