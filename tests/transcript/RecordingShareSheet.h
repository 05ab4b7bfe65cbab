/*
 * Nothing is really shared: shareFile only appends its four arguments to a public list, oldest
 * first, for a test to inspect.
 */
#pragma once
// A share sheet that writes down each hand-off.
#include "transcript/ShareSheet.h"

#include <QList>

class RecordingShareSheet : public ShareSheet {
public:
    struct Shared {
        QString path, title, mimeType;
        QRect anchor;
    };
    QList<Shared> shared;

    void shareFile(const QString &path, const QString &title, const QString &mimeType, const QRect &anchor) override
    {
        shared << Shared{path, title, mimeType, anchor};
    }
};
