// Uploads: the user picks files under the three filters; each picked file
// goes to the transfer script in a multipart request of its own, all side by
// side, each with its begin, progress, answer or failure.
#include "ExhibitFileTransfer.h"

#include "FileStorageTls.h"
#include "remoting/HttpExchange.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

// The type comes from the text after the last dot, lower-cased, so "Scan.PDF" gives
// application/pdf. The file's contents play no part, and an ending without a branch here goes out
// as application/octet-stream.
QByteArray typeOf(const QString &name)
{
    const QString ext = name.section(u'.', -1).toLower();
    if (ext == u"pdf")
        return "application/pdf";
    if (ext == u"png")
        return "image/png";
    if (ext == u"jpg" || ext == u"jpeg")
        return "image/jpeg";
    if (ext == u"gif")
        return "image/gif";
    return "application/octet-stream";
}

// A name inside a quoted header parameter: no quotes, backslashes or line ends.
QByteArray quotedName(const QString &name)
{
    // Replacing single bytes is sound in UTF-8, because the bytes of a multi-byte character are
    // all 0x80 or above and cannot equal these four. The name a"b.pdf becomes a_b.pdf.
    QByteArray out = name.toUtf8();
    for (char &c : out) {
        if (c == '"' || c == '\\' || c == '\r' || c == '\n')
            c = '_';
    }
    return out;
}

// Decides whether an option's value means yes. Strings are compared as written: "", "false" and
// "0" mean no, while "False" means yes.
bool truthy(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString)
        return !v.toString().isEmpty() && v.toString() != u"false" && v.toString() != u"0";
    return v.toBool();
}

// The new file's id from the service's answer: its first word's text after
// the last ":", decimal. Empty when there is none.
QString uploadedId(const QString &answer)
{
    // For "OK:123 done" the first word is "OK:123" and the id is "123". A first word without a
    // colon gives an empty id, which the caller treats as a failed upload.
    const QString word = answer.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    const qsizetype colon = word.lastIndexOf(u':');
    const QString id = colon < 0 ? QString() : word.mid(colon + 1);
    // Eighteen digits is the longest run that fits a qint64 whatever the digits are.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    return digits.match(id).hasMatch() ? id : QString();
}

} // namespace

// The patterns cover the same endings that typeOf knows. An ending added here needs a branch there
// too, or its files are sent as application/octet-stream.
QList<FileDialogs::Filter> ExhibitFileTransfer::supportedFileTypes()
{
    return {{QStringLiteral("All Supported File Types (*.jpg, *.jpeg, *.pdf, *.png, *.gif)"), QStringLiteral("*.jpg;*.jpeg;*.pdf;*.png;*.gif")},
            {QStringLiteral("PDF (*.pdf)"), QStringLiteral("*.pdf")},
            {QStringLiteral("Images (*.jpg, *.jpeg, *.png, *.gif)"), QStringLiteral("*.jpg;*.jpeg;*.png;*.gif")}};
}

// Opens the file dialog and collects picks, which then either wait for beginUpload (manual start)
// or go out at once. While a batch is running no second one can be opened.
void ExhibitFileTransfer::uploadFiles(bool startAtOnce)
{
    if (!guard())
        return;
    if (m_isUploading) {
        dispatch(FILE_UPLOAD_IN_PROGRESS);
        return;
    }
    m_manualStart = !startAtOnce;
    // An existing list is kept, so a further pick adds to files already waiting. Having a list
    // before the dialog answers also lets cancelUploads work while the dialog is open.
    if (!m_picks)
        m_picks = QList<PickedFile>();
    m_picking = true;
    QPointer<ExhibitFileTransfer> self(this);
    FileDialogs::instance().pickFilesToOpen(supportedFileTypes(), [self](const QStringList &paths) {
        // The dialog may answer after this object is gone or after releasePicks has cleared
        // m_picking; such a late answer is dropped.
        if (!self || !self->m_picking)
            return;
        self->m_picking = false;
        // An empty answer discards files from earlier picks as well, not just this round.
        if (paths.isEmpty()) {
            self->releasePicks();
            self->dispatch(FILE_UPLOAD_CANCEL);
            return;
        }
        if (!self->m_picks)
            self->m_picks = QList<PickedFile>();
        for (const QString &path : paths) {
            const QFileInfo info(path);
            // The size is recorded at pick time. It later serves to match options, to check the
            // size limit and to scale the progress.
            self->m_picks->append({info.absoluteFilePath(), info.fileName(), info.size()});
        }
        if (self->m_picks->size() > self->m_maxUploadBatchSize) {
            // The event carries the count as text: 12 picks under a limit of 10 give "12". The
            // picks stay in the list.
            self->m_errorMessage = QString::number(self->m_picks->size());
            self->dispatch(MAX_UPLOAD_BATCH_EXCEEDED);
        } else if (self->m_manualStart) {
            self->dispatch(FILE_UPLOAD_READY);
        } else {
            self->beginUpload();
        }
    });
}

