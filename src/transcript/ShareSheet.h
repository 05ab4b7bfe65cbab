#pragma once
// Where an exported transcript goes: the device's share sheet. The shell's
// share manager implements it; tests record the hand-off.
#include <QRect>
#include <QString>

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Offers the local file at `path` to the user's choice of application.
    virtual void shareFile(const QString &path, const QString &title, const QString &mimeType,
                           const QRect &anchor) = 0;
};
