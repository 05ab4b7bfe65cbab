/*
 * Sends one HTTP request from the constructor and turns its end into one contentReady or
 * contentError, or into neither after cancelLoadRequest(). The exchange reports to finished(),
 * which checks the status, decodes the body and stores the result; a bad address, the timeout and
 * unusable answers go through failed(). These paths share m_over: whichever ends the request first
 * sets it, and later ones return without a signal.
 */
#include "ExternalContentLoader.h"

#include "FileStorageTls.h"
#include "remoting/HttpExchange.h"

#include <QUrlQuery>
#include <QXmlStreamReader>

namespace {
// The characters left as they are in a form value.
const QByteArray kUnreserved = "-._~";
} // namespace

// Names and values are encoded before they are joined, so an "&" or "=" inside one cannot split a
// field: the pair a and "1&2" gives a=1%262.
QByteArray ExternalContentLoader::formEncoded(const Fields &fields)
{
    QByteArray out;
    for (const auto &[name, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name, kUnreserved) + '=' + QUrl::toPercentEncoding(value, kUnreserved);
    }
    return out;
}

ExternalContentLoader::ExternalContentLoader(const QUrl &address, const QString &method, const Fields &fields,
                                             const QString &resultFormat, QObject *parent, int timeoutMs)
    : QObject(parent), m_format(resultFormat)
{
    QUrl url = address;
    QByteArray body;
    QList<QByteArray> headers;
    // A method other than POST, in either letter case, is sent as GET.
    const bool post = method.compare(QStringLiteral("POST"), Qt::CaseInsensitive) == 0;
    if (post) {
        body = formEncoded(fields);
        headers << "Content-Type: application/x-www-form-urlencoded";
    } else if (!fields.isEmpty()) {
        const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        // The fields follow a query the address already has: x=1 with the field y=2 becomes
        // x=1&y=2. StrictMode takes the text as already encoded.
        url.setQuery(QString::fromLatin1(query.isEmpty() ? formEncoded(fields) : query + '&' + formEncoded(fields)),
                     QUrl::StrictMode);
    }
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty()) {
        // Deferred because the caller cannot have connected to contentError while the constructor
        // still runs.
        clk::Clock::instance().defer([this] { failed(QStringLiteral("Error #2032: not a web address")); }, this);
        return;
    }
    m_exchange = new remoting::HttpExchange(this);
    m_exchange->setLimits(64 * 1024, kMaxAnswerBytes);
    m_exchange->setTlsConfiguration(FileStorageTls::configuration());
    connect(m_exchange, &remoting::HttpExchange::finished, this, &ExternalContentLoader::finished);
    m_exchange->start(url, remoting::HttpExchange::request(post ? "POST" : "GET", url, headers, body));
    // A timeoutMs of zero or less sets no time limit.
    if (timeoutMs > 0) {
        m_timeout = clk::Clock::instance().singleShot(timeoutMs, [this, timeoutMs] {
            if (m_exchange)
                m_exchange->abort();
            failed(QStringLiteral("Error #2032: no answer within %1 ms").arg(timeoutMs));
        }, this);
    }
}

ExternalContentLoader::~ExternalContentLoader() = default;

void ExternalContentLoader::cancelLoadRequest()
{
    // Set before abort(), so that a finished() it may bring on returns without a signal.
    m_over = true;
    m_timeout.stop();
    if (m_exchange) {
        m_exchange->abort();
        m_exchange->deleteLater();
    }
}

void ExternalContentLoader::failed(const QString &why)
{
    if (std::exchange(m_over, true))
        return;
    m_timeout.stop();
    m_errorMessage = why;
    emit contentError();
}

void ExternalContentLoader::finished()
{
    if (m_over || !m_exchange)
        return;
    if (m_exchange->state() != remoting::HttpExchange::State::Done) {
        failed(QStringLiteral("Error #2032: ") + m_exchange->error());
        return;
    }
    const remoting::HttpResponse answer = m_exchange->takeResponse();
    // Kept for a refused answer too: after a 404, status() gives 404 while text() stays empty.
    m_status = answer.status;
    if (answer.status < 200 || answer.status > 299) {
        failed(QStringLiteral("Error #2032: the service answered %1 %2").arg(answer.status).arg(QString::fromLatin1(answer.reason)));
        return;
    }
    m_text = QString::fromUtf8(answer.body);
    if (m_format == u"object" && m_text.trimmed().startsWith(u'<')) {
        // Decodes the raw bytes rather than m_text, so the reader can follow the encoding the XML
        // declares.
        m_data = decodeXml(answer.body);
        if (m_data.isUndefined()) {
            failed(QStringLiteral("Error #1090: the answer is not well-formed XML"));
            return;
        }
    } else {
        m_data = amf::Value(m_text);
    }
    m_over = true;
    m_timeout.stop();
    emit contentReady();
}

// The stack holds the open elements' records above an outer record that receives the document
// element, and names runs one entry shorter. <root><a>5</a></root> thus gives a record whose
// member root is a record with a = "5".
amf::Value ExternalContentLoader::decodeXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<amf::Value> stack{amf::Value::record()};
    QStringList names;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The outer record counts as one, so 64 nested elements pass and a 65th makes the
            // result undefined.
            if (stack.size() > 64)
                return {};
            stack.append(amf::Value::record());
            names.append(reader.name().toString());
            for (const auto &a : reader.attributes())
                stack.last().set(a.name().toString(), amf::Value(a.value().toString()));
            text.clear();
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            amf::Value done = stack.takeLast();
            const QString name = names.takeLast();
            // Without attributes or child elements the value is the trimmed text, possibly empty;
            // text beside either of them is dropped.
            if (done.members().isEmpty())
                done = amf::Value(text.trimmed());
            text.clear();
            stack.last().set(name, done);
        }
    }
    if (reader.hasError())
        return {};
    return stack.first();
}
