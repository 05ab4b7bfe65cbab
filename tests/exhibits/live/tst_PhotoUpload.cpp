// The exhibit browser's photo upload against the file-storage peer and the
// web-service gateway on loopback: the photo written under a temporary
// name, uploaded with the deposition key, added to the deposition when
// shared (the shared list then holds it); "Upload completed successfully."
// only on the service's parsed id and a positive answer, an error popup
// otherwise; and the name and id rules.
#include "LiveRig.h"
#include "MessagePopup.h"
#include "ScriptedMeeting.h"
#include "TestGateway.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitScreens.h"
#include "exhibits/PhotoUpload.h"
#include "shell/StandInScreen.h"
#include "shell/webservice/AMFRemote.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using amf::Value;

namespace {
// Popups are top-level windows the browser gives no handle to, so this walks every widget of the
// application. A closed popup is skipped, and a kind other than Error reads "info: ", so one
// string checks both kind and text.
QStringList openMessages()
{
    QStringList out;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *p = qobject_cast<MessagePopup *>(w); p && p->isOpen())
            out << QString::fromLatin1(p->kind() == MessagePopup::Kind::Error ? "error: " : "info: ") + p->lbl_Message->text();
    return out;
}
} // namespace

// Qt Test pairs each slot with the one named like it plus "_data" and runs it once per row, so a
// new case is a new row.
class tst_PhotoUpload : public QObject {
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void names_data();
    void names();
    void ids_data();
    void ids();
};

// Each row fixes the user's choice, the peer's behaviour and the one popup expected. In
// "cancelled" the other columns would allow a success, so the missing pick alone decides the
// outcome.
void tst_PhotoUpload::upload_data()
{
    QTest::addColumn<bool>("share");
    QTest::addColumn<bool>("pick");
    QTest::addColumn<bool>("uploadFails");
    QTest::addColumn<Value>("added"); // addFilesToDepo's answer
    QTest::addColumn<QString>("message");
    QTest::newRow("shared") << true << true << false << Value(true) << "info: Upload completed successfully.";
    QTest::newRow("my files only") << false << true << false << Value() << "info: Upload completed successfully.";
    QTest::newRow("not added") << true << true << false << Value(false)
                               << "error: The photo was uploaded but could not be added to the deposition.";
    QTest::newRow("upload refused") << true << true << true << Value(true) << "error: The upload failed: the service answered 500.";
    QTest::newRow("cancelled") << true << false << false << Value(true) << "error: Image upload cancelled.";
}

