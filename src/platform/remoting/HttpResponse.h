#pragma once
// One HTTP/1.x answer as HttpResponseReader reads it: the status line, the
// header fields in the order sent (names as sent, looked up without regard
// to case) and the body with any chunked framing taken off.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

namespace remoting {

struct HttpResponse {
    int minorVersion = 1; // HTTP/1.<minorVersion>
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> fields;
    QByteArray body;

    // Every value of the field `name`, in order.
    QList<QByteArray> values(QByteArrayView name) const
    {
        QList<QByteArray> out;
        for (const auto &[n, v] : fields) {
            if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0)
                out.append(v);
        }
        return out;
    }
    // The first value of the field `name`, or empty.
    QByteArray value(QByteArrayView name) const
    {
        const QList<QByteArray> all = values(name);
        return all.isEmpty() ? QByteArray() : all.first();
    }

    QString toString() const
    {
        QString out = QStringLiteral("HTTP/1.%1 %2 %3").arg(minorVersion).arg(status).arg(QString::fromLatin1(reason));
        for (const auto &[n, v] : fields)
            out += QStringLiteral("\n%1: %2").arg(QString::fromLatin1(n), QString::fromLatin1(v));
        return out + QStringLiteral("\n[%1 body bytes]").arg(body.size());
    }
};

} // namespace remoting
