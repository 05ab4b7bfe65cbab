// The scripted deposition's exhibit steps: a participant starts an exhibit
// (its page records written into the exhibit's markup object, then the
// meeting state as that participant's "sendUpdateMeetingState" would be),
// draws a mark on a page, and ends the exhibit. The markup object is
// persistent and stays after the exhibit ends.
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerSharedObject.h"

#include <QUrl>

namespace mediaserver {

namespace {
const QString kPageClass = QStringLiteral("whiteboard.data.SharedPageData");

// Builds a page in one fixed shape for both callers: scriptExhibit with no shapes, scriptMarkup
// with the page's own values and a longer shape list.
amf::Value pageRecord(double n, const QString &url, double w, double h, const QList<amf::Value> &shapes)
{
    amf::Value v = amf::Value::record({{"pageNumber", n},
                                       {"backgroundURL", url},
                                       {"backgroundWidth", w},
                                       {"backgroundHeight", h},
                                       {"backgroundRotation", 0.0},
                                       {"shapeIDs", amf::Value::list(shapes)}},
                                      kPageClass);
    // The 6 equals the number of fields listed above, so the two have to change together.
    v.setTraits(false, 6);
    return v;
}
} // namespace

void ScriptedMeeting::scriptExhibit(const amf::Value &s)
{
    const amf::Value file = s[u"file"];
    const QString object = s[u"object"].toString();
    const int pages = int(file[u"XF_Pages"].toDouble());
    // Checked before the shared object is asked for, so a refused step leaves none behind. 1 and
    // 1000 pages are both accepted.
    if (object.isEmpty() || pages < 1 || pages > 1000)
        return note(QStringLiteral("exhibit step without an object or pages"));
    ServerSharedObject *so = m_app.useSharedObject(object, true);
    // The hash goes into a query string, where a raw "&" or "+" would change its meaning.
    const QString hash = QString::fromLatin1(QUrl::toPercentEncoding(file[u"XF_Filehash"].toString()));
    const QString base = m_exhibitImageHost + QStringLiteral("/nstorage/exhibitImage.php?xf=") + hash;
    for (int n = 1; n <= pages; ++n) {
        const QString slot = QStringLiteral("page_%1").arg(n);
        // Decided page by page: if the object holds page_1 and page_2 and the file has three
        // pages, only page_3 is written.
        if (!so->slot(slot).isUndefined())
            continue; // shown before: its markup stays
        // Only files of several pages get a page number in the address: page 2 of 3 ends in
        // "&page=2", a single page has no such part.
        so->setSlot(slot, pageRecord(n, pages > 1 ? base + QStringLiteral("&page=%1").arg(n) : base,
                                     file[u"XF_SplitWidth"].toDouble(), file[u"XF_SplitHeight"].toDouble(), {}));
    }
    // Sent after the pages are written, so a client that acts on "Start Exhibit" can find them in
    // the object.
    updateMeetingState({{QStringLiteral("Exhibit"), amf::Value(QStringLiteral("Start Exhibit"))},
                        {QStringLiteral("Exhibit_Title"), s[u"title"]},
                        {QStringLiteral("Exhibit_File"), file},
                        {QStringLiteral("Exhibit_Editors"), s[u"editors"]}},
                       s[u"from"].toString());
}

void ScriptedMeeting::scriptMarkup(const amf::Value &s)
{
    ServerSharedObject *so = m_app.sharedObject(s[u"object"].toString());
    const QString id = s[u"id"].toString();
    const QString slot = QStringLiteral("page_%1").arg(int(s[u"page"].toDouble()));
    // The page must already be there as a record, so a mark that comes before its exhibit is noted
    // and dropped.
    if (!so || id.isEmpty() || !so->slot(slot).isRecord() || !s[u"shape"].isList())
        return note(QStringLiteral("markup step without its exhibit"));
    // The shape goes into a slot under its own id before the page lists that id, so a reader of
    // shapeIDs does not meet an id without a shape.
    so->setSlot(id, s[u"shape"]);
    amf::Value page = so->slot(slot);
    QList<amf::Value> shapes = page[u"shapeIDs"].items();
    shapes.append(id);
    // The page slot is written again as a whole, with the old background and the list that now
    // ends in the new id: shapes "a" and "b" plus "c" give three entries.
    so->setSlot(slot, pageRecord(page[u"pageNumber"].toDouble(), page[u"backgroundURL"].toString(), page[u"backgroundWidth"].toDouble(),
                                 page[u"backgroundHeight"].toDouble(), shapes));
    note(QStringLiteral("markup %1 on %2").arg(id, slot));
}

} // namespace mediaserver