void tst_PhotoUpload::upload()
{
    QFETCH(bool, share);
    QFETCH(bool, pick);
    QFETCH(bool, uploadFails);
    QFETCH(Value, added);
    QFETCH(QString, message);
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &a = *r.a->endpoint;
    // Must be set before the upload; the same key is expected back as the first argument of
    // addFilesToDepo.
    a.dsKey = QStringLiteral("key-1");
    testgateway::TestGateway gateway;
    QVERIFY(gateway.listenLoopback().ok());
    AMFRemote::setAMFEndpoint(gateway.address());
    // The handler runs while waitFor spins the event loop and captures locals by reference, so it
    // is good only within this row.
    gateway.handle(QStringLiteral("meeting.ExhibitFileManager"), QStringLiteral("addFilesToDepo"),
                   [&](const remoting::RemotingRequest &) {
                       // The web service adds the file to the deposition's shared files.
                       if (added.toBool()) {
                           // Takes the record of file 2 once the peer has stored the photo beside
                           // the rig's own file, else that of file 1.
                           Value photo = r.peer.service.record(r.peer.service.file(2) ? 2 : 1);
                           photo.set(QStringLiteral("DCG_ID"), 1.0);
                           // Replaces the whole shared list, so the rig's first record has to be
                           // passed again for the count to go from 1 to 2.
                           r.rig.meeting->setExhibitFiles(Value::list({r.record, photo}), Value::list({}));
                       }
                       // Hands the row's value back unchanged; false here is what leads to the
                       // "could not be added" popup.
                       return testgateway::ScriptedAnswer::value(added);
                   });
    // Scripted before the upload starts, so that the photo's own request meets the error status.
    if (uploadFails)
        r.peer.service.scriptFault(QStringLiteral("upload"), -1, testpeer::FileStorageService::Fault::ErrorStatus);
    // The directory is deleted with this object, so it has to outlive the upload that reads the
    // picture.
    QTemporaryDir pics;
    const QString jpg = pics.filePath(QStringLiteral("holiday.jpg"));
    QImage(40, 30, QImage::Format_RGB32).save(jpg, "JPG");
    // An empty list plays a file dialog closed without a choice.
    r.peer.dialogs.picks = pick ? QStringList{jpg} : QStringList{};

    exhibits::registerScreens();
    std::unique_ptr<ui::View> view(StandInScreen::createWithData(QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}})));
    auto *browser = qobject_cast<ExhibitBrowser *>(view.get());
    browser->show();
    // The list must have arrived with its single file first; otherwise the later wait for 2 would
    // not show growth caused by the upload.
    QVERIFY(r.waitFor([&] { return browser->a_SharedFiles.sourceCount() == 1; }));
    // Drops requests made while the browser opened, so the count below covers the upload alone.
    r.peer.service.clearReceived();
    browser->uploadPhoto(share);
    QVERIFY(r.waitFor([&] { return !openMessages().isEmpty(); }));
    // Comparing the whole list also fails on a second popup, such as a success shown beside an
    // error.
    QCOMPARE(openMessages(), QStringList{message});
    const auto received = r.peer.service.received();
    QCOMPARE(received.size(), pick ? 1 : 0);
    if (pick) {
        // The deposition key rides also when the photo goes only into "My Files".
        QVERIFY(received.first().path.contains(QStringLiteral("action=upload")) || received.first().form.contains({"action", "upload"}));
        // The picked file is holiday.jpg, so this prefix shows the upload goes out under the
        // generated name. Time and counter vary from run to run and are left to names().
        QVERIFY(received.first().fileName.startsWith(QStringLiteral("IMG")));
        QVERIFY(received.first().fileName.endsWith(QStringLiteral(".jpg")));
    }
    const auto calls = gateway.callsOf(QStringLiteral("addFilesToDepo"));
    // The deposition is told only after a stored upload that was to be shared: one call for
    // "shared" and "not added", none for the other three rows.
    QCOMPARE(calls.size(), share && pick && !uploadFails ? 1 : 0);
    if (!calls.isEmpty()) {
        QCOMPARE(calls.first().request.arguments.value(0).toString(), QStringLiteral("key-1"));
        // The id parsed from the upload's answer; text that is no number would convert to 0 and
        // fail.
        QVERIFY(calls.first().request.arguments.value(1).toDouble() > 0);
    }
    if (share && added.toBool() && !uploadFails && pick)
        QVERIFY(r.waitFor([&] { return browser->a_SharedFiles.sourceCount() == 2; }));
    // The endpoint is static and would outlast this row's gateway, so it is cleared.
    AMFRemote::setAMFEndpoint({});
}

void tst_PhotoUpload::names_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("name");
    // 5 March 2026, 09:07:03 gives 2026, 3, 5, 9, 7, 3 run together as 202635973; only the counter
    // is padded, to four digits.
    QTest::newRow("no padding of the time") << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)) << 1 << "IMG202635973_0001.jpg";
    QTest::newRow("two in one second differ") << QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)) << 2 << "IMG202635973_0002.jpg";
    // Two-digit parts appear in full, and counter 12 becomes 0012.
    QTest::newRow("late in the year") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << 12 << "IMG20261231235959_0012.jpg";
}

void tst_PhotoUpload::names()
{
    QFETCH(QDateTime, when);
    QFETCH(int, counter);
    QFETCH(QString, name);
    QCOMPARE(PhotoUpload::fileName(when, counter), name);
}

void tst_PhotoUpload::ids_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("id");
    // The id follows the colon and ends before the blank; what stands ahead of the colon does not
    // matter.
    QTest::newRow("x:57") << "x:57 received" << "57";
    // A second colon ends the id too, so "extra rest" is dropped.
    QTest::newRow("second colon") << "OK:12:extra rest" << "12";
    QTest::newRow("no colon") << "OK received" << "";
    // An empty id is the sign of an unusable answer, which keeps such text from being passed on as
    // a file id.
    QTest::newRow("not a number") << "OK:abc" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_PhotoUpload::ids()
{
    QFETCH(QString, answer);
    QFETCH(QString, id);
    QCOMPARE(PhotoUpload::fileId(answer), id);
}

QTEST_MAIN(tst_PhotoUpload)
#include "tst_PhotoUpload.moc"
