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
    // With the page shown only, it is page 1 of its document (and the
    // document has its one page even when the page has no record).
    const std::optional<SharedPageData> shownRecord = pageRecord(m_currentPage);
    const QList<double> numbers = currentPageOnly ? QList<double>() : pageNumbers();
    const int maxPage = currentPageOnly ? 1 : (numbers.isEmpty() ? 0 : int(numbers.last()));
    MarkupHtmlExport doc(useCanvas, wholeDocument, shownRecord.value_or(SharedPageData(m_currentPage)), maxPage);
    if (currentPageOnly) {
        if (shownRecord)
            doc.addPage(exportPage(*shownRecord, 1));
    } else {
        // Page by page: a page's property objects go once its text is written.
        for (const double n : numbers)
            doc.addPage(exportPage(*pageRecord(n), int(n)));
    }
    return doc.finish();
}

} // namespace markup
