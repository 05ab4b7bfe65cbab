#include "DemoExhibit.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace demopeers {

namespace {
// The file's bytes: with the file id they give the hash that the fixture names.
const QByteArray kFileBytes = QByteArrayLiteral("%PDF-1.4 demo lease, three pages");
} // namespace

QByteArray DemoExhibit::pagePng(int n)
{
    QImage page(kPageSize, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.fillRect(0, 0, kPageSize.width(), 80, kBand);
    // The page number as white blocks in the letterhead.
    for (int i = 0; i < n; ++i)
        p.fillRect(kPageSize.width() - 40 - i * 28, 28, 18, 24, Qt::white);
    // Rows of text, a paragraph break every sixth row, the last row of each short.
    const QColor ink(96, 96, 96);
    int row = 0;
    for (int y = 130; y < kPageSize.height() - 50; y += 24, ++row) {
        if (row % 6 == 5)
            continue;
        const int width = row % 6 == 4 ? 260 + 40 * ((row + n) % 4) : kPageSize.width() - 120;
        p.fillRect(60, y, width, 9, ink);
    }
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

base::Expected<amf::Value> DemoExhibit::add(testpeer::FileStorageService &service, const amf::Value &fixture)
{
    QList<QByteArray> pages;
    for (int n = 1; n <= kPages; ++n)
        pages << pagePng(n);
    service.setNextFileId(kFileId);
    const qint64 id = service.addSplitFile(QStringLiteral("lease-agreement.pdf"), kFileBytes, pages);
    const amf::Value record = service.record(id);
    const QString hash = record[u"XF_Filehash"].toString();
    for (const amf::Value &step : fixture[u"events"].items()) {
        const amf::Value exhibit = step[u"exhibit"];
        if (exhibit.isUndefined())
            continue;
        if (const QString named = exhibit[u"file"][u"XF_Filehash"].toString(); named != hash)
            return base::fail(QStringLiteral("the fixture's exhibit names file hash \"%1\", the file peer holds \"%2\"").arg(named, hash));
    }
    return record;
}

} // namespace demopeers
