// The markup sync manager's apply step over arbitrary object contents: the
// bytes are AMF3 values taken as slots (names chosen among "currentPage",
// page slots and shape ids, values as they come: page records, shape records,
// anything else), then sync notices with arbitrary codes over those names, as
// first and later syncs. Nothing may crash, the canvas stays within its bounds
// and every page number shown is a whole number from 1; the exhibit document
// of whatever the object holds keeps its one script element (none in SVG
// mode): no text from the object ends it or starts another.
#include "../OffscreenApp.h"
#include "AppSharedDataMgr.h"
#include "SharedPageData.h"
#include "Whiteboard.h"
#include "amf/Amf3Reader.h"
#include "display/Container.h"
#include "display/Stage.h"
#include "rtmp/SharedObject.h"
#include "rtmp/SyncChange.h"

#include <cmath>
#include <cstdlib>

using namespace markup;

namespace {
QString slotName(uint8_t b)
{
    switch (b % 4) {
    case 0: return SharedDataMgrBase::CURRENT_PAGE;
    case 1: return SharedPageData::slotName(b / 4 % 6);
    case 2: return QStringLiteral("s-%1").arg(b / 4 % 8);
    default: return QStringLiteral("other%1").arg(b / 4 % 3);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    makeOffscreenApp("fuzz_markup_sync");
    if (size < 2)
        return 0;
    Stage stage(QSize(300, 200));
    auto area = std::make_shared<Container>(QSizeF(280, 180));
    stage.addChild(area);
    Whiteboard board(&stage, area);
    rtmp::SharedObject so(QStringLiteral("fuzz_v2"), true); // outlives the manager
    AppSharedDataMgr mgr(&board, nullptr, QStringLiteral("fuzz_v2"), QStringLiteral("http://127.0.0.1:9"));
    mgr.attachDataObject(&so);

    const size_t split = std::min<size_t>(size, 1 + data[0] % 32);
    const QByteArrayView codes(reinterpret_cast<const char *>(data + 1), qsizetype(split - 1));
    amf::Amf3Reader reader(QByteArrayView(reinterpret_cast<const char *>(data + split), qsizetype(size - split)));
    int i = 0;
    while (!reader.atEnd() && i < 64) {
        auto v = reader.read();
        if (!v)
            break;
        const uint8_t pick = codes.isEmpty() ? 0 : uint8_t(codes[i % codes.size()]);
        so.setProperty(slotName(uint8_t(pick + i)), *v);
        ++i;
    }
    static const rtmp::SyncChange::Code kCodes[] = {rtmp::SyncChange::Code::Change, rtmp::SyncChange::Code::Success,
                                                    rtmp::SyncChange::Code::Reject, rtmp::SyncChange::Code::Clear,
                                                    rtmp::SyncChange::Code::Delete};
    QList<rtmp::SyncChange> changes;
    for (const char c : codes) {
        changes.append({kCodes[uint8_t(c) % 5], slotName(uint8_t(c) >> 3), {}});
        if (changes.size() == 8) {
            mgr.syncWhiteboardSharedObjectData(changes);
            changes.clear();
        }
    }
    mgr.syncWhiteboardSharedObjectData(changes);
    const double page = mgr.currentPageNumber();
    if (page < 1 || page != std::trunc(page) || board.shapeCount() > SharedDataMgrBase::MAX_SHAPE_SLOTS)
        std::abort();
    stage.frame();
    for (const bool canvas : {true, false}) {
        const QString doc = mgr.getHTMLOutput(false, true, canvas);
        if (doc.count(QLatin1String("<script"), Qt::CaseInsensitive) != (canvas ? 1 : 0)
            || doc.count(QLatin1String("</script"), Qt::CaseInsensitive) != (canvas ? 1 : 0))
            std::abort();
    }
    return 0;
}
