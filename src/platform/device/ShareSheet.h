#pragma once
// The desktop's share sheet: shows a local file's title and type, and offers
// to open it in another application (the desktop's default handler for the
// file). When no application takes it, the sheet stays and says so, and
// where the file is. The sheet is a small non-modal window; the opener is a
// seam so tests record what would be opened. Only existing regular files are
// offered.
#include "base/Expected.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

#include <QWidget>

namespace dev {

class ShareSheet : public QObject {
    Q_OBJECT
public:
    // Opens a local file in its default application; true when handed over.
    using Opener = std::function<bool(const QUrl &file, const QString &mimeType)>;

    explicit ShareSheet(QObject *parent = nullptr);
    static ShareSheet &instance();
    static void install(ShareSheet *sheet); // nullptr restores the default

    bool isSupported() const { return true; }
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // Shows the sheet for the file. Fails (and shows nothing) when the path
    // is not an existing regular file.
    base::Status share(const QString &path, const QString &title, const QString &mimeType, QWidget *parent = nullptr);
    QWidget *sheet() const { return m_sheet; }
    // The file's kind as a person reads it ("Plain text document"): from the
    // given type, or from the file when the type is a pattern ("text/*").
    static QString kindOf(const QString &file, const QString &mimeType);
    // What the sheet says when no application took the file.
    static QString notOpenedText(const QString &file);

signals:
    // The user chose to open the file; `handedOver` is what the opener said.
    void opened(const QString &path, bool handedOver);

private:
    Opener m_opener;
    QPointer<QWidget> m_sheet;
};

} // namespace dev
