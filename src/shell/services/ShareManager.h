#pragma once
// Hands a file from the app's storage to the share sheet, from which the user
// opens it in another application. Nothing comes back to the caller; a file
// that cannot be shared is only logged.
#include <QObject>
#include <QRect>

namespace dev {
class ShareSheet;
}

namespace shell {

class ShareManager : public QObject {
    Q_OBJECT
public:
    // `forwardTo` is accepted for symmetry with the calendar: the share sheet
    // announces nothing. `sheet` null: the process-wide one.
    explicit ShareManager(QObject *forwardTo = nullptr, dev::ShareSheet *sheet = nullptr, QObject *parent = nullptr);

    bool isSupported() const;
    // `title` is the file's display name, `type` its MIME type ("text/*",
    // "application/pdf", "image/png", "image/jpeg"). `anchor` (the tapped
    // control) is accepted and not used to place the sheet.
    void shareFile(const QString &path, const QString &title, const QString &type, const QRect &anchor = {});

private:
    dev::ShareSheet &m_sheet;
};

} // namespace shell
