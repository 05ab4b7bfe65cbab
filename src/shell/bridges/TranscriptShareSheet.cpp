/*
 * Passes each share to a ShareManager built for that one call around the stored sheet pointer.
 */
#include "TranscriptShareSheet.h"

#include "shell/services/ShareManager.h"

void TranscriptShareSheet::shareFile(const QString &path, const QString &title, const QString &mimeType,
                                     const QRect &anchor)
{
    shell::ShareManager(nullptr, m_sheet).shareFile(path, title, mimeType, anchor);
}
