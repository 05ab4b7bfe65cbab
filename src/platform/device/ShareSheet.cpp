/*
 * Shows a small dialog for one local file and passes the file to a replaceable opener when the
 * user asks. share() checks the path, replaces an earlier sheet, builds the new one and returns
 * without waiting for the user. The click handler later calls m_opener and reports its answer
 * through opened(), then either closes the sheet or turns it into a note saying where the file is.
 */
#include "ShareSheet.h"

#include <QDesktopServices>
#include <QDir>
#include <QMimeDatabase>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dev {

namespace {
// A plain pointer without ownership: whoever installs a sheet must keep it alive, or install
// another or nullptr before destroying it.
ShareSheet *g_installed = nullptr;

// The MIME type is ignored here; the desktop chooses the application from the file URL.
bool openWithDesktop(const QUrl &file, const QString &)
{
    return QDesktopServices::openUrl(file);
}
} // namespace

ShareSheet::ShareSheet(QObject *parent) : QObject(parent), m_opener(openWithDesktop) {}

ShareSheet &ShareSheet::instance()
{
    if (g_installed)
        return *g_installed;
    static ShareSheet sheet;
    return sheet;
}

void ShareSheet::install(ShareSheet *sheet)
{
    g_installed = sheet;
}

QString ShareSheet::kindOf(const QString &file, const QString &mimeType)
{
    const QMimeDatabase db;
    QMimeType type = mimeType.contains(u'*') ? QMimeType() : db.mimeTypeForName(mimeType);
    if (!type.isValid())
        type = db.mimeTypeForFile(file);
    // The default type is the generic one for unrecognised data; its description would tell the
    // user nothing, so "A file" stands in.
    return type.isValid() && !type.isDefault() && !type.comment().isEmpty() ? type.comment() : tr("A file");
}

QString ShareSheet::notOpenedText(const QString &file)
{
    return tr("No application to open this file is installed. The file is saved at %1").arg(QDir::toNativeSeparators(file));
}

base::Status ShareSheet::share(const QString &path, const QString &title, const QString &mimeType, QWidget *parent)
{
    const QFileInfo info(path);
    // A relative path is refused even if the file exists. This comes before the old sheet is
    // closed, so a refused call leaves that sheet open.
    if (!info.isAbsolute() || !info.isFile() || !info.isReadable())
        return base::Error{QStringLiteral("share sheet: \"%1\" is not a readable file").arg(path)};
    // One sheet at a time; closing also deletes the old one, through WA_DeleteOnClose.
    if (m_sheet)
        m_sheet->close();
    const QString file = info.absoluteFilePath();

    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("shareSheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Share"));
    auto *column = new QVBoxLayout(dialog);
    auto *name = new QLabel(title.isEmpty() ? info.fileName() : title, dialog);
    name->setObjectName(QStringLiteral("title"));
    // Plain text keeps a title that contains markup from being rendered as rich text.
    name->setTextFormat(Qt::PlainText);
    auto *type = new QLabel(kindOf(file, mimeType), dialog);
    type->setObjectName(QStringLiteral("type"));
    type->setTextFormat(Qt::PlainText);
    // Said when no application took the file: that, and where the file is.
    auto *notOpened = new QLabel(dialog);
    notOpened->setObjectName(QStringLiteral("notOpened"));
    notOpened->setTextFormat(Qt::PlainText);
    notOpened->setWordWrap(true);
    notOpened->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notOpened->hide();
    column->addWidget(name);
    column->addWidget(type);
    column->addWidget(notOpened);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *open = buttons->addButton(tr("Open in another application"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openIn"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    column->addWidget(buttons);
    // Runs after share() has returned, so the path and type are captured by value. With the dialog
    // as context, the connection ends with it.
    connect(open, &QPushButton::clicked, dialog, [this, dialog, file, mimeType, notOpened, cancel] {
        const bool handedOver = m_opener(QUrl::fromLocalFile(file), mimeType);
        // Emitted for both outcomes, while the dialog is still open.
        emit opened(file, handedOver);
        if (handedOver) {
            dialog->close();
            return;
        }
        // The open button stays usable, so the user can try again, and each try emits opened()
        // anew.
        notOpened->setText(notOpenedText(file));
        notOpened->show();
        cancel->setText(tr("Close"));
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    m_sheet = dialog;
    dialog->show();
    // Success means that the sheet is shown, not that the file was opened.
    return {};
}

} // namespace dev
