#pragma once
// The system's file dialogs as the file-storage client asks for them, never
// blocking: pick files to open under type filters, choose a file to save to.
// An answer comes in a later turn; an empty answer means the user dismissed
// the dialog. Tests install their own answers.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class FileDialogs {
public:
    // A filter: a description and its patterns joined by ";".
    using Filter = QPair<QString, QString>;

    virtual ~FileDialogs() = default;
    virtual void pickFilesToOpen(const QList<Filter> &filters, std::function<void(const QStringList &)> done) = 0;
    virtual void chooseSaveFile(const QString &suggestedName, std::function<void(const QString &)> done) = 0;

    // The process-wide dialogs: the desktop's unless a test installed others.
    static FileDialogs &instance();
    static void install(FileDialogs *dialogs); // nullptr restores the desktop's
};