// Starts one upload for each pick that is not declined. Options are matched by file name and size,
// and a matched entry is taken out of the caller's list, so two picks with equal name and size use
// up two entries.
void ExhibitFileTransfer::beginUpload(QList<QVariantMap> *options)
{
    if (!m_picks || m_picks->isEmpty()) {
        m_errorMessage = NO_FILES_SELECTED;
        dispatch(FILE_UPLOAD_ERROR);
        return;
    }
    m_manualStart = false;
    m_isUploading = true;
    // The loop runs over a copy because a listener called from startUpload may cancel, which
    // resets m_picks.
    const QList<PickedFile> picks = *m_picks;
    for (const PickedFile &file : picks) {
        QVariantMap chosen;
        if (options) {
            for (qsizetype i = 0; i < options->size(); ++i) {
                const QVariantMap &o = options->at(i);
                bool okSize = false;
                const qint64 size = o.value(QStringLiteral("size")).toLongLong(&okSize);
                if (o.value(QStringLiteral("name")).toString() == file.name && okSize && size == file.size) {
                    chosen = options->takeAt(i);
                    break;
                }
            }
        }
        // Only an "upload" entry that is present and means no declines the file; without that
        // entry the file is sent.
        if (chosen.contains(QStringLiteral("upload")) && !truthy(chosen.value(QStringLiteral("upload"))))
            continue; // declined: stays in the pick list
        startUpload(file, chosen);
        if (!m_isUploading)
            return; // a listener cancelled
    }
    // Nothing was started, for example because every file was declined or too large, so the batch
    // ends as a cancel.
    if (m_pending.isEmpty())
        cancelUploads();
}

// Builds the multipart body for one file and starts its exchange. A file over the size limit
// raises its event and gets no pending entry.
void ExhibitFileTransfer::startUpload(const PickedFile &file, const QVariantMap &options)
{
    if (m_maxUploadFileSize > 0 && file.size > m_maxUploadFileSize) {
        dispatch(MAX_UPLOAD_SIZE_EXCEEDED);
        return;
    }
    const bool now = hasKey() && !m_useStandardUploadQueue;
    QList<QPair<QByteArray, QByteArray>> fields{{"action", now ? "uploadNow" : "upload"}};
    if (now)
        fields.append({"dskey", m_dskey->toUtf8()});
    else if (m_sessionID && !m_sessionID->isEmpty())
        fields.append({"PHPSESSID", m_sessionID->toUtf8()});
    // Pairs the option's key with the form field's name: "saveAs" is sent as "name", the other two
    // keep theirs. Empty values are left out.
    for (const auto &[option, field] : {std::pair{"saveAs", "name"}, std::pair{"depos", "depos"}, std::pair{"tags", "tags"}}) {
        const QString v = options.value(QString::fromLatin1(option)).toString();
        if (!v.isEmpty())
            fields.append({field, v.toUtf8()});
    }
    // This test relies on the credential being appended directly after "action", so keep that
    // order when adding fields.
    const bool secret = fields.size() > 1 && (fields[1].first == "dskey" || fields[1].first == "PHPSESSID");

    auto pending = std::make_shared<Pending>();
    pending->file = file;
    m_pending.append(pending);

    QFile in(file.path);
    // The limit is applied again to the opened file, since it may have grown after it was picked.
    const qint64 cap = m_maxUploadFileSize > 0 ? qMin(m_maxUploadFileSize, kMaxUploadReadBytes) : kMaxUploadReadBytes;
    QByteArray bytes;
    QString readError;
    if (!in.open(QIODevice::ReadOnly))
        readError = in.errorString();
    else if (in.size() > cap)
        readError = QStringLiteral("the file is larger than %1 bytes").arg(cap);
    else
        bytes = in.readAll();

    const QByteArray boundary = "----tellarion" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray body;
    for (const auto &[name, value] : fields)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + quotedName(file.name)
        + "\"\r\nContent-Type: " + typeOf(file.name) + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    // The body holds its own copy by now, so the file's bytes need not stay in memory twice.
    bytes.clear();

    auto *exchange = new remoting::HttpExchange(this);
    pending->exchange = exchange;
    exchange->setLimits(64 * 1024, 1024 * 1024);
    exchange->setTlsConfiguration(FileStorageTls::configuration());
    // Starts the wait for progress: once after the start, then again at each progress report. A
    // timeout of zero or less means no limit.
    const auto arm = [this, pending] {
        if (m_stallTimeoutMs > 0) {
            pending->stall = clk::Clock::instance().singleShot(m_stallTimeoutMs, [this, pending] {
                if (pending->exchange)
                    pending->exchange->abort();
                // The entry goes first and the message is set afterwards, because removing the
                // last entry dispatches FILE_UPLOAD_COMPLETE to listeners before the error is
                // reported.
                removePending(pending->exchange);
                m_errorMessage = QStringLiteral("Error #2032: no progress for %1 ms").arg(m_stallTimeoutMs);
                dispatch(FILE_UPLOAD_ERROR);
            }, this);
        }
    };
    bool begun = false;
    connect(exchange, &remoting::HttpExchange::uploadProgress, this, [this, pending, arm, begun](qint64 sent, qint64 total) mutable {
        arm();
        if (!std::exchange(begun, true)) {
            m_activeFile = pending->file;
            dispatch(FILE_UPLOAD_BEGIN);
        }
        // The total also counts the form around the file. With a 1000-byte file and a total of
        // 1300, the overhead is 300: 200 sent reports 0, 800 reports 500 and 1300 reports 1000.
        const qint64 overhead = total - pending->file.size;
        dispatch(FILE_PROGRESS, qBound<qint64>(0, sent - overhead, pending->file.size), pending->file.size);
    });
    // Success needs a finished exchange, a 2xx status and an id in the answer; the first of these
    // that is missing supplies the error text.
    connect(exchange, &remoting::HttpExchange::finished, this, [this, exchange, pending] {
        const bool done = exchange->state() == remoting::HttpExchange::State::Done;
        const remoting::HttpResponse answer = done ? exchange->takeResponse() : remoting::HttpResponse();
        const QString text = QString::fromUtf8(answer.body);
        QString why;
        if (!done)
            why = QStringLiteral("Error #2032: ") + exchange->error();
        else if (answer.status < 200 || answer.status > 299)
            why = QStringLiteral("Error #2032: the service answered %1").arg(answer.status);
        else if (uploadedId(text).isEmpty())
            why = QStringLiteral("the service's answer names no file: ") + text.left(200);
        if (why.isEmpty()) {
            m_resultMessage = text;
            m_lastUploadedFileName = pending->file.name;
            // Success is announced before the entry is removed, so FILE_UPLOAD_COMPLETE follows
            // the last file's success.
            dispatch(FILE_UPLOAD_SUCCESS);
            removePending(exchange);
        } else {
            removePending(exchange);
            m_errorMessage = why;
            dispatch(FILE_UPLOAD_ERROR);
        }
    });
    if (!readError.isEmpty()) {
        // The failure is queued so that beginUpload can finish its loop first. Handled at once, a
        // lone unreadable first file would empty m_pending and close the batch before the others
        // had started.
        QMetaObject::invokeMethod(this, [this, exchange, readError] {
            removePending(exchange);
            m_errorMessage = QStringLiteral("Error #2038: ") + readError;
            dispatch(FILE_UPLOAD_ERROR);
        }, Qt::QueuedConnection);
        return;
    }
    const QUrl url = transferUrl(secret);
    exchange->start(url, remoting::HttpExchange::request("POST", url, {"Content-Type: multipart/form-data; boundary=" + boundary}, body));
    arm();
}

