/*
 * Hands out one process-wide set of file dialogs: the installed one, or else the desktop's built
 * on QFileDialog. Each desktop request creates its own dialog, opens it without waiting and passes
 * the outcome to the callback, with an empty answer on dismissal. The dialog deletes itself on
 * closing.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>

namespace {

class DesktopDialogs : public FileDialogs {
public:
    void pickFilesToOpen(const QList<Filter> &filters, std::function<void(const QStringList &)> done) override
    {
        QStringList nameFilters;
        // Cuts the description at its first "(" and rebuilds the patterns in Qt's form: "Images
        // (*.jpg)" with "*.jpg;*.png" becomes "Images (*.jpg *.png)".
        for (const Filter &f : filters)
            nameFilters << f.first.section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + QString(f.second).replace(u';', u' ') + u')';
        auto *dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setNameFilters(nameFilters);
        // Shared by both handlers and alive as long as they are, so a rejection after a selection
        // does not call done a second time.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [done, answered](const QStringList &files) {
            *answered = true;
            done(files);
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, answered] {
            if (!std::exchange(*answered, true))
                done({});
        });
        dialog->open();
    }

    void chooseSaveFile(const QString &suggestedName, std::function<void(const QString &)> done) override
    {
        auto *dialog = new QFileDialog(QApplication::activeWindow());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // Only the last path part is suggested, which keeps the dialog in the download folder even
        // if the name carries directories.
        dialog->selectFile(QFileInfo(suggestedName).fileName());
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [done, answered](const QString &file) {
            *answered = true;
            done(file);
        });
        QObject::connect(dialog, &QFileDialog::rejected, dialog, [done, answered] {
            if (!std::exchange(*answered, true))
                done({});
        });
        dialog->open();
    }
};

// Returns the pointer by reference so that install() can assign it; null stands for the desktop's
// dialogs.
FileDialogs *&installed()
{
    static FileDialogs *dialogs = nullptr;
    return dialogs;
}

} // namespace

FileDialogs &FileDialogs::instance()
{
    static DesktopDialogs desktop;
    return installed() ? *installed() : desktop;
}

void FileDialogs::install(FileDialogs *dialogs)
{
    // The pointer is not owned: the object must outlive its use here, until another or nullptr is
    // installed.
    installed() = dialogs;
}
