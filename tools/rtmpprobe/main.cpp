// rtmpprobe: look at a media server through the RTMP client layer.
//   rtmpprobe rtmp://host/app --play NAME [--tags N]
//   rtmpprobe rtmpt://host/app --publish FILE.flv --stream NAME
//   rtmpprobe rtmps://host/app --call NAME --call-arg 1 --call-arg '"text"' --ca ca.pem
//   rtmpprobe rtmpe://host/app --so NAME --set slot=value
#include "Probe.h"
#include "ValueText.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Connects to a media server and reports what happens, one line each."));
    p.addHelpOption();
    p.addPositionalArgument(QStringLiteral("url"), QStringLiteral("rtmp://, rtmps://, rtmpt:// or rtmpe:// address"));
    const QCommandLineOption arg("arg", "An extra connect argument (JSON or text; repeatable).", "value");
    const QCommandLineOption play("play", "Play this stream.", "name");
    const QCommandLineOption tags("tags", "Stop playing after N tags.", "n", "0");
    const QCommandLineOption publish("publish", "Publish the tags of this FLV file.", "file");
    const QCommandLineOption stream("stream", "Name to publish under.", "name", "probe");
    const QCommandLineOption fast("fast", "Publish tags as fast as possible (not paced by their timestamps).");
    const QCommandLineOption call("call", "Call this method.", "name");
    const QCommandLineOption callArg("call-arg", "An argument of the call (JSON or text; repeatable).", "value");
    const QCommandLineOption so("so", "Join this shared object.", "name");
    const QCommandLineOption persistent("persistent", "The shared object is persistent.");
    const QCommandLineOption set("set", "Write slot=value to the shared object after its first sync.", "slot=value");
    const QCommandLineOption duration("duration", "Stay connected at most this many ms.", "ms", "5000");
    const QCommandLineOption ca("ca", "Trust the certificates in this PEM file.", "file");
    const QCommandLineOption remap("remap", "Send protocol:port to host:port (repeatable).", "proto:port=host:port");
    p.addOptions({arg, play, tags, publish, stream, fast, call, callArg, so, persistent, set, duration, ca, remap});
    p.process(app);
    if (p.positionalArguments().size() != 1)
        p.showHelp(2);

    Probe::Options o;
    o.url = p.positionalArguments().first();
    for (const QString &v : p.values(arg))
        o.connectArgs << ValueText::parse(v);
    o.play = p.value(play);
    o.maxTags = p.value(tags).toInt();
    o.publishFile = p.value(publish);
    o.publishName = p.value(stream);
    o.realtime = !p.isSet(fast);
    o.call = p.value(call);
    for (const QString &v : p.values(callArg))
        o.callArgs << ValueText::parse(v);
    o.sharedObject = p.value(so);
    o.persistent = p.isSet(persistent);
    for (const QString &v : p.values(set))
        o.slotWrites.append({v.section(QLatin1Char('='), 0, 0), ValueText::parse(v.section(QLatin1Char('='), 1))});
    o.durationMs = p.value(duration).toInt();
    QTextStream err(stderr);
    if (p.isSet(ca)) {
        QFile f(p.value(ca));
        if (!f.open(QIODevice::ReadOnly)) {
            err << "cannot read " << f.fileName() << Qt::endl;
            return 2;
        }
        o.settings.extraCaCertificates << QSslCertificate::fromData(f.readAll(), QSsl::Pem);
    }
    for (const QString &r : p.values(remap)) {
        const QString from = r.section(QLatin1Char('='), 0, 0);
        const QString to = r.section(QLatin1Char('='), 1);
        o.settings.remap.add(from.section(QLatin1Char(':'), 0, 0), from.section(QLatin1Char(':'), 1).toUShort(),
                             to.section(QLatin1Char(':'), 0, 0), to.section(QLatin1Char(':'), 1).toUShort());
    }

    QTextStream out(stdout);
    Probe probe(o, out);
    QObject::connect(&probe, &Probe::finished, &app, [&app](int code) { app.exit(code); });
    probe.start();
    return app.exec();
}
