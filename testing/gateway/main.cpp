// tell-testgateway: the test gateway as a command, so the app can be pointed at it.
//
//   tell-testgateway [--port N] [--tls --ca-out ca.pem] [--endpoint TEXT] [--script answers.json]
//
// answers.json maps "service.method" to one answer (the format is in the
// README); a key it does not know is refused, not ignored. Every call is
// printed on standard output. Exit status: 1 for a bad script or a failure to
// listen or write, 2 for bad options.
#include "TestGateway.h"
#include "base/CommandHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

using testgateway::ScriptedAnswer;

namespace {

// Converts a JSON value to the AMF value a scripted result carries, calling itself for the items
// of arrays and the members of objects.
amf::Value fromJson(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Bool: return v.toBool();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has one number type but AMF values tell int from double: 3 and 3.0 both become the
        // int 3, while 2.5 differs from its cut value 2 and stays a double.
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
    // Takes JSON null and also a missing value, so an answer without a "result" key gives null.
    default: return amf::Value::null();
    }
}

// What an answer may hold: one kind key, with its type, and "delayMs".
base::Status checkAnswer(const QJsonValue &entry)
{
    if (!entry.isObject())
        return base::fail(QStringLiteral("an answer is an object such as {\"result\": ...}"));
    const QJsonObject o = entry.toObject();
    // Undefined marks a key that takes a value of any type; a member present in a parsed object
    // never has that type itself, so it cannot clash with a real one.
    static const QHash<QString, QJsonValue::Type> kinds{
        {QStringLiteral("result"), QJsonValue::Undefined}, // any JSON
        {QStringLiteral("fault"), QJsonValue::Object},     {QStringLiteral("drop"), QJsonValue::Bool},
        {QStringLiteral("hang"), QJsonValue::Bool},        {QStringLiteral("garbage"), QJsonValue::String},
        {QStringLiteral("httpStatus"), QJsonValue::Double}, {QStringLiteral("redirect"), QJsonValue::String},
    };
    int kindCount = 0;
    for (auto it = o.begin(); it != o.end(); ++it) {
        // The delay goes along with any kind, so it is checked apart and not counted: {"result":
        // 1, "delayMs": 200} holds one kind.
        if (it.key() == QLatin1String("delayMs")) {
            if (!it.value().isDouble() || it.value().toDouble() < 0)
                return base::fail(QStringLiteral("\"delayMs\" wants a number of ms"));
            continue;
        }
        if (!kinds.contains(it.key()))
            return base::fail(QStringLiteral("unknown key \"%1\" (known: result, fault, drop, hang, garbage, httpStatus, redirect, delayMs)")
                                  .arg(it.key()));
        const QJsonValue::Type want = kinds.value(it.key());
        if (want != QJsonValue::Undefined && it.value().type() != want)
            return base::fail(QStringLiteral("\"%1\" has the wrong type").arg(it.key()));
        ++kindCount;
    }
    // No kind at all is allowed: an empty object passes and answers with a null result.
    if (kindCount > 1)
        return base::fail(QStringLiteral("more than one kind of answer (%1)").arg(o.keys().join(QStringLiteral(", "))));
    // The loop above has made sure that "fault" is an object. Its three texts are each optional,
    // but a misspelt name is refused.
    if (o.contains(u"fault")) {
        const QJsonObject f = o.value(u"fault").toObject();
        for (auto it = f.begin(); it != f.end(); ++it) {
            if (it.key() != QLatin1String("code") && it.key() != QLatin1String("string") && it.key() != QLatin1String("detail"))
                return base::fail(QStringLiteral("unknown key \"fault.%1\" (known: code, string, detail)").arg(it.key()));
            if (!it.value().isString())
                return base::fail(QStringLiteral("\"fault.%1\" wants a text").arg(it.key()));
        }
    }
    return {};
}

// Expects an object that checkAnswer() has passed, so at most one kind key is present and the
// order of the branches decides nothing between kinds. "drop" and "hang" count only when true:
// {"drop": false} falls through to the last branch and answers null.
ScriptedAnswer answerFrom(const QJsonObject &o)
{
    ScriptedAnswer a;
    if (o.contains(u"fault")) {
        const QJsonObject f = o.value(u"fault").toObject();
        // A text left out of the fault becomes an empty string.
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
        // toInt() gives its default for a number that is not whole, so 503.5 would answer 500.
        a.httpStatus = o.value(u"httpStatus").toInt(500);
    } else {
        a = ScriptedAnswer::value(fromJson(o.value(u"result")));
    }
    // Without "delayMs" the delay is 0, which the gateway answers at once.
    return a.after(o.value(u"delayMs").toInt(0));
}

// Prints the reason and returns the exit status for main() to pass on; it does not end the process
// itself.
int fail(const QString &why)
{
    std::fprintf(stderr, "tell-testgateway: %s\n", qPrintable(why));
    return 1;
}

