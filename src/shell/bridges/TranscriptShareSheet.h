#pragma once
// The transcript export's share sheet, over the shell's ShareManager: the
// exported file goes to the device's share sheet with its title and type.
// Without a sheet of its own it uses the process-wide one as it is at the
// time of each share.
#include "transcript/ShareSheet.h"

namespace dev {
class ShareSheet;
}

class TranscriptShareSheet : public ShareSheet {
public:
    explicit TranscriptShareSheet(dev::ShareSheet *sheet = nullptr) : m_sheet(sheet) {}

    void shareFile(const QString &path, const QString &title, const QString &mimeType, const QRect &anchor) override;

private:
    dev::ShareSheet *m_sheet;
};
