// The exhibit browser in a deposition over loopback: the deposition screen's
// exhibits button opens it on the scripted meeting's "exhibitFileData"; the
// shared files of the user's own chat group only; the Start Exhibit button by
// the right and the running exhibit; "My Files" after its own login on the
// dashboard gateway; "DisableDownloadSubmitted" leaving the submitted view.
#include "CredentialFixture.h"
#include "ExhibitPeer.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/PageArea.h"
#include "exhibits/PageImage.h"
#include "ui/BusyIndicator.h"
#include "../session/MeetingRig.h"
#include "../shell/ShellFixture.h"
#include "TestCertificate.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitLogin.h"
#include "exhibits/FileStorageAddresses.h"
#include "exhibits/ExhibitScreens.h"
#include "remoting/RemotingClient.h"
#include "session/DepoEvent.h"
#include "shell/StandInScreen.h"
#include "shell/webservice/AMFRemote.h"
#include "shell/webservice/HostMap.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using amf::Value;
using session::DepoEvent;

namespace {
Value file(int id, const QString &name, int group)
{
    return Value::record({{"XF_ID", double(id)}, {"XFUser_Filename", name}, {"XF_Pages", 1.0}, {"DCG_ID", double(group)},
                          {"DCG_Name", QStringLiteral("Group %1").arg(group)}, {"Invite_Name", "Pat"}});
}
} // namespace

class TestExhibitBrowserMeeting : public QObject {
    Q_OBJECT
private slots:
    void listsRightsAndMyFiles();
    void finishedSplitRefreshesTheMeetingsLists();
};

void TestExhibitBrowserMeeting::listsRightsAndMyFiles()
{
    MeetingRig rig(QStringLiteral("deposition.json"));
    rig.meeting->setExhibitFiles(Value::list({file(1, "ours.pdf", 1), file(2, "theirs.pdf", 2), file(3, "all <i>of</i> us.png", 1)}),
                                 Value::list({file(4, "submitted.png", 2)}));
    MeetingRig::Participant &p = rig.add(QStringLiteral("Dana Defense"), QStringLiteral("Deposition"));
    QVERIFY(rig.join(p));
    FMSEndpoint &ep = *p.endpoint;
    ep.chatGroupID = 1;
    ep.canExhibit = true;
    ep.canDownloadSubmitted = true;
    ep.userEmail = QStringLiteral("dana@example.com");

    const auto cert = testcert::TestCertificate::make();
    QVERIFY(cert);
    testgateway::TestGateway dashboard;
    QVERIFY(dashboard.listenTls(*cert).ok());
    remoting::RemotingClient::shared().setExtraCaCertificates({cert->authority});
    HostMap::shared().clear();
    HostMap::shared().add(QStringLiteral("dashboard.tellarion.com"), dashboard.domain());
    testgateway::CredentialFixture credentials(dashboard);
    credentials.addAccount(ep.userEmail, {QStringLiteral("pw"), false, {}, {file(7, "mine.png", 0)}});

    ShellFixture f;
    f.app->o_MediaServer = &ep;
    exhibits::registerScreens();
    std::unique_ptr<ui::View> view(StandInScreen::createWithData(
        QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}, {"record", Value::record()}})));
    auto *b = qobject_cast<ExhibitBrowser *>(view.get());
    QVERIFY(b);
    b->resize(900, 600);
    b->show();
    QVERIFY(b->b_useFMS);
    // The server sends group 1 its own two shared files only; the names are plain text.
    QVERIFY(QTest::qWaitFor([&] { return b->a_SharedFiles.sourceCount() == 2; }, 10000));
    QCOMPARE(b->Files_li->count(), 2);
    QVERIFY(b->Files_li->item(1)->text().startsWith(QStringLiteral("all <i>of</i> us.png")));
    QVERIFY(b->btn_UploadShare->isVisibleTo(b));
    b->setKeyword(QStringLiteral("OURS"));
    QCOMPARE(b->Files_li->count(), 1);
    b->setKeyword(QString());

    // Start Exhibit: with the right and no exhibit running.
    b->selectRow(0);
    b->openSelected();
    QVERIFY(b->startExhibit_btn->isVisibleTo(b));
    ep.canExhibit = false;
    ep.raise(DepoEvent(DepoEvent::DISABLE_EXHIBIT, {}));
    QVERIFY(!b->startExhibit_btn->isVisibleTo(b));
    b->backToList();

    // Submitted files, then the right withdrawn.
    QCOMPARE(b->offeredViews(), QStringList({ExhibitBrowser::SHARED, ExhibitBrowser::SUBMITTED, ExhibitBrowser::MINE}));
    b->setFileView(ExhibitBrowser::SUBMITTED);
    QCOMPARE(b->Files_li->count(), 1);
    ep.canDownloadSubmitted = false;
    ep.raise(DepoEvent(DepoEvent::DISABLE_DOWNLOAD_SUBMITTED, {}));
    QCOMPARE(b->fileView(), ExhibitBrowser::SHARED);
    QCOMPARE(b->offeredViews(), QStringList({ExhibitBrowser::SHARED, ExhibitBrowser::MINE}));

    // My Files: the panel's own login first (e-mail filled in), then the list.
    b->setFileView(ExhibitBrowser::MINE);
    QVERIFY(b->hg_ExhibitLoginContainer->isVisibleTo(b));
    QVERIFY(!b->Files_li->isVisibleTo(b));
    QCOMPARE(b->vg_ExhibitLogin->email_txt->text(), ep.userEmail);
    QVERIFY(!b->btn_Upload->isVisibleTo(b));
    QVERIFY(QTest::qWaitFor([&] { return b->vg_ExhibitLogin->MyFilesLogin_vg->isVisibleTo(b); }, 10000));
    QVERIFY(dashboard.callsOf(QStringLiteral("exhibitFilesByEmail")).isEmpty()); // nothing named before the login
    b->vg_ExhibitLogin->MFPassword_ti->setText(QStringLiteral("pw"));
    b->vg_ExhibitLogin->MFLLogin_btn->click();
    QVERIFY(QTest::qWaitFor([&] { return b->Files_li->count() == 1 && b->Files_li->isVisibleTo(b); }, 10000));
    QVERIFY(b->b_MFLoggedIn);
    QVERIFY(b->btn_Upload->isVisibleTo(b));
    QCOMPARE(b->addresses().preview(b->a_UserFiles.row(0), 1).contains(QStringLiteral("dskey")), false);

    // Closing the browser keeps "exhibitFileData" open for the next one.
    view.reset();
    std::unique_ptr<ui::View> again(StandInScreen::createWithData(QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}})));
    auto *b2 = qobject_cast<ExhibitBrowser *>(again.get());
    b2->show();
    QCOMPARE(b2->a_SharedFiles.sourceCount(), 2);
    f.app->o_MediaServer = nullptr;
    HostMap::shared().clear();
}

