// rtmpprobe: look at a media server through the RTMP client layer.
//   rtmpprobe rtmp://host/app --play NAME [--tags N]
//   rtmpprobe rtmpt://host/app --publish FILE.flv --stream NAME
//   rtmpprobe rtmps://host/app --call NAME --call-arg 1 --call-arg '"text"' --ca ca.pem
//   rtmpprobe rtmpe://host/app --so NAME --set slot=value
// Exit status: 0 when every step succeeded, 1 for a failed run or unreadable
// input, 2 for bad options.
#include "Probe.h"
#include "ValueText.h"
#include "base/CommandHelp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// Gives back the exit status along with printing the message, so main can end with a single return
// statement. Input files that cannot be used do not go through here, because they end with status
// 1 instead.
int badOption(const QString &what)
{
    std::fprintf(stderr, "rtmpprobe: %s (see rtmpprobe --help)\n", qPrintable(what));
    return 2;
}

// A whole number of at least `min`, or nothing.
std::optional<int> number(const QString &text, int min)
{
    bool ok = false;
    // toInt reads base 10 and clears ok for trailing characters and for overflow, so "5s" and
    // "3000000000" are both refused rather than cut down to a partial number.
    const int n = text.toInt(&ok);
    if (!ok || n < min)
        return std::nullopt;
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rtmpprobe"));
    // A default-built Options supplies the values quoted in the help and the fallbacks for
    // --stream and --connect-timeout, so changing a default there changes the help text with it.
    const Probe::Options defaults;
    const QString connectDefault = QString::number(defaults.settings.connectTimeoutMs);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Connects to a media server and reports what happens, one line each.\n"
                                               "Exit status: 0 when every step succeeded, 1 when the run failed, 2 for bad options."));
    p.addPositionalArgument(QStringLiteral("url"), QStringLiteral("rtmp://, rtmps://, rtmpt:// or rtmpe:// address"));
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption arg("arg", "An extra connect argument (JSON or text; repeatable).", "value");
    const QCommandLineOption play("play", "Play this stream.", "name");
    const QCommandLineOption tags("tags", "Stop playing after N tags (default: 0, play until --duration).", "n", "0");
    const QCommandLineOption publish("publish", "Publish the tags of this FLV file; the run lasts until its last tag is sent.", "file");
    const QCommandLineOption stream("stream", QStringLiteral("Name to publish under (default: %1).").arg(defaults.publishName), "name",
                                    defaults.publishName);
    const QCommandLineOption fast("fast", "Publish tags as fast as possible (default: paced by their timestamps).");
    const QCommandLineOption call("call", "Call this method.", "name");
    const QCommandLineOption callArg("call-arg", "An argument of the call (JSON or text; repeatable).", "value");
    const QCommandLineOption so("so", "Join this shared object.", "name");
    const QCommandLineOption persistent("persistent", "The shared object is persistent (default: not).");
    const QCommandLineOption set("set", "Write slot=value to the shared object after its first sync.", "slot=value");
    const QCommandLineOption duration(
        "duration",
        QStringLiteral("Stay connected at most this many ms (default: %1; when publishing, until the file's last tag is sent).")
            .arg(defaults.durationMs),
        "ms");
    const QCommandLineOption connectTimeout(
        "connect-timeout", QStringLiteral("Fail when the connect has not completed within this many ms (default: %1).").arg(connectDefault),
        "ms", connectDefault);
    const QCommandLineOption ca("ca", "Trust the certificates in this PEM file too (default: the system's only).", "file");
    const QCommandLineOption remap("remap", "Send protocol:port to host:port (repeatable; default: none).", "proto:port=host:port");
    p.addOptions({help, arg, play, tags, publish, stream, fast, call, callArg, so, persistent, set, duration, connectTimeout, ca, remap});
    // parse() only reports an error, whereas process() would print its own message and exit with
    // status 1. Using parse() keeps bad options at status 2, but it also means that help has to be
    // handled by hand below.
    if (!p.parse(app.arguments()))
        return badOption(p.errorText());
    // Help is answered before the address is checked, so --help works without a url. An unknown
    // option beside it has already been refused above.
    if (p.isSet(help)) {
        std::fputs(qPrintable(base::commandHelp(p, QStringLiteral("rtmpprobe"))), stdout);
        return 0;
    }
    if (p.positionalArguments().size() != 1)
        return badOption(p.positionalArguments().isEmpty() ? QStringLiteral("no address given")
                                                           : QStringLiteral("one address only, got %1").arg(p.positionalArguments().size()));

    Probe::Options o;
    o.url = p.positionalArguments().first();
    for (const QString &v : p.values(arg))
        o.connectArgs << ValueText::parse(v);
    o.play = p.value(play);
    // Without the option this reads the declared default "0", so the same check covers both cases.
    // The minimum is 0 here, unlike the times and ports below, because 0 is the value for no tag
    // limit.
    const auto maxTags = number(p.value(tags), 0);
    if (!maxTags)
        return badOption(QStringLiteral("--tags wants a whole number, got \"%1\"").arg(p.value(tags)));
    o.maxTags = *maxTags;
    o.publishFile = p.value(publish);
    o.publishName = p.value(stream);
    // value() returns the default name when --stream is absent, so the name alone cannot show
    // whether it was typed. This flag keeps that difference for the probe.
    o.publishNameGiven = p.isSet(stream);
    o.realtime = !p.isSet(fast);
    o.call = p.value(call);
    for (const QString &v : p.values(callArg))
        o.callArgs << ValueText::parse(v);
    o.sharedObject = p.value(so);
    o.persistent = p.isSet(persistent);
    for (const QString &v : p.values(set)) {
        if (!v.contains(QLatin1Char('=')))
            return badOption(QStringLiteral("--set wants slot=value, got \"%1\"").arg(v));
        // Only the first '=' separates, so "a=b=c" writes the text "b=c" to slot "a". The right
        // side goes through the JSON rules: "n=5" writes a number, while a slot that must hold the
        // text 5 needs n="5" with the quotes reaching the program. Repeated --set options are kept
        // in the order given.
        o.slotWrites.append({v.section(QLatin1Char('='), 0, 0), ValueText::parse(v.section(QLatin1Char('='), 1))});
    }
    // This option has no declared default, so when it is absent durationMs keeps the value from
    // Options and durationGiven is left alone. The flag lets an explicit limit be told apart from
    // the built-in one even when the numbers are equal.
    if (p.isSet(duration)) {
        const auto ms = number(p.value(duration), 1);
        if (!ms)
            return badOption(QStringLiteral("--duration wants a number of ms, got \"%1\"").arg(p.value(duration)));
        o.durationMs = *ms;
        o.durationGiven = true;
    }
    const auto connectMs = number(p.value(connectTimeout), 1);
    if (!connectMs)
        return badOption(QStringLiteral("--connect-timeout wants a number of ms, got \"%1\"").arg(p.value(connectTimeout)));
    o.settings.connectTimeoutMs = *connectMs;
    if (p.isSet(ca)) {
        QFile f(p.value(ca));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "rtmpprobe: cannot read %s: %s\n", qPrintable(f.fileName()), qPrintable(f.errorString()));
            return 1;
        }
        // fromData returns an empty list when it finds no certificate, so emptiness is the only
        // sign of a wrong file. One PEM file may hold several certificates, and all of them are
        // added.
        const QList<QSslCertificate> certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (certs.isEmpty()) {
            std::fprintf(stderr, "rtmpprobe: %s holds no PEM certificate\n", qPrintable(f.fileName()));
            return 1;
        }
        o.settings.extraCaCertificates << certs;
    }
    for (const QString &r : p.values(remap)) {
        const QString from = r.section(QLatin1Char('='), 0, 0);
        const QString to = r.section(QLatin1Char('='), 1);
        // The port is everything after the first ':', so each side may hold just one colon.
        // "rtmp:1935=localhost:19350" gives 1935 and 19350, while "rtmp:1935:1=localhost:19350"
        // gives "1935:1", which is not a number and is refused.
        const auto fromPort = number(from.section(QLatin1Char(':'), 1), 1);
        const auto toPort = number(to.section(QLatin1Char(':'), 1), 1);
        // The upper bound has to be tested before the quint16 casts below, where 65537 would
        // silently become port 1. The tests for a missing number come first so that neither
        // optional is dereferenced empty.
        if (!r.contains(QLatin1Char('=')) || !fromPort || !toPort || *fromPort > 65535 || *toPort > 65535)
            return badOption(QStringLiteral("--remap wants proto:port=host:port, got \"%1\"").arg(r));
        o.settings.remap.add(from.section(QLatin1Char(':'), 0, 0), quint16(*fromPort), to.section(QLatin1Char(':'), 0, 0), quint16(*toPort));
    }

    // Declared before the probe and so destroyed after it, which keeps the stream usable for the
    // probe's whole life. Its destructor flushes text that is still buffered when main returns.
    QTextStream out(stdout);
    Probe probe(o, out);
    // The code carried by finished ends the event loop and becomes the result of exec(), which
    // makes it the exit status of the process.
    QObject::connect(&probe, &Probe::finished, &app, [&app](int code) { app.exit(code); });
    probe.start();
    return app.exec();
}
