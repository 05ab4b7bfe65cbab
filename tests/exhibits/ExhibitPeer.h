/*
 * Hooks itself into two process-wide settings, the client's TLS configuration and the file
 * dialogs, so a test calls start() first and keeps the struct alive while the code under test
 * runs; the destructor takes both out again. Dialog answers come through the event loop, so a test
 * sets its picks, triggers the dialog and then lets the loop run. The PDF and PNG builders work in
 * memory and need no started peer.
 */
#pragma once
// The file-storage peer over TLS on loopback for the exhibit tests, the
// client trusting its test authority, a throw-away storage root, and
// scripted file dialogs.
#include "FileStorageService.h"
#include "exhibits/FileDialogs.h"
#include "exhibits/FileStorageTls.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

class ScriptedDialogs : public FileDialogs {
public:
    QStringList picks;
    QString saveAs;
    QList<QList<Filter>> filtersAsked;
    void pickFilesToOpen(const QList<Filter> &filters, std::function<void(const QStringList &)> done) override
    {
        filtersAsked << filters;
        // The picks are copied here, so changing the list afterwards does not alter this answer.
        // The queued call runs done after the caller has returned, as with a real dialog.
        QMetaObject::invokeMethod(qApp, [done, p = picks] { done(p); }, Qt::QueuedConnection);
    }
    void chooseSaveFile(const QString &, std::function<void(const QString &)> done) override
    {
        QMetaObject::invokeMethod(qApp, [done, s = saveAs] { done(s); }, Qt::QueuedConnection);
    }
};

struct ExhibitPeer {
    testcert::TestCertificate cert;
    testpeer::FileStorageService service;
    ScriptedDialogs dialogs;
    QTemporaryDir dir;

    bool start()
    {
        auto made = testcert::TestCertificate::make();
        if (!made)
            return false;
        cert = *made;
        // A failure up to here returns before either process-wide hook has been set.
        if (!service.listen(cert))
            return false;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the whole authority list, so the system's own roots are not accepted in these
        // tests.
        tls.setCaCertificates({cert.authority});
        FileStorageTls::set(tls);
        FileDialogs::install(&dialogs);
        return dir.isValid();
    }
    ~ExhibitPeer()
    {
        // The installed pointer refers to a member, so it is withdrawn here, before the members
        // themselves are destroyed.
        FileDialogs::install(nullptr);
        FileStorageTls::reset();
    }
    // Gives the path without creating the folder.
    QString root() const { return dir.filePath(QStringLiteral("root")); }

    // A PDF of `pages` pages, each with its number drawn large.
    static QByteArray pdf(int pages)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dpi a unit is one point, so the 500 by 500 box fits on the default A4 page.
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int i = 1; i <= pages; ++i) {
            // The painter starts on a first page by itself; pdf(3) therefore calls newPage()
            // twice, and calling it for page 1 too would leave a blank sheet in front.
            if (i > 1)
                writer.newPage();
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 96));
            painter.drawText(QRect(0, 0, 500, 500), Qt::AlignCenter, QString::number(i));
        }
        // Ending the painter writes the closing part of the PDF; the bytes are incomplete before
        // that.
        painter.end();
        return bytes;
    }
    static QByteArray png(int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};