// Like fail(), but for a wrong command line: status 2 and a pointer to the help.
int badOption(const QString &why)
{
    std::fprintf(stderr, "tell-testgateway: %s (see tell-testgateway --help)\n", qPrintable(why));
    return 2;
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
    QCommandLineOption caOut(QStringLiteral("ca-out"), QStringLiteral("Write the test authority (PEM) here; needs --tls."), QStringLiteral("file"));
    QCommandLineOption endpoint(QStringLiteral("endpoint"), QStringLiteral("Body of /getamf.php (default: this gateway)."), QStringLiteral("text"));
    QCommandLineOption script(QStringLiteral("script"), QStringLiteral("JSON table of scripted answers."), QStringLiteral("file"));
    cli.addOptions({port, tls, caOut, endpoint, script});
    // parse() only reports errors, where process() would print and exit by itself, so bad options
    // can end with status 2 and the help text can be the project's own.
    if (!cli.parse(app.arguments()))
        return badOption(cli.errorText());
    // Help comes before the checks below, so it is printed even when other arguments are wrong.
    if (cli.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(base::commandHelp(cli, QStringLiteral("tell-testgateway"))), stdout);
        return 0;
    }
    if (!cli.positionalArguments().isEmpty())
        return badOption(QStringLiteral("unexpected argument '%1'").arg(cli.positionalArguments().first()));
    bool portOk = false;
    // toUInt() sets portOk before the right side of the || reads it. "70000" fails the range,
    // "abc" and "-1" fail the conversion. The casts to quint16 further down rely on this check to
    // lose no digits.
    if (cli.value(port).toUInt(&portOk) > 65535 || !portOk)
        return badOption(QStringLiteral("--port wants a port number, got \"%1\"").arg(cli.value(port)));
    if (cli.isSet(caOut) && !cli.isSet(tls))
        return badOption(QStringLiteral("--ca-out needs --tls (a plain HTTP gateway has no authority to write)"));

    // Declared after app, so it is destroyed first, while the application object still exists. The
    // table is filled before the gateway listens, so the first call already finds the whole
    // script.
    testgateway::TestGateway gateway;
    if (cli.isSet(script)) {
        QFile f(cli.value(script));
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1: %2").arg(f.fileName(), f.errorString()));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        // Refuses text that does not parse and also valid JSON with something other than an object
        // at the top, such as an array.
        if (!doc.isObject())
            return fail(QStringLiteral("%1: %2 at offset %3").arg(f.fileName(), error.errorString()).arg(error.offset));
        const QJsonObject table = doc.object();
        for (auto it = table.begin(); it != table.end(); ++it) {
            // The last dot splits the key, since services may have dots: "meeting.Main.getAccount"
            // gives service "meeting.Main" and method "getAccount". A key with no dot (-1) or with
            // only a leading one (0) is refused.
            const qsizetype dot = it.key().lastIndexOf(u'.');
            if (dot <= 0)
                return fail(QStringLiteral("%1: \"%2\" is not service.method").arg(f.fileName(), it.key()));
            // The check must come before answerFrom(), which reports no errors and would turn a
            // misspelt key into a null result.
            if (const base::Status ok = checkAnswer(it.value()); !ok)
                return fail(QStringLiteral("%1: \"%2\": %3").arg(f.fileName(), it.key(), ok.error()));
            gateway.script(it.key().left(dot), it.key().mid(dot + 1), answerFrom(it.value().toObject()));
        }
    }

    base::Status listening;
    if (cli.isSet(tls)) {
        // The authority is made anew on each run, so a client has to trust the file written by
        // this run and not one kept from before.
        auto certificate = testgateway::TestCertificate::make();
        if (!certificate)
            return fail(certificate.error());
        // Written before the gateway listens and prints its address, so whoever waits for that
        // line finds the file ready.
        if (cli.isSet(caOut)) {
            if (const base::Status written = certificate->writeAuthority(cli.value(caOut)); !written)
                return fail(written.error());
        }
        listening = gateway.listenTls(*certificate, quint16(cli.value(port).toUInt()));
    } else {
        listening = gateway.listenLoopback(quint16(cli.value(port).toUInt()));
    }
    if (!listening)
        return fail(listening.error());
    // Has to follow listening: with --port 0 the port is known only now, and the default body is
    // the gateway's own address, which sends a lookup back to this same process.
    gateway.setEndpointAnswer(cli.isSet(endpoint) ? cli.value(endpoint).toUtf8() : gateway.address().toUtf8());

    // A program that starts this command can read the chosen port from this line. Output to a pipe
    // is buffered in blocks, so without the flush it would wait for text that has not left yet.
    std::printf("gateway %s\n", qPrintable(gateway.address()));
    std::fflush(stdout);
    // Requests are served only once the event loop runs, so connecting after listening misses no
    // call. Each line is flushed to show up as the call arrives.
    QObject::connect(&gateway, &testgateway::TestGateway::called, [](const testgateway::RecordedCall &call) {
        std::printf("call %s\n", qPrintable(call.toString()));
        std::fflush(stdout);
    });
    return app.exec();
}
