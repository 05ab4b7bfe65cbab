// tell-paymentserver: the payment side of paid registrations on loopback, for
// pointing the app at by hand (settings "shell/paymentServer" and
// "shell/checkoutServer").
#include "PaymentServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("A payment server and checkout page on loopback (HTTPS)."));
    p.addHelpOption();
    p.addOption({QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."), QStringLiteral("N"), QStringLiteral("0")});
    p.addOption({QStringLiteral("ca-out"), QStringLiteral("Write the test authority to trust here."), QStringLiteral("FILE")});
    p.addOption({QStringLiteral("answer"), QStringLiteral("What the express checkout answers."), QStringLiteral("TEXT")});
    // parse() leaves the exit to this code, so a bad option gives status 2 where process() would
    // give 1.
    if (!p.parse(app.arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(p.errorText()));
        return 2;
    }
    if (p.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(p.helpText()), stdout);
        return 0;
    }
    // Read as uint and checked before it is narrowed to quint16, where 65536 would turn into 0 and
    // so pick any free port.
    bool ok = false;
    const uint port = p.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "--port: not a port: %s\n", qPrintable(p.value(QStringLiteral("port"))));
        return 2;
    }
    const auto certificate = testcert::TestCertificate::make();
    if (!certificate.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(certificate.error()));
        return 1;
    }
    // Written before the server listens, so the file is there when the "payment" line appears.
    if (p.isSet(QStringLiteral("ca-out"))) {
        const auto written = certificate->writeAuthority(p.value(QStringLiteral("ca-out")));
        if (!written.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(written.error()));
            return 1;
        }
    }
    testpeer::PaymentServer server;
    // An empty --answer has the same effect as none, since the server takes an empty body for its
    // default.
    if (p.isSet(QStringLiteral("answer")))
        server.setExpressAnswer(p.value(QStringLiteral("answer")).toUtf8());
    const auto listening = server.listen(*certificate, quint16(port));
    if (!listening.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(listening.error()));
        return 1;
    }
    // With port 0 this line is how a caller learns the port. It is flushed because output to a
    // pipe would otherwise sit in the buffer while the event loop runs.
    std::printf("payment %s\n", qPrintable(server.address()));
    std::fflush(stdout);
    QObject::connect(&server, &testpeer::PaymentServer::expressAsked, [](const QByteArray &body) {
        std::printf("express %s\n", body.constData());
        std::fflush(stdout);
    });
    // Runs within the emit, when the server has already set the problem of this very query, so the
    // query itself is not needed here.
    QObject::connect(&server, &testpeer::PaymentServer::checkoutShown, [&server](const QUrlQuery &) {
        std::printf("checkout %s\n", server.lastCheckoutProblem().isEmpty() ? "ok" : qPrintable(server.lastCheckoutProblem()));
        std::fflush(stdout);
    });
    return app.exec();
}
