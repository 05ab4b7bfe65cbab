#pragma once
// One run of the app against the peers of a standard meeting: the peers (the
// demo meeting without its timed events, so that the test decides when the
// server acts), a private home pointing at them, and the app started with
// the meeting's link and its test driver on. DRIVE sends a driver command
// and requires its answer.
#include "AppProcess.h"
#include "StandardMeetingPeers.h"

#include <QImage>
#include <QtTest>
#include <optional>

namespace apptest {

inline const QString kMeetingFixtures = QStringLiteral(TELL_SOURCE_DIR "/testing/mediaserver/fixtures");

struct StandardRun {
    std::optional<testcert::TestCertificate> certificate;
    demopeers::StandardMeetingPeers peers;
    Home home;
    AppRun app;

    // `linkExtra`: more link parameters ("&email=...").
    bool start(const QString &linkExtra = {})
    {
        auto made = testcert::TestCertificate::make();
        auto fixture = mediaserver::ScriptedMeeting::loadFixture(kMeetingFixtures + QStringLiteral("/standard-demo.json"));
        if (!made || !fixture)
            return false;
        fixture->remove(QStringLiteral("events"));
        certificate = *made;
        if (!peers.start(*certificate, *fixture, kMeetingFixtures).ok() || !home.prepare(peers.hostMap(), certificate->authority.toPem()))
            return false;
        return app.start(home, {peers.link() + linkExtra}, true);
    }
    mediaserver::ScriptedMeeting &meeting() { return *peers.scripted; }
    // The methods called on a gateway, in order.
    static QStringList methods(const testgateway::TestGateway &gateway)
    {
        QStringList names;
        for (const testgateway::RecordedCall &c : gateway.calls())
            names << c.request.method;
        return names;
    }
    // Runs driver commands in order, each with the answer it must give; ""
    // when all gave theirs, else the first that did not and the app's output.
    QString steps(const QList<std::pair<QString, QString>> &commands)
    {
        for (const auto &[command, expected] : commands)
            if (const QString answer = app.drive(command); answer != expected)
                return QStringLiteral("%1 -> \"%2\"\n").arg(command, answer) + QString::fromUtf8(app.tail());
        return {};
    }
    // The in-meeting menu opened and `entry` chosen, until its screen shows.
    QString fromMenu(const QString &entry)
    {
        return steps({{QStringLiteral("click btn_CurLayout"), QStringLiteral("clicked btn_CurLayout")},
                      {QStringLiteral("wait li_Nav"), QStringLiteral("shown li_Nav")},
                      {QStringLiteral("choose li_Nav ") + entry, QStringLiteral("chose li_Nav ") + entry},
                      {QStringLiteral("wait ") + entry, QStringLiteral("shown ") + entry}});
    }
    // The join form filled in with `name` and joined ("" when it went as a
    // person sees it, else what did not); with `registered`, once the form's
    // registration check has trusted the link's e-mail (the Register button
    // is disabled then).
    QString join(const QString &name, bool registered = false)
    {
        QList<std::pair<QString, QString>> commands{{QStringLiteral("wait MeetingJoin 40000"), QStringLiteral("shown MeetingJoin")},
                                                    {QStringLiteral("ready btn_Join 20000"), QStringLiteral("ready btn_Join")}};
        if (registered)
            commands.append({QStringLiteral("off btn_Register 20000"), QStringLiteral("off btn_Register")});
        commands.append({QStringLiteral("type ti_Name ") + name, QStringLiteral("typed ti_Name")});
        commands.append({QStringLiteral("click btn_Join"), QStringLiteral("clicked btn_Join")});
        return steps(commands);
    }
};

// How many of the test card's saturated bar colours (cyan, magenta, yellow,
// green, ...) a picture shows: a decoded video tile shows at least four.
inline int barColours(const QImage &picture)
{
    QSet<int> seen;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) {
            const QColor c = picture.pixelColor(x, y);
            int hi = 0, lo = 0, key = 0;
            for (const int v : {c.red(), c.green(), c.blue()}) {
                key = key * 2 + (v > 150);
                hi += v > 150;
                lo += v < 60;
            }
            if (hi + lo == 3 && hi > 0 && lo > 0)
                seen.insert(key);
        }
    }
    return int(seen.size());
}

} // namespace apptest

#define DRIVE(run, command, expected)                                                                                         \
    do {                                                                                                                      \
        const QString answer_ = (run).app.drive(command);                                                                      \
        QVERIFY2(answer_ == (expected),                                                                                        \
                 qPrintable(QStringLiteral("%1 -> \"%2\"\n").arg(QString(command), answer_) + QString::fromUtf8((run).app.tail()))); \
    } while (false)
