// The unmodified app joining the scripted standard meeting under names the
// server does not simply admit: a participant who waits for the host (the
// wait screen, then the meeting once the host admits), one the server
// refuses (back to the first screen with "Connection denied." and the
// reason), and a name already in the meeting (the name change, whose Submit
// sends "setUserName" and is admitted under the new name); and a registrant
// of a registration meeting, whose link carries the e-mail, joining with the
// web session the gateway gave it.
#include "ServerClient.h"
#include "StandardRun.h"

using apptest::StandardRun;

class TestStandardAdmission : public QObject {
    Q_OBJECT
private slots:
    void waitingForTheHost();
    void refusedWithAReason();
    void duplicateNameIsChanged();
    void registrantJoinsWithTheWebSession();
};

void TestStandardAdmission::waitingForTheHost()
{
    StandardRun run;
    QVERIFY(run.start());
    const QString joined = run.join(QStringLiteral("Wanda Waiting"));
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    DRIVE(run, "wait MeetingWaitForHost 60000", "shown MeetingWaitForHost");
    QVERIFY(!run.meeting().presentIds().contains(u"u-4"));
    run.meeting().admit(QStringLiteral("u-4"), true);
    DRIVE(run, "wait Webcams", "shown Webcams");
    QVERIFY(run.meeting().presentIds().contains(u"u-4"));
    run.app.stop();
}

void TestStandardAdmission::refusedWithAReason()
{
    StandardRun run;
    QVERIFY(run.start());
    const QString joined = run.join(QStringLiteral("Dario Denied"));
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    QTRY_VERIFY_WITH_TIMEOUT(run.meeting().log().contains("refused u-5"), 60000);
    DRIVE(run, "wait lbl_Message", "shown lbl_Message");
    DRIVE(run, "text lbl_Message", "text lbl_Message Connection denied.\\nThe host has closed the meeting to new guests.");
    DRIVE(run, "screen", "screen Welcome");
    QVERIFY(!run.meeting().presentIds().contains(u"u-5"));
    run.app.stop();
}

void TestStandardAdmission::duplicateNameIsChanged()
{
    StandardRun run;
    QVERIFY(run.start());
    const QString joined = run.join(QStringLiteral("Enzo Encoder")); // in the meeting already
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    DRIVE(run, "wait GuestNameChange 60000", "shown GuestNameChange");
    DRIVE(run, "text lbl_NewUserName", "text lbl_NewUserName Enzo Encoder 2");
    DRIVE(run, "click btn_Submit", "clicked btn_Submit");
    QTRY_VERIFY_WITH_TIMEOUT(run.meeting().log().contains("new name Enzo Encoder 2"), 10000);
    DRIVE(run, "wait Webcams", "shown Webcams");
    QString id;
    for (const QString &p : run.meeting().presentIds())
        if (run.meeting().participant(p)[u"UserName"].toString() == u"Enzo Encoder 2")
            id = p;
    QVERIFY2(id.startsWith(u"g-"), qPrintable(run.meeting().presentIds().join(u' ')));
    run.app.stop();
}

void TestStandardAdmission::registrantJoinsWithTheWebSession()
{
    StandardRun run;
    run.peers.meeting.security = QStringLiteral("reg");
    run.peers.meeting.registrants = {{QStringLiteral("ann@acme.example"), QString()}};
    QVERIFY(run.start(QStringLiteral("&email=ann@acme.example")));
    const QString joined = run.join(QStringLiteral("Ann Attendee"), true);
    QVERIFY2(joined.isEmpty(), qPrintable(joined));
    DRIVE(run, "wait Webcams 60000", "shown Webcams");
    // The form checked the registration as it opened; the joiner checks it
    // again, asks for the web session, then for the properties.
    const QStringList methods = StandardRun::methods(run.peers.gateway);
    QVERIFY2(methods.mid(methods.size() - 3) == (QStringList{"registrantAttend", "getSessionID", "getMeetingProperties"}),
             qPrintable(methods.join(u' ')));
    QVERIFY(methods.indexOf("registrantAttend") < methods.indexOf("getSessionID"));
    const QList<testgateway::RecordedCall> session = run.peers.gateway.callsOf("getSessionID");
    QCOMPARE(session.size(), 1);
    // The media server got that session in the connect object.
    QString id;
    for (const QString &p : run.meeting().presentIds())
        if (run.meeting().participant(p)[u"UserName"].toString() == u"Ann Attendee")
            id = p;
    QVERIFY(!id.isEmpty());
    QCOMPARE(run.meeting().clientOf(id)->connectCommand().args.value(0)[u"phpsession"].toString(), session.first().session);
    QVERIFY(!session.first().session.isEmpty());
    run.app.stop();
}

QTEST_MAIN(TestStandardAdmission)
#include "tst_StandardAdmission.moc"
