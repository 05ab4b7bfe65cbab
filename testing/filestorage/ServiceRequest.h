#pragma once
// One HTTP/1.1 request as the file-storage service reads it off a
// connection: the request line, the fields, the body (by Content-Length), and
// the form fields of an url-encoded or multipart body with its one file part.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace testpeer {

struct ServiceRequest {
    QByteArray method;
    QUrl url; // path and query
    QList<QPair<QByteArray, QByteArray>> fields;
    QByteArray body;
    // Query items first, then the body's form fields, in order.
    QList<QPair<QString, QString>> form;
    QString fileName;   // the multipart part named "file"
    QByteArray fileBytes;
    bool hasFile = false;

    QByteArray field(QByteArrayView name) const;
    QString value(const QString &name) const;
    bool has(const QString &name) const;
    QStringList formNames() const;

    enum class Parse { NeedMore, Done, Bad };
    // Parses a request from the front of `buffer`; on Done, `*used` bytes
    // were taken. The header block and body are capped.
    static Parse parse(const QByteArray &buffer, qint64 maxBody, ServiceRequest *out, qsizetype *used, QString *why);
};

} // namespace testpeer
