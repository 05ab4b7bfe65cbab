// The exhibit browser's photo upload: a picture from the desktop's file
// dialog, written into a temporary directory, uploaded to the deposition's
// file storage and, when shared, added to the deposition.
//
// Safe forms: the upload counts only with the service's parsed file id and,
// when shared, a positive "addFilesToDepo" answer; anything else shows an
// error popup. A second photo while one uploads is refused.
#include "ExhibitBrowser.h"

#include "ExhibitPopups.h"
#include "FileDialogs.h"
#include "FileStorageAddresses.h"
#include "FileStorageTls.h"
#include "PhotoUpload.h"
#include "remoting/HttpExchange.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "shell/webservice/AMFRemote.h"
#include "ui/ViewNavigator.h"

#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {
// Takes a picture from the file dialog to the deposition's file storage and, when sharing was
// asked for, on into the deposition. uploadPhoto picks and checks the file, photoChosen stages a
// copy and posts it as a multipart form, and photoUploaded acts on the service's answer. Two
// members mark an upload as under way: m_photoUpload while the HTTP exchange runs, and m_photoDir
// from the staged copy until photoDone drops it. The steps are asynchronous, so the callbacks that
// may outlive the browser hold it through a QPointer.
meetingApp_Tellarion_Android *app() { return meetingApp_Tellarion_Android::instance(); }
// The limit is 67,108,864 bytes; a picture of exactly that size still passes, as the check refuses
// only larger ones.
constexpr qint64 kMaxPhotoBytes = 64 * 1024 * 1024;

void popup(bool error, const QString &text) { ExhibitPopups::show(error, text); }

// Counts 1, 2, 3 for the whole process, so photos taken from different browser panels also get
// different numbers. The counter has no lock and is meant for one thread.
int nextPhotoNumber()
{
    static int n = 0;
    return ++n;
}
} // namespace

void ExhibitBrowser::uploadPhoto(bool share)
{
    // Both members are needed: m_photoUpload is cleared as soon as the exchange finishes, while
    // m_photoDir still stands during the "addFilesToDepo" call that may follow.
    if (m_photoUpload || m_photoDir)
        return popup(true, QStringLiteral("A photo is still uploading."));
    // Kept in a member because it is read only after the upload has been answered, in
    // photoUploaded.
    b_uploadAndShare = share;
    QPointer<ExhibitBrowser> self(this);
    FileDialogs::instance().pickFilesToOpen({{QStringLiteral("Images"), QStringLiteral("*.jpg;*.jpeg;*.png")}},
                                            [self](const QStringList &picked) {
        if (!self)
            return;
        if (picked.isEmpty())
            return popup(true, QStringLiteral("Image upload cancelled."));
        QFile in(picked.first());
        if (!in.open(QIODevice::ReadOnly))
            return popup(true, in.errorString());
        // Checked before readAll, so an oversized picture is never loaded into memory.
        if (in.size() > kMaxPhotoBytes)
            return popup(true, QStringLiteral("The picture is too large to upload."));
        self->photoChosen(in.readAll());
    });
}

void ExhibitBrowser::takePhoto()
{
    popup(true, QStringLiteral("Camera capture is not supported on this device."));
}

void ExhibitBrowser::photoChosen(const QByteArray &bytes)
{
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid())
        return popup(true, dir->errorString());
    const QString name = PhotoUpload::fileName(QDateTime::currentDateTime(), nextPhotoNumber());
    QFile out(dir->filePath(name));
    // The three steps run in order and stop at the first failure. The flush pushes buffered bytes
    // out, so a write error such as a full disk shows here rather than at close.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        return popup(true, out.errorString());
    out.close();
    if (!m_endpoint)
        return; // the upload cannot start: the directory goes with `dir`
    // Ownership moves to the member only once the file is written and an endpoint exists; the
    // earlier returns delete the directory and leave the browser free for another photo.
    m_photoDir = std::move(dir);

    const QByteArray boundary = "----tellarion" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    // Each part of a multipart body opens with "--" plus the boundary, and the last line carries a
    // further "--" at its end. The blank line after the headers must stay, as it marks where the
    // picture's bytes begin.
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name.toUtf8()
        + "\"\r\nContent-Type: image/jpeg\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    const FileStorageAddresses addresses(
        FileStorageAddresses::meetingHost(app() ? app()->s_DataServer_Prefix() : QStringLiteral("https://"), m_endpoint->domainName),
        m_endpoint->dsKey);
    const QUrl url(routed(addresses.upload()));
    if (!url.isValid() || url.host().isEmpty()) {
        m_photoDir.reset();
        return;
    }
    auto *x = new remoting::HttpExchange(this);
    m_photoUpload = x;
    x->setLimits(64 * 1024, 1024 * 1024);
    x->setTlsConfiguration(FileStorageTls::configuration());
    connect(x, &remoting::HttpExchange::finished, this, [this, x] {
        // Cleared before anything else, and the exchange is deleted later because it is still
        // emitting this signal.
        m_photoUpload = nullptr;
        x->deleteLater();
        if (x->state() != remoting::HttpExchange::State::Done)
            return popup(true, x->error()); // the directory stays, as the photo is still there
        const remoting::HttpResponse answer = x->takeResponse();
        // The comma runs photoDone after the popup, so an HTTP refusal such as 500 also removes
        // the staged copy.
        if (answer.status < 200 || answer.status > 299)
            return popup(true, QStringLiteral("The upload failed: the service answered %1.").arg(answer.status)), photoDone();
        photoUploaded(QString::fromUtf8(answer.body));
    });
    // Started only after the handler is connected, so that a quick finish cannot be missed.
    x->start(url, remoting::HttpExchange::request("POST", url, {"Content-Type: multipart/form-data; boundary=" + boundary}, body));
}

void ExhibitBrowser::photoUploaded(const QString &answer)
{
    const QString id = PhotoUpload::fileId(answer);
    if (id.isEmpty()) {
        popup(true, QStringLiteral("The upload failed: ") + answer.trimmed().left(200));
        return photoDone();
    }
    // An unshared photo ends here: the staged copy goes and "My Files" is asked for again, so that
    // the new file can appear.
    if (!b_uploadAndShare) {
        popup(false, QStringLiteral("Upload completed successfully."));
        photoDone();
        return requestMine();
    }
    QPointer<ExhibitBrowser> self(this);
    const auto sent = AMFRemote::call(QString(), QStringLiteral("meeting.ExhibitFileManager"), QStringLiteral("addFilesToDepo"),
                                      [self](const AMFResultEvent &e) {
        if (!self)
            return;
        const amf::Value &r = e.result;
        // The answer is handed over in several typed readings, so PhotoUpload::added can judge by
        // the type that really came back.
        if (PhotoUpload::added(r.toString(), r.isBool(), r.toBool(), r.isNumber(), r.toDouble())) {
            popup(false, QStringLiteral("Upload completed successfully."));
            self->requestMine();
        } else {
            popup(true, QStringLiteral("The photo was uploaded but could not be added to the deposition."));
        }
        self->photoDone();
    }, {amf::Value(m_endpoint ? m_endpoint->dsKey : QString()), amf::Value(id.toDouble())});
    // When the call was not sent, this branch reports it and ends the upload itself.
    if (!sent) {
        popup(true, QStringLiteral("The photo was uploaded but could not be added to the deposition."));
        photoDone();
    }
}

// Destroying the QTemporaryDir removes the directory with the staged photo, and the empty pointer
// lets uploadPhoto accept the next one.
void ExhibitBrowser::photoDone() { m_photoDir.reset(); }
