// The marked-up exhibit document, built from the markup data object alone:
// the pages that have records, in numeric order, each with the shapes its
// record lists that have names (MarkupHtmlExport writes the text).
#include "SharedDataMgrBase.h"

#include "MarkupHtmlExport.h"
#include "ShapeRecords.h"
#include "rtmp/SharedObject.h"

#include <algorithm>
#include <cmath>

namespace markup {

QString SharedDataMgrBase::exportImageAddress(const QString &) const { return {}; }

QList<double> SharedDataMgrBase::pageNumbers() const
{
    QSet<QString> names;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        names.insert(it.key());
    if (m_data)
        for (const QString &k : m_data->data().keys())
            if (isPageSlot(k))
                names.insert(k);
    QList<double> numbers;
    for (const QString &slot : std::as_const(names)) {
        bool ok = false;
        const double n = slot.mid(5).toDouble(&ok);
        // Only a slot named as its page's own (page_<n> for a whole n >= 1).
        if (ok && n >= 1 && n <= MAX_PAGE_NUMBER && n == std::trunc(n) && SharedPageData::slotName(n) == slot
            && pageRecord(n))
            numbers << n;
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

ExportPage SharedDataMgrBase::exportPage(const SharedPageData &record, int number) const
{
    ExportPage page;
    page.number = number;
    page.record = record;
    if (record.hasBackgroundImage())
        page.imageAddress = exportImageAddress(record.backgroundURL);
    if (!m_data)
        return page;
    for (const QString &id : record.shapeIDs) {
        // property() finds the slot by its index; data().get() would search.
        const amf::Value slot = m_data->property(id);
        if (!slot.isList() || ShapeRecords::approxBytes(slot, MAX_SHAPE_RECORD_BYTES) > MAX_SHAPE_RECORD_BYTES)
            continue;
        page.shapes << ShapeRecords::propObjectFromValue(slot);
    }
    return page;
}

QString SharedDataMgrBase::getHTMLOutput(bool currentPageOnly, bool wholeDocument, bool useCanvas)
{
    QList<ExportPage> pages;
    int maxPage = 0;
    if (currentPageOnly) {
        // The page shown is page 1 of its document.
        if (const std::optional<SharedPageData> r = pageRecord(m_currentPage)) {
            pages << exportPage(*r, 1);
            maxPage = 1;
        }
    } else {
        for (const double n : pageNumbers()) {
            pages << exportPage(*pageRecord(n), int(n));
            maxPage = int(n);
        }
    }
    if (!useCanvas)
        return MarkupHtmlExport::svgDocument(pages, wholeDocument);
    const SharedPageData shown = pageRecord(m_currentPage).value_or(SharedPageData(m_currentPage));
    // With the page shown only, its one page is there even without a record.
    if (currentPageOnly)
        maxPage = 1;
    return MarkupHtmlExport::canvasDocument(pages, shown, maxPage, wholeDocument);
}

} // namespace markup
