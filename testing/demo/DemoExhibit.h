#pragma once
// The demo deposition's exhibit: a three-page lease, its page pictures drawn
// here (white paper, a teal letterhead band, grey rows for the text), held by
// the file-storage peer as if uploaded and split. The scripted deposition's
// `exhibit` step names the file by its hash, which follows from the bytes and
// the file id, so both are fixed.
#include "FileStorageService.h"
#include "amf/AmfValue.h"
#include "base/Expected.h"

#include <QColor>
#include <QSize>

namespace demopeers {

class DemoExhibit {
public:
    static inline const QColor kBand = QColor(0, 118, 128);
    static constexpr QSize kPageSize{540, 700};
    static constexpr int kPages = 3;
    static constexpr qint64 kFileId = 1;

    // The PNG of page `n` (1-based).
    static QByteArray pagePng(int n);
    // Adds the file to `service` and answers its exhibit record; fails when
    // `fixture`'s exhibit steps name another file hash than the one stored.
    static base::Expected<amf::Value> add(testpeer::FileStorageService &service, const amf::Value &fixture);
};

} // namespace demopeers
