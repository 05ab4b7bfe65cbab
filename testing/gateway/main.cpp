// tell-testgateway: the test gateway as a command, so the app can be pointed at it.
//
//   tell-testgateway [--port N] [--tls --ca-out ca.pem] [--endpoint TEXT] [--script answers.json]
//
// answers.json maps "service.method" to one answer:
//   {"result": <json>}  {"fault": {"code": "...", "string": "...", "detail": "..."}}
//   {"drop": true}  {"garbage": "bytes"}  {"httpStatus": 500}  {"redirect": "address"}  {"hang": true}
// each optionally with "delayMs". Every call is printed on standard output.
#include "TestGateway.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

using testgateway::ScriptedAnswer;

namespace {

amf::Value fromJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return d == double(int(d)) ? amf::Value(int(d)) : amf::Value(d);
    }
    case QJsonValue::String: return v.toString();
    case QJsonValue::Array: {
        QList<amf::Value> items;
        for (const QJsonValue &e : v.toArray())
            items.append(fromJson(e));
        return amf::Value::list(items);
    }
    case QJsonValue::Object: {
        amf::Value r = amf::Value::record();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            r.set(it.key(), fromJson(it.value()));
        return r;
    }
    default: return amf::Value::null();
    }
}

ScriptedAnswer answerFrom(const QJsonObject &o)
{
    ScriptedAnswer a;
    if (o.contains(u"fault")) {
        const QJsonObject f = o.value(u"fault").toObject();
        a = ScriptedAnswer::faultOf(f.value(u"code").toString(), f.value(u"string").toString(), f.value(u"detail").toString());
    } else if (o.value(u"drop").toBool()) {
        a = ScriptedAnswer::of(ScriptedAnswer::Kind::Drop);
    } else if (o.contains(u"redirect")) {
        a = ScriptedAnswer::redirectTo(o.value(u"redirect").toString());
    } else if (o.value(u"hang").toBool()) {
        a = ScriptedAnswer::of(ScriptedAnswer::Kind::Hang);
    } else if (o.contains(u"garbage")) {
        a = ScriptedAnswer::of(ScriptedAnswer::Kind::Garbage);
        a.body = o.value(u"garbage").toString().toUtf8();
    } else if (o.contains(u"httpStatus")) {
        a = ScriptedAnswer::of(ScriptedAnswer::Kind::HttpError);
        a.httpStatus = o.value(u"httpStatus").toInt(500);
    } else {
        a = ScriptedAnswer::value(fromJson(o.value(u"result")));
    }
    return a.after(o.value(u"delayMs").toInt(0));
}

int fail(const QString &why)
{
    std::fprintf(stderr, "tell-testgateway: %s\n", qPrintable(why));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Web-service gateway on loopback for testing"));
    cli.addHelpOption();
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (0: any free one)."), QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption tls(QStringLiteral("tls"), QStringLiteral("Serve HTTPS with a fresh test certificate."));
    QCommandLineOption caOut(QStringLiteral("ca-out"), QStringLiteral("Write the test authority (PEM) here."), QStringLiteral("file"));
    QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Body of /getamf.php (default: this gateway)."), QStringLiteral("text"));
    QCommandLineOption script(QStringLiteral("script"), QStringLiteral("JSON table of scripted answers."), QStringLiteral("file"));
    cli.addOptions({port, tls, caOut, endpoint, script});
    cli.process(app);

    testgateway::TestGateway gateway;
    if (cli.isSet(script)) {
        QFile f(cli.value(script));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        if (!doc.isObject())
            return fail(QStringLiteral("%1: %2 at offset %3").arg(f.fileName(), error.errorString()).arg(error.offset));
        const QJsonObject table = doc.object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            const qsizetype dot = it.key().lastIndexOf(u'.');
            if (dot <= 0)
                return fail(QStringLiteral("%1: \"%2\" is not service.method").arg(f.fileName(), it.key()));
            gateway.script(it.key().left(dot), it.key().mid(dot + 1), answerFrom(it.value().toObject()));
        }
    }

    base::Status listening;
    if (cli.isSet(tls)) {
        auto certificate = testgateway::TestCertificate::make();
        if (!certificate)
            return fail(certificate.error());
        if (cli.isSet(caOut)) {
            QSaveFile out(cli.value(caOut));
            if (!out.open(QIODevice::WriteOnly) || out.write(certificate->authority.toPem()) < 0 || !out.commit())
                return fail(QStringLiteral("cannot write %1").arg(out.fileName()));
        }
        listening = gateway.listenTls(*certificate, quint16(cli.value(port).toUInt()));
    } else {
        listening = gateway.listenLoopback(quint16(cli.value(port).toUInt()));
    }
    if (!listening)
        return fail(listening.error());
    gateway.setEndpointAnswer(cli.isSet(endpoint) ? cli.value(endpoint).toUtf8() : gateway.address().toUtf8());

    std::printf("gateway %s\n", qPrintable(gateway.address()));
    std::fflush(stdout);
    QObject::connect(&gateway, &testgateway::TestGateway::called, [](const testgateway::RecordedCall &call) {
        std::printf("call %s\n", qPrintable(call.toString()));
        std::fflush(stdout);
    });
    return app.exec();
}