// A file still splitting when the list came: the status (from the file peer,
// as the meeting's account domain) reads 100, the browser asks the media
// server for "refreshExhibits", and the next sync previews the refreshed
// record, whose page then loads; a page that is no image says so.
void TestExhibitBrowserMeeting::finishedSplitRefreshesTheMeetingsLists()
{
    MeetingRig rig(QStringLiteral("deposition.json"));
    ExhibitPeer peer;
    QVERIFY(peer.start());
    const qint64 id = peer.service.addSplitFile(QStringLiteral("photo.png"), ExhibitPeer::png(30, 20, Qt::red),
                                                {ExhibitPeer::png(30, 20, Qt::red)});
    const qint64 broken = peer.service.addSplitFile(QStringLiteral("broken.png"), QByteArray("<html>no</html>"),
                                                    {QByteArray("<html>no</html>")});
    auto ofGroup1 = [&](qint64 file) {
        Value r = peer.service.record(file);
        r.set(QStringLiteral("DCG_ID"), Value(1.0));
        return r;
    };
    Value splitting = ofGroup1(id);
    splitting.set(QStringLiteral("XF_Pages"), Value(0.0));
    rig.meeting->setExhibitFiles(Value::list({splitting, ofGroup1(broken)}), Value::list({}));
    MeetingRig::Participant &p = rig.add(QStringLiteral("Dana Defense"), QStringLiteral("Deposition"));
    QVERIFY(rig.join(p));
    FMSEndpoint &ep = *p.endpoint;
    ep.chatGroupID = 0;
    ep.domainName = peer.service.domain();
    ShellFixture f;
    f.app->o_MediaServer = &ep;
    f.app->setDataServerPrefix(QStringLiteral("https://"));
    exhibits::registerScreens();
    std::unique_ptr<ui::View> view(StandInScreen::createWithData(QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}})));
    auto *b = qobject_cast<ExhibitBrowser *>(view.get());
    b->resize(800, 600);
    b->show();
    auto run = [&](const std::function<bool()> &done) {
        return QTest::qWaitFor([&] {
            rig.clock.advance(10);
            return done();
        }, 15000);
    };
    QVERIFY(run([&] { return b->Files_li->count() == 2; }));
    // The finished record waits on the server for the refresh.
    rig.meeting->setExhibitFiles(Value::list({ofGroup1(id), ofGroup1(broken)}), Value::list({}), false);
    b->selectRow(0);
    b->openSelected();
    QVERIFY(b->splitWatching());
    QVERIFY(run([&] { return b->Preview_scr->hasImage(); }));
    QCOMPARE(rig.meeting->exhibitRefreshes(), 1);
    QCOMPARE(ExhibitRecord::pageCount(*b->o_previewExhibit), 1);
    QVERIFY(!b->page_btn->isVisibleTo(b)); // one page: no page control

    b->backToList();
    b->selectRow(1);
    b->openSelected();
    QVERIFY(run([&] { return b->lbl_PageError->isVisibleTo(b); }));
    QCOMPARE(b->lbl_PageError->text(), PageImage::NOT_AN_IMAGE);
    QVERIFY(b->loadPage_bi->isVisibleTo(b));
    QVERIFY(!b->Preview_scr->hasImage());
    f.app->o_MediaServer = nullptr;
}

QTEST_MAIN(TestExhibitBrowserMeeting)
#include "tst_ExhibitBrowserMeeting.moc"