// Ends one upload and, when it was the last, the batch. An exchange no longer in the list changes
// nothing and raises no event.
void ExhibitFileTransfer::removePending(remoting::HttpExchange *exchange)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending[i]->exchange != exchange)
            continue;
        std::shared_ptr<Pending> p = m_pending.takeAt(i);
        p->stall.stop();
        if (p->exchange) {
            // Disconnecting before the abort keeps the exchange's signals from coming back here.
            // The deletion is deferred because this can run inside one of those signals.
            p->exchange->disconnect(this);
            p->exchange->abort();
            p->exchange->deleteLater();
        }
        if (m_pending.isEmpty()) {
            // State is released before the event, so a listener can open a new batch from it.
            releasePicks();
            dispatch(FILE_UPLOAD_COMPLETE);
        }
        return;
    }
}

// Drops the batch without raising events. Clearing m_isUploading tells a running beginUpload loop
// to stop, and clearing m_picking makes a late dialog answer void.
void ExhibitFileTransfer::releasePicks()
{
    m_isUploading = false;
    while (!m_pending.isEmpty()) {
        std::shared_ptr<Pending> p = m_pending.takeFirst();
        p->stall.stop();
        if (p->exchange) {
            p->exchange->disconnect(this);
            p->exchange->abort();
            p->exchange->deleteLater();
        }
    }
    m_picks.reset();
    m_picking = false;
    m_activeFile.reset();
}

// Cancelling running uploads raises FILE_UPLOAD_COMPLETE with the last removal and then
// FILE_UPLOAD_CANCEL. Picks that are merely waiting give the cancel event alone.
void ExhibitFileTransfer::cancelUploads()
{
    if (!m_isUploading && !m_picks)
        return;
    while (!m_pending.isEmpty())
        removePending(m_pending.first()->exchange);
    if (m_picks)
        releasePicks();
    dispatch(FILE_UPLOAD_CANCEL);
}
