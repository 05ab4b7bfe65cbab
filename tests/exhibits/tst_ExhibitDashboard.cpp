// The dashboard end to end with the unmodified first screen: the login
// through the credential fixture, the invitations newest first and searched,
// an invitation's files with the chat-group filter, page 2 previewed from the
// file peer, the save with its progress texts; Join into the key step and
// back; then a restart with no peer running, Saved Files and the viewer.
#include "DashboardRig.h"
#include "device/CalendarEventEditor.h"
#include "device/CalendarStore.h"
#include "exhibits/ExhibitLogin.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/ExhibitViewer.h"
#include "exhibits/HorizontalZoomSetting.h"
#include "exhibits/PageArea.h"
#include "exhibits/PageImageCache.h"
#include "exhibits/SavedFiles.h"

#include <QLabel>
#include <QScopeGuard>
#include <QTimeZone>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include "ui/BusyIndicator.h"
#include "ui/SpinnerList.h"

using amf::Value;

namespace {
const QString kEmail = QStringLiteral("ann@example.com");
const QString kKey = QStringLiteral("k-smith");

Value invitation(const QString &name, const QString &when, const QString &key, int group)
{
    return Value::record({{"Meet_Name", name},
                          {"Meet_ScheduledDateTime", when},
                          {"Invite_ClientKey", key},
                          {"shared", true},
                          {"submitted", true},
                          {"DCG_ID", double(group)},
                          {"Acc_AccountName", "Acme Reporting"},
                          {"Acc_Domain", "acme.example"},
                          {"Case_Name", "Smith v. Jones"},
                          {"Meet_DepoWitness", "Ann Witness"}});
}

Value withGroup(Value record, int group, const QString &by)
{
    record.set(ExhibitRecord::DCG_ID, Value(double(group)));
    record.set(ExhibitRecord::Invite_Name, Value(by));
    return record;
}

QStringList rows(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

class TestExhibitDashboard : public QObject {
    Q_OBJECT
private slots:
    void mainRoadThenRestart();
    void answersForAnEarlierInvitationAreDropped();
    void finishedSplitFetchesTheRecordAgain();
    void saveNeedsRoom_data();
    void saveNeedsRoom();
};

void TestExhibitDashboard::mainRoadThenRestart()
{
    DashboardRig rig;
    QVERIFY(rig.up);
    const QList<QByteArray> pngs = {ExhibitPeer::png(400, 500, Qt::red), ExhibitPeer::png(400, 500, Qt::green),
                                    ExhibitPeer::png(400, 500, Qt::blue)};
    const qint64 pdf = rig.peer.service.addSplitFile(QStringLiteral("Contract <b>draft</b>.pdf"), ExhibitPeer::pdf(3), pngs);
    const qint64 other = rig.peer.service.addSplitFile(QStringLiteral("Other group.png"), pngs[0], {pngs[0]});
    const qint64 submitted = rig.peer.service.addSplitFile(QStringLiteral("Submitted.png"), pngs[1], {pngs[1]});
    rig.credentials->addAccount(kEmail, {QStringLiteral("secret"), false,
                                         {invitation(QStringLiteral("older meeting"), QStringLiteral("2026-01-05 09:00:00"), QStringLiteral("k-old"), 0),
                                          invitation(QStringLiteral("SMITH deposition"), QStringLiteral("2026-03-01 14:00:00"), kKey, 4)},
                                         {}});
    rig.credentials->setDepositionFiles(kKey,
                                        {withGroup(rig.peer.service.record(pdf), 4, QStringLiteral("Bob")),
                                         withGroup(rig.peer.service.record(other), 5, QStringLiteral("Carl"))},
                                        {withGroup(rig.peer.service.record(submitted), 9, QStringLiteral("Dee"))});

    // A calendar the user lets the app use.
    QTemporaryDir calendarDir;
    dev::CalendarStore calendar(calendarDir.path());
    calendar.setAccessPrompt([](std::function<void(bool)> answer) { answer(true); });
    dev::CalendarStore::install(&calendar);
    const auto uninstall = qScopeGuard([] { dev::CalendarStore::install(nullptr); });

    entry::Welcome *w = rig.welcome();
    QVERIFY(w);
    QVERIFY(!w->hasDashboard()); // made when first opened
    w->btn_Dashboard->click();
    QVERIFY(w->hasDashboard());
    entry::Dashboard *d = w->dashboard();
    ExhibitLogin *login = d->vg_ExhibitLogin;
    QVERIFY(d->loginSection->isVisible());
    QVERIFY(login->MyFilesLogin_vg->isVisible());
    QVERIFY(rig.dashboard.callsOf(QStringLiteral("getCredMgrStatus")).isEmpty()); // no last e-mail: no automatic login

    login->email_txt->setText(kEmail);
    login->MFPassword_ti->setText(QStringLiteral("secret"));
    login->MFLLogin_btn->click();
    QVERIFY(rig.runUntil([&] { return d->myInvitations_list->count() == 2; }));
    QVERIFY(d->dashboardSection->isVisible());
    QCOMPARE(rig.app->o_userSettings.get(u"lastEmail").toString(), kEmail);
    QVERIFY(rows(d->myInvitations_list).at(0).startsWith(QStringLiteral("SMITH deposition"))); // newest first
    d->txt_InviteSearch->setText(QStringLiteral("smith"));
    QCOMPARE(d->myInvitations_list->count(), 1);

    // The invitation's files: group 4 sees only its own shared file.
    d->myInvitations_list->setCurrentRow(0);
    ExhibitBrowser *b = d->vg_Exhibits;
    QVERIFY(rig.runUntil([&] { return b->a_SharedFiles.sourceCount() == 2 && b->a_SubmittedFiles.sourceCount() == 1; }));
    QCOMPARE(b->fileView(), ExhibitBrowser::SHARED);
    QCOMPARE(b->offeredViews(), QStringList({ExhibitBrowser::SHARED, ExhibitBrowser::SUBMITTED, ExhibitBrowser::MINE}));
    QCOMPARE(b->Files_li->count(), 1);
    QVERIFY(b->Files_li->item(0)->text().startsWith(QStringLiteral("Contract <b>draft</b>.pdf")));
    b->setFileView(ExhibitBrowser::SUBMITTED);
    QCOMPARE(b->Files_li->count(), 1); // submitted files are never filtered by group
    b->setFileView(ExhibitBrowser::SHARED);
    const int getShared = rig.dashboard.callsOf(QStringLiteral("getSharedFiles")).size();
    d->myInvitations_list->setCurrentRow(-1);
    d->myInvitations_list->setCurrentRow(0); // the same key again: nothing reloads
    QCOMPARE(rig.dashboard.callsOf(QStringLiteral("getSharedFiles")).size(), getShared);

    // Export: the calendar's editor opens on the invitation's entry.
    QVERIFY(rig.runUntil([&] { return d->InviteExport_btn->isEnabled(); }));
    d->InviteExport_btn->click();
    auto *editor = qobject_cast<dev::CalendarEventEditor *>(calendar.editor());
    QVERIFY(editor);
    const dev::CalendarEvent entry = editor->event();
    QCOMPARE(entry.startDate.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc()));
    QCOMPARE(entry.endDate.toUTC(), QDateTime(QDate(2026, 3, 1), QTime(15, 0), QTimeZone::utc()));
    QCOMPARE(entry.alarms, QList<int>{-300});
    QCOMPARE(entry.title, QStringLiteral("Smith v. Jones - Ann Witness"));
    QCOMPARE(entry.location, QStringLiteral("Acme Reporting"));
    QCOMPARE(entry.url, QStringLiteral("http://acme.example/emaillogin/?dskey=") + kKey);
    QVERIFY(entry.notes.endsWith(entry.url));
    editor->close();

    // Preview page 2.
    b->selectRow(0);
    b->openSelected();
    QVERIFY(b->Preview_vg->isVisible());
    QCOMPARE(b->FileName_lbl->textFormat(), Qt::PlainText);
    QVERIFY(b->page_btn->isVisible());
    QVERIFY(rig.runUntil([&] { return b->Preview_scr->hasImage(); }));
    b->showPage(2);
    QVERIFY(rig.runUntil([&] { return b->Preview_scr->hasImage(); }));
    QCOMPARE(b->Preview_scr->image().pixelColor(10, 10), QColor(Qt::green));
    const int fetches = b->cache->fetches();
    b->showPage(1); // cached: not fetched again
    QVERIFY(b->Preview_scr->hasImage());
    QCOMPARE(b->cache->fetches(), fetches);

    // Save, with the progress texts; the button stays away while it runs.
    QVERIFY(b->save2_btn->isVisibleTo(b));
    b->save();
    QCOMPARE(b->lbl_Save->text(), QStringLiteral("Downloading 1 of 3"));
    QVERIFY(!b->save2_btn->isVisibleTo(b));
    b->backToList();
    b->openSelected();
    QVERIFY(!b->save2_btn->isVisibleTo(b)); // the same exhibit is still being saved
    QStringList texts;
    QVERIFY(rig.runUntil([&] {
        if (texts.isEmpty() || texts.last() != b->lbl_Save->text())
            texts << b->lbl_Save->text();
        return b->lbl_Save->text() == QStringLiteral("File saved.");
    }));
    for (const QString &t : std::as_const(texts))
        QVERIFY2(t != QStringLiteral("Downloading 0 of 3"), qPrintable(texts.join(u'|')));
    QCOMPARE(rig.app->sf_Save->fileList().size(), 1);

    // The browser's full screen hides the invitations and Back.
    b->enterFullScreen();
    QVERIFY(!d->vg_Invites->isVisible());
    QVERIFY(!d->DashboardBack_btn->isVisible());
    b->leaveFullScreen();
    QVERIFY(d->vg_Invites->isVisible());
    QVERIFY(d->DashboardBack_btn->isVisible());

    // Join fills the key step; Back returns to the dashboard and asks again.
    const int asked = rig.dashboard.callsOf(QStringLiteral("getMeetingsByEmail")).size();
    d->InviteJoin_btn->click();
    QVERIFY(w->keyStep->isVisible());
    QCOMPARE(w->yourToken_ti->text(), kKey);
    w->back_btn->click();
    QVERIFY(d->dashboardSection->isVisible());
    QCOMPARE(w->yourToken_ti->text(), kKey);
    QVERIFY(rig.runUntil([&] { return rig.dashboard.callsOf(QStringLiteral("getMeetingsByEmail")).size() == asked + 1; }));

    // Quit, stop the peer, start again: Saved Files lists it and the viewer reads it.
    rig.peer.service.deleteLater();
    rig.restart();
    w = rig.welcome();
    QVERIFY(w);
    w->showMainMenu();
    QVERIFY(w->btn_SavedFiles->isVisibleTo(w));
    w->btn_SavedFiles->click();
    QCOMPARE(w->li_SavedFiles->count(), 1);
    QCOMPARE(w->li_SavedFiles->item(0)->text(), QStringLiteral("Contract <b>draft</b>.pdf"));
    w->li_SavedFiles->setCurrentRow(0);
    w->openFile_btn->click();
    auto *viewer = qobject_cast<ExhibitViewer *>(rig.app->navigator()->activeView());
    QVERIFY(viewer);
    QCOMPARE(viewer->pageCount(), 3);
    QVERIFY(viewer->page_btn->isVisibleTo(viewer));
    QVERIFY(viewer->Preview_scr->hasImage());
    QCOMPARE(viewer->Preview_scr->image().pixelColor(10, 10), QColor(Qt::red));
    viewer->loadPage(3);
    QCOMPARE(viewer->Preview_scr->image().pixelColor(10, 10), QColor(Qt::blue));
    viewer->zoomTo(250);
    QVERIFY(!viewer->zoom.fitted());
    QCOMPARE(viewer->Preview_scr->contentSize(), QSize(1000, 1250));
    viewer->loadPage(2); // a page change at natural size shows 100 %
    QCOMPARE(viewer->zoomSlider->selectedZoom(), 100);
    QCOMPARE(viewer->Preview_scr->contentSize(), QSize(400, 500));
    viewer->pinch(100); // 400 * 100 is past the bound: ignored
    QCOMPARE(viewer->zoomSlider->selectedZoom(), 100);
    viewer->fit();
    QVERIFY(viewer->zoom.fitted());
    viewer->togglePages();
    QVERIFY(viewer->sp_Pages);
    QCOMPARE(viewer->sp_Pages->items(), QStringList({"1", "2", "3"}));
    viewer->setFullScreen(true); // closes the page list; leaving does not reopen it
    QVERIFY(!viewer->co_Pages);
    QVERIFY(!viewer->bottomBar->isVisible());
    viewer->setFullScreen(false);
    QVERIFY(!viewer->co_Pages);
    QVERIFY(viewer->bottomBar->isVisible());
    viewer->exit();
    QVERIFY(rig.welcome());

    // A saved id the store does not know: no page, no page button.
    rig.app->navigator()->pushView(QStringLiteral("ExhibitViewer"), Value(QStringLiteral("Depo_999")));
    viewer = qobject_cast<ExhibitViewer *>(rig.app->navigator()->activeView());
    QVERIFY(viewer);
    QVERIFY(!viewer->Preview_scr->hasImage());
    QVERIFY(!viewer->page_btn->isVisibleTo(viewer));
}

void TestExhibitDashboard::answersForAnEarlierInvitationAreDropped()
{
    DashboardRig rig;
    QVERIFY(rig.up);
    const qint64 a = rig.peer.service.addSplitFile(QStringLiteral("a.png"), ExhibitPeer::png(10, 10, Qt::red), {});
    rig.credentials->setDepositionFiles(QStringLiteral("k1"), {rig.peer.service.record(a)}, {});
    rig.credentials->setDepositionFiles(QStringLiteral("k2"), {}, {});
    // k1's answer comes late, after k2 was selected.
    auto *b = new ExhibitBrowser;
    b->setData(false, Value::record({{"canDownloadShared", true}, {"dsKey", "k1"}}));
    b->setData(false, Value::record({{"canDownloadShared", true}, {"dsKey", "k2"}}));
    QVERIFY(rig.runUntil([&] { return rig.dashboard.callsOf(QStringLiteral("getSharedFiles")).size() == 2; }));
    rig.runUntil([] { return false; }, 300);
    QCOMPARE(b->a_SharedFiles.sourceCount(), 0);
    // "My Files" names an account only after its login: the fixture refuses another's address.
    b->setData(false, Value::record({{"email", "mallory@example.com"}}));
    QVERIFY(rig.runUntil([&] { return !rig.dashboard.callsOf(QStringLiteral("exhibitFilesByEmail")).isEmpty(); }));
    rig.runUntil([] { return false; }, 300);
    QCOMPARE(b->a_UserFiles.sourceCount(), 0);
    delete b;
}

// A PDF still splitting is previewed in its loading state; the status is
// asked about once a second on the app clock, and its 100 fetches the list
// again, whose record now has its pages.
void TestExhibitDashboard::finishedSplitFetchesTheRecordAgain()
{
    DashboardRig rig;
    QVERIFY(rig.up);
    const qint64 id = rig.peer.service.addFile(QStringLiteral("scan.pdf"), ExhibitPeer::pdf(2));
    Value splitting = rig.peer.service.record(id);
    splitting.set(ExhibitRecord::XF_Pages, Value(0.0));
    rig.credentials->setDepositionFiles(kKey, {splitting}, {});
    auto *b = new ExhibitBrowser;
    b->resize(800, 600);
    b->show();
    b->setData(false, Value::record({{"canDownloadShared", true}, {"dsKey", kKey}}));
    QVERIFY(rig.runUntil([&] { return b->Files_li->count() == 1; }));
    b->selectRow(0);
    b->openSelected();
    QVERIFY(b->splitWatching());
    QVERIFY(b->loadPage_bi->isVisibleTo(b));
    QVERIFY(rig.runUntil([&] { return !rig.peer.service.file(id)->splitting; }));
    rig.credentials->setDepositionFiles(kKey, {rig.peer.service.record(id)}, {});
    const int polls = b->splitPolls();
    QVERIFY(rig.runUntil([&] { return b->Preview_scr->hasImage(); }));
    QCOMPARE(rig.dashboard.callsOf(QStringLiteral("getSharedFiles")).size(), 2);
    QVERIFY(!b->splitWatching());
    QVERIFY(b->splitPolls() <= polls + 2); // paced, not once a frame
    QCOMPARE(ExhibitRecord::pageCount(*b->o_previewExhibit), 2);
    QVERIFY(b->page_btn->isVisibleTo(b));
    delete b;
}

void TestExhibitDashboard::saveNeedsRoom_data()
{
    QTest::addColumn<double>("size"); // < 0: the record declares none
    QTest::addColumn<qint64>("free");
    QTest::addColumn<bool>("offered");
    QTest::addRow("no size, room for 1000000") << -1.0 << qint64(1000000) << true;
    QTest::addRow("no size, one byte short") << -1.0 << qint64(999999) << false;
    QTest::addRow("declared size fits") << 5000.0 << qint64(5000) << true;
    QTest::addRow("declared size does not") << 5001.0 << qint64(5000) << false;
}

// The Save button by the store's room; a view stays when setData offers none.
void TestExhibitDashboard::saveNeedsRoom()
{
    QFETCH(double, size);
    QFETCH(qint64, free);
    QFETCH(bool, offered);
    DashboardRig rig;
    QVERIFY(rig.up);
    Value r = Value::record({{"XF_ID", 77.0}, {"XFUser_Filename", "a.png"}, {"XF_Pages", 1.0}});
    if (size >= 0)
        r.set(ExhibitRecord::XF_Filesize, Value(size));
    rig.credentials->setDepositionFiles(kKey, {}, {r});
    auto *b = new ExhibitBrowser;
    b->setData(false, Value::record({{"canDownloadSubmitted", true}, {"dsKey", kKey}}));
    QCOMPARE(b->fileView(), ExhibitBrowser::SUBMITTED);
    QVERIFY(rig.runUntil([&] { return b->Files_li->count() == 1; }));
    SavedFiles::forApplication(*rig.app)->setFreeSpaceProbe([free] { return free; });
    b->selectRow(0);
    b->openSelected();
    QCOMPARE(b->save2_btn->isVisibleTo(b), offered);
    b->setData(false, Value::record({{"dsKey", kKey}})); // nothing offered: the view stays
    QCOMPARE(b->fileView(), ExhibitBrowser::SUBMITTED);
    QVERIFY(!b->Preview_vg->isVisibleTo(b));
    delete b;
}

QTEST_MAIN(TestExhibitDashboard)
#include "tst_ExhibitDashboard.moc"
