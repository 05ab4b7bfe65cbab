/*
 * Parses one HTTP request from the front of a growing buffer into method, URL, fields, body and
 * form items. parse() waits for the whole header block and then the whole body, so a caller
 * repeats it with more bytes after NeedMore. Form items come from the query and then from the
 * body, where parseMultipart() also picks out the file. The lookups afterwards return the first
 * match, which makes that order matter.
 */
#include "ServiceRequest.h"

namespace testpeer {

namespace {
constexpr qsizetype kMaxHeader = 64 * 1024;

// Matches the name together with its "=", so looking for name does not hit filename. For
// form-data; name="file" it answers file, without the quotes; a missing parameter gives an empty
// result.
QByteArray paramOf(QByteArrayView header, QByteArrayView name)
{
    for (QByteArray part : header.toByteArray().split(';')) {
        part = part.trimmed();
        if (part.startsWith(name.toByteArray() + '=')) {
            QByteArray v = part.mid(name.size() + 1);
            if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// Each pass starts with pos at a delimiter and handles the part behind it. It succeeds when the
// closing delimiter is reached; a part without a blank line or a following delimiter fails the
// whole body.
bool parseMultipart(ServiceRequest *r, const QByteArray &boundary)
{
    const QByteArray delim = "--" + boundary;
    qsizetype pos = r->body.indexOf(delim);
    if (pos < 0)
        return false;
    while (true) {
        pos += delim.size();
        // Two dashes right after the delimiter mark the end of the body, while a line break starts
        // another part.
        if (r->body.mid(pos, 2) == "--")
            return true;
        if (r->body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headEnd = r->body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0)
            return false;
        QByteArray disposition;
        for (const QByteArray &line : r->body.mid(pos, headEnd - pos).split('\n')) {
            const QByteArray l = line.trimmed();
            // 20 is the length of "content-disposition:", so what remains is the value.
            if (l.toLower().startsWith("content-disposition:"))
                disposition = l.mid(20).trimmed();
        }
        const qsizetype dataAt = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so searching for both keeps
        // it out of the part's data.
        const qsizetype next = r->body.indexOf("\r\n" + delim, dataAt);
        if (next < 0)
            return false;
        const QByteArray data = r->body.mid(dataAt, next - dataAt);
        const QString name = QString::fromUtf8(paramOf(disposition, "name"));
        if (name == u"file") {
            r->hasFile = true;
            r->fileName = QString::fromUtf8(paramOf(disposition, "filename"));
            r->fileBytes = data;
        } else {
            r->form.append({name, QString::fromUtf8(data)});
        }
        // Skips that line break to put pos on the delimiter, as the loop expects.
        pos = next + 2;
    }
}
} // namespace

QByteArray ServiceRequest::field(QByteArrayView name) const
{
    for (const auto &[n, v] : fields) {
        if (QByteArrayView(n).compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}

// Returns an empty string for a missing name as well as for an empty value; has() tells the two
// apart.
QString ServiceRequest::value(const QString &name) const
{
    for (const auto &[n, v] : form) {
        if (n == name)
            return v;
    }
    return {};
}

bool ServiceRequest::has(const QString &name) const
{
    for (const auto &item : form) {
        if (item.first == name)
            return true;
    }
    return false;
}

QStringList ServiceRequest::formNames() const
{
    QStringList out;
    for (const auto &item : form)
        out << item.first;
    return out;
}

// *out is assigned on Done alone, and NeedMore writes nothing through the pointers.
ServiceRequest::Parse ServiceRequest::parse(const QByteArray &buffer, qint64 maxBody, ServiceRequest *out, qsizetype *used,
                                            QString *why)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Checked while the blank line is missing, so an endless header ends in Bad instead of
        // NeedMore each time.
        if (buffer.size() > kMaxHeader) {
            *why = QStringLiteral("header block too long");
            return Parse::Bad;
        }
        return Parse::NeedMore;
    }
    ServiceRequest r;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
        *why = QStringLiteral("bad request line");
        return Parse::Bad;
    }
    r.method = requestLine[0];
    r.url = QUrl::fromEncoded(requestLine[1]);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Zero is refused too, as a line that starts with a colon has no field name.
        if (colon <= 0) {
            *why = QStringLiteral("bad field line");
            return Parse::Bad;
        }
        r.fields.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    bool ok = true;
    const QByteArray lengthText = r.field("Content-Length");
    // A missing length means no body, and ok keeps its initial true for that case.
    const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
    if (!ok || length < 0 || length > maxBody) {
        *why = QStringLiteral("body length %1 refused").arg(QString::fromLatin1(lengthText));
        return Parse::Bad;
    }
    // With the blank line at offset 100 and a length of 20, 124 bytes are needed. Bytes beyond
    // that stay for the next request.
    if (buffer.size() - (end + 4) < length)
        return Parse::NeedMore;
    r.body = buffer.mid(end + 4, length);
    *used = end + 4 + length;

    for (const auto &[n, v] : QUrlQuery(r.url).queryItems(QUrl::FullyDecoded))
        r.form.append({n, v});
    const QByteArray type = r.field("Content-Type");
    if (type.startsWith("application/x-www-form-urlencoded")) {
        QByteArray b = r.body;
        // Done before percent-decoding, so an encoded plus survives: a+b%2Bc becomes "a b+c".
        b.replace('+', ' ');
        for (const auto &[n, v] : QUrlQuery(QString::fromLatin1(b)).queryItems(QUrl::FullyDecoded))
            r.form.append({n, v});
    } else if (type.startsWith("multipart/form-data")) {
        if (!parseMultipart(&r, paramOf(type, "boundary"))) {
            *why = QStringLiteral("broken multipart body");
            return Parse::Bad;
        }
    }
    *out = std::move(r);
    return Parse::Done;
}

} // namespace testpeer
