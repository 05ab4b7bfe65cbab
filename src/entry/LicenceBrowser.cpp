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
    document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; text-decoration: underline; }").arg(QLatin1String(kLinkColour)));
    connect(this, &QTextBrowser::anchorClicked, this, &LicenceBrowser::linkClicked);
    connect(this, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, &LicenceBrowser::pointAt);
}

void LicenceBrowser::setLicence(const QString &html)
{
    m_pointed.clear();
    setHtml(html);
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
    const bool opened = mayOpen(url) && ui::SystemBrowser::open(url);
    emit linkOpened(url, opened);
}

void LicenceBrowser::pointAt(const QUrl &url)
{
    const QString href = url.toString();
    if (href == m_pointed)
        return;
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
            if (!fragment.isValid() || !fragment.charFormat().isAnchor() || QUrl(fragment.charFormat().anchorHref()).toString() != href)
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    }
}

} // namespace entry
