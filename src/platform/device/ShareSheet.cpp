#include "ShareSheet.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dev {

namespace {
ShareSheet *g_installed = nullptr;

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

base::Status ShareSheet::share(const QString &path, const QString &title, const QString &mimeType, QWidget *parent)
{
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || !info.isReadable())
        return base::Error{QStringLiteral("share sheet: \"%1\" is not a readable file").arg(path)};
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
    name->setTextFormat(Qt::PlainText);
    auto *type = new QLabel(mimeType, dialog);
    type->setObjectName(QStringLiteral("type"));
    type->setTextFormat(Qt::PlainText);
    column->addWidget(name);
    column->addWidget(type);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *open = buttons->addButton(tr("Open in another application"), QDialogButtonBox::AcceptRole);
    open->setObjectName(QStringLiteral("openIn"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    column->addWidget(buttons);
    connect(open, &QPushButton::clicked, dialog, [this, dialog, file, mimeType] {
        const bool handedOver = m_opener(QUrl::fromLocalFile(file), mimeType);
        dialog->close();
        emit opened(file, handedOver);
    });
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::close);
    m_sheet = dialog;
    dialog->show();
    return {};
}

} // namespace dev
