/*
 * Connects the shared page records to the images shown on the Whiteboard. A new background address
 * is noted in m_requestedUrl, shown at once as an empty placeholder, requested from the loader and
 * then passed to the base class; the loader's signal later swaps in the real image or reports the
 * failure. The canvas pointer can be null, so it is tested before use. The same loader also
 * decides which image addresses an export may contain.
 */
#include "AppSharedDataMgr.h"

#include "PageImageLoader.h"
#include "Whiteboard.h"
#include "display/ImageNode.h"
#include "rtmp/SharedObject.h"

#include <QUrlQuery>

namespace markup {

AppSharedDataMgr::AppSharedDataMgr(Whiteboard *canvas, rtmp::Connection *connection, const QString &objectName,
                                   const QString &dataServer, bool logChanges, double startPage)
    : SharedDataMgrBase(canvas, connection, objectName, logChanges, startPage),
      m_loader(std::make_unique<PageImageLoader>(dataServer))
{
    // The image is stored under m_requestedUrl, so that member must be set before load is called.
    // The loader is also the context object, which ends both connections when it is destroyed.
    QObject::connect(m_loader.get(), &PageImageLoader::loaded, m_loader.get(), [this](const QImage &image) {
        if (!m_canvas)
            return;
        m_canvas->setBackgroundImage(image, m_requestedUrl, false);
        m_canvas->dispatchBackgroundAddedEvent();
    });
    // A failed load takes the placeholder off the canvas. The error event goes out even when there
    // is no canvas.
    QObject::connect(m_loader.get(), &PageImageLoader::failed, m_loader.get(), [this](const QString &) {
        if (m_canvas)
            m_canvas->removeBackgroundImage(false);
        dispatchPlain(BACKGROUND_LOAD_ERROR);
    });
}

// Defined here because PageImageLoader is only forward-declared in the header, and unique_ptr
// needs the complete type to delete it.
AppSharedDataMgr::~AppSharedDataMgr() = default;

// "Plan 4: a.pdf" becomes "Plan_4__a.pdf_v2". Different names can give the same result, as "a b"
// and "a_b" do; adoptPageRecords deals with that case.
QString AppSharedDataMgr::getSafeSharedObjectName(const QString &fileName)
{
    static const QString kReplaced = QStringLiteral("\\/:*?&%~;,<>#| ");
    QString out = fileName;
    for (QChar &c : out)
        if (kReplaced.contains(c))
            c = QLatin1Char('_');
    return out + QStringLiteral("_v2");
}

QString AppSharedDataMgr::exportImageAddress(const QString &stored) const
{
    QString address = stored.trimmed();
    const bool hasScheme = address.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
        || address.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    if (!hasScheme) {
        const QString scheme = m_loader->dataServerScheme();
        if (scheme.isEmpty())
            return {};
        address = scheme + (address.startsWith(QLatin1String("//")) ? QStringLiteral(":") : QStringLiteral("://"))
            + address;
    }
    const QUrl allowed = m_loader->allowedAddress(address);
    return allowed.isEmpty() ? QString() : allowed.toString(QUrl::FullyEncoded);
}

void AppSharedDataMgr::setTlsConfiguration(const QSslConfiguration &tls) { m_loader->setTlsConfiguration(tls); }

// An empty address is ignored here, since handleBackgroundImageChange would treat it as a removal.
// Setting the current address again does not start a new load.
void AppSharedDataMgr::setBackgroundImage(const QString &url)
{
    if (url.isEmpty() || url == currentRecord().backgroundURL)
        return;
    handleBackgroundImageChange(url);
}

void AppSharedDataMgr::handleBackgroundImageChange(const QString &url)
{
    m_requestedUrl = url;
    if (m_canvas) {
        if (!url.isEmpty()) {
            // Shown under its address at once (empty, at the record's size), drawn when it loads.
            const SharedPageData &r = currentRecord();
            QImage placeholder;
            // The comparisons are false for NaN and keep the conversion to int in range. If they
            // fail, the placeholder stays a null image.
            if (r.backgroundWidth > 0 && r.backgroundHeight > 0 && r.backgroundWidth <= 20000 && r.backgroundHeight <= 20000) {
                placeholder = QImage(int(r.backgroundWidth), int(r.backgroundHeight), QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds uninitialised pixels, so it has to be filled before it is
                // shown.
                placeholder.fill(Qt::transparent);
            }
            m_canvas->setBackgroundImage(placeholder, url, false);
            m_loader->load(url);
        } else {
            // A load still under way could otherwise put its image back after the removal.
            m_loader->cancel();
            m_canvas->removeBackgroundImage(true);
        }
    }
    SharedDataMgrBase::handleBackgroundImageChange(url);
}

void AppSharedDataMgr::removeSharedObjectListeners()
{
    m_loader->cancel();
    SharedDataMgrBase::removeSharedObjectListeners();
}

// Page 1 stands for the whole set: the xf item in its address is compared with the hash, and a
// match leaves the records alone. Without a page 1 there is nothing to adopt, and the result is
// false.
bool AppSharedDataMgr::adoptPageRecords(const QString &fileHash, const QVariantList &pages)
{
    const std::optional<SharedPageData> first = pageRecord(1);
    if (!first)
        return false;
    const QString xf = QUrlQuery(QUrl(first->backgroundURL).query()).queryItemValue(QStringLiteral("xf"), QUrl::FullyDecoded);
    if (xf == fileHash)
        return false;
    createMultiplePages(pages);
    return true;
}

} // namespace markup
