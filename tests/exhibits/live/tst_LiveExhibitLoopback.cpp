// A live exhibit between two participants of one scripted deposition over
// loopback, with the page images from the file-storage peer: Dana starts a
// four-page exhibit from the exhibit browser's start form; the markup object
// holds page_1..page_4 and the meeting state the five Exhibit pairs; Walt's
// panel shows the page images, follows Dana to page 3 and sees her
// highlight; Dana stamps the exhibit and stops it, which closes
// both panels. Walt, without the exhibit right, is refused by the server.
#include "LiveRig.h"
#include "MediaServer.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerSharedObject.h"
#include "AppSharedDataMgr.h"
#include "SharedPageData.h"
#include "display/Container.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"
#include "exhibits/ExhibitBrowser.h"
#include "exhibits/ExhibitFileTransfer.h"
#include "exhibits/ExhibitScreens.h"
#include "exhibits/ExhibitStarter.h"
#include "exhibits/live/StageView.h"
#include "session/ui/MultiUserList.h"
#include "shell/StandInScreen.h"
#include "ui/Callout.h"
#include "ui/SpinnerList.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using amf::Value;

namespace {
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return a.isValid() && qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}
mediaserver::ServerSharedObject *markupObject(LiveRig &r)
{
    const QString name = markup::AppSharedDataMgr::getSafeSharedObjectName(ExhibitRecord::fileName(r.record));
    return r.rig.app->sharedObject(name);
}
// Dana's browser, previewing the exhibit, with the start form open.
std::unique_ptr<ui::View> openStartForm(LiveRig &r)
{
    exhibits::registerScreens();
    std::unique_ptr<ui::View> view(StandInScreen::createWithData(
        QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}, {"record", Value::record()}})));
    auto *b = qobject_cast<ExhibitBrowser *>(view.get());
    b->resize(900, 600);
    b->show();
    if (!r.waitFor([&] { return b->a_SharedFiles.sourceCount() == 1; }))
        return nullptr;
    b->selectRow(0);
    b->openSelected();
    b->startExhibit_btn->click();
    return view;
}
} // namespace

class tst_LiveExhibitLoopback : public QObject {
    Q_OBJECT
private slots:
    void startFollowMarkStampStop();
    void participantWithoutTheRightIsRefused();
    void shownBeforeKeepsItsMarkup();
    void badInputLeavesThePanelUsable();
};

void tst_LiveExhibitLoopback::startFollowMarkStampStop()
{
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &a = *r.a->endpoint, &b = *r.b->endpoint;
    QVERIFY(a.canExhibit);

    // The start form: the title up to the file name's first ".", Dana marked.
    std::unique_ptr<ui::View> view = openStartForm(r);
    QVERIFY(view);
    auto *browser = qobject_cast<ExhibitBrowser *>(view.get());
    QVERIFY(browser->co_StartExhibit);
    QCOMPARE(browser->ti_Title->text(), QStringLiteral("lease"));
    QCOMPARE(browser->li_UserList->selectedList(), a.userID());
    browser->ti_Title->setText(QStringLiteral("Lease"));
    const int walt = [&] {
        for (int i = 0; i < browser->li_UserList->count(); ++i)
            if (browser->li_UserList->rowsModel().rows().value(i).data == b.userID())
                return i;
        return -1;
    }();
    QVERIFY(walt >= 0);
    browser->li_UserList->tapRow(walt);
    browser->btn_StartNow->click();

    // The markup object's page records, then the meeting state.
    QVERIFY(r.waitFor([&] { return r.panelA.started == 1 && r.panelB.started == 1; }));
    mediaserver::ServerSharedObject *so = markupObject(r);
    QVERIFY(so);
    for (int n = 1; n <= 4; ++n) {
        const auto page = markup::SharedPageData::fromValue(so->slot(markup::SharedPageData::slotName(n)));
        QVERIFY2(page, qPrintable(QString::number(n)));
        QVERIFY(page->backgroundURL.endsWith(QStringLiteral("&page=%1").arg(n)));
        QVERIFY(page->backgroundURL.contains(QStringLiteral("/nstorage/exhibitImage.php?xf=")));
        QCOMPARE(page->backgroundWidth, 120.0);
    }
    QVERIFY(so->slot(QStringLiteral("page_5")).isUndefined());
    const Value state = r.rig.meeting->meetingState();
    QCOMPARE(state[u"Exhibit"].toString(), QStringLiteral("Start Exhibit"));
    QCOMPARE(state[u"Exhibit_Controller"].toString(), a.userID());
    QCOMPARE(state[u"Exhibit_Title"].toString(), QStringLiteral("Lease"));
    QCOMPARE(state[u"Exhibit_File"][u"XF_Filehash"].toString(), r.record[u"XF_Filehash"].toString());
    QCOMPARE(state[u"Exhibit_Editors"].toString(), a.userID() + u',' + b.userID());
    QVERIFY(!browser->co_StartExhibit || !browser->co_StartExhibit->isOpen());

    // Walt's panel shows page 1's picture; he may mark it up.
    QVERIFY(r.waitFor([&] { return near(r.panelB.pageColour(), kPageColours[0]); }));
    QVERIFY(r.panelB.panel->canEdit());
    QVERIFY(r.panelB.panel->b_ShowPages);
    QCOMPARE(r.panelB.panel->page_btn->text(), QStringLiteral("Page 1"));
    QVERIFY(a.exhibitObject()[u"isController"].toBool());
    QVERIFY(!b.exhibitObject()[u"isController"].toBool());

    // Dana turns to page 3; Walt follows.
    QVERIFY(r.waitFor([&] { return near(r.panelA.pageColour(), kPageColours[0]); }));
    r.panelA.panel->togglePageList();
    QCOMPARE(r.panelA.panel->sp_Pages->items().size(), 4);
    r.panelA.panel->sp_Pages->setSelectedIndex(2);
    QVERIFY(r.waitFor([&] { return near(r.panelB.pageColour(), kPageColours[2]); }));
    QCOMPARE(r.panelB.panel->page_btn->text(), QStringLiteral("Page 3"));

    // Dana draws a highlight with the rectangle tool; Walt sees it.
    r.panelA.panel->toolButtonPressed(QStringLiteral("rect"));
    markup::Whiteboard *boardA = r.panelA.board();
    QVariantMap highlight = boardA->getToolSettings(QStringLiteral("rect"));
    // Over the middle of the page, which sits in the middle of the area.
    const markup::DisplayObject *pageA = boardA->backgroundImage();
    const QPointF corner(pageA->x() + 30, pageA->y() + 30);
    highlight.insert({{"id", "hl-1"}, {"className", "rect"}, {"x", corner.x()}, {"y", corner.y()}, {"width", 60}, {"height", 30}});
    const QString made = *boardA->createShape(highlight);
    markup::ShapeEvent drawn(markup::ShapeEvent::SHAPE_PROPS_CHANGED, true, false, made);
    boardA->dispatchEvent(drawn);
    QVERIFY(r.waitFor([&] { return r.panelB.board() && r.panelB.board()->doesShapeExist(made); }));
    const QImage seen = markup::Stage::renderNode(*r.panelB.board()->drawingArea(), 1, QSize(900, 700));
    const markup::DisplayObject *bg = r.panelB.board()->backgroundImage();
    QVERIFY(bg);
    QVERIFY(qAbs(bg->x() - pageA->x()) < 1 && qAbs(bg->y() - pageA->y()) < 1);
    const QPointF inMark = corner + QPointF(30, 15);
    const QColor marked = seen.pixelColor(inMark.toPoint());
    // Translucent yellow over the blue page: red and green rise, blue falls.
    QVERIFY2(marked.red() > kPageColours[2].red() + 40 && marked.green() > kPageColours[2].green() + 40
                 && marked.blue() < kPageColours[2].blue(),
             qPrintable(marked.name()));

    QDir().mkpath(QStringLiteral(TELL_BINARY_DIR "/screenshots"));
    r.panelB.panel->grab().save(QStringLiteral(TELL_BINARY_DIR "/screenshots/live-exhibit-panel.png"));

    // Stamp: the stamp tool armed with the title, the witness and today's date.
    r.panelA.panel->stampExhibit();
    QCOMPARE(boardA->selectedTool(), QStringLiteral("exhibitStamp"));
    const QVariantMap stamp = boardA->getToolSettings(QStringLiteral("exhibitStamp"));
    QCOMPARE(stamp.value("exhibitName").toString(), QStringLiteral("Lease"));
    QCOMPARE(stamp.value("exhibitWitness").toString(), QStringLiteral("Walt Witness"));
    QCOMPARE(stamp.value("exhibitDate").toString(), QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy")));
    QCOMPARE(stamp.value("exhibitHeading").toString(), QStringLiteral("Defendant"));
    QCOMPARE(r.panelA.panel->shownPage(), QStringLiteral("exhibitStamp"));
    // Walt is no controller: his Stamp and Stop do nothing.
    r.panelB.panel->stampExhibit();
    QVERIFY(r.panelB.board()->selectedTool() != QStringLiteral("exhibitStamp"));
    r.panelB.panel->stopExhibit();

    // Dana's Stop closes both panels.
    r.panelA.panel->stopExhibit();
    QVERIFY(r.waitFor([&] { return !r.panelA.panel && !r.panelB.panel; }));
    QCOMPARE(r.rig.meeting->meetingState()[u"Exhibit"].toString(), QStringLiteral("End Exhibit"));
    QVERIFY(!a.exhibit() && !b.exhibit());
    // The markup stays on the server for the next showing.
    QVERIFY(markupObject(r)->slot(made).isList());
}

// Walt has no exhibit right: the browser offers no Start Exhibit, and a
// start he sends anyway is refused by the server.
void tst_LiveExhibitLoopback::participantWithoutTheRightIsRefused()
{
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &b = *r.b->endpoint;
    QVERIFY(!b.canExhibit);
    r.shell.app->o_MediaServer = &b;
    exhibits::registerScreens();
    std::unique_ptr<ui::View> view(StandInScreen::createWithData(QStringLiteral("ExhibitBrowser"), Value::record({{"inMeeting", true}})));
    auto *browser = qobject_cast<ExhibitBrowser *>(view.get());
    browser->show();
    QVERIFY(r.waitFor([&] { return browser->a_SharedFiles.sourceCount() == 1; }));
    browser->selectRow(0);
    browser->openSelected();
    QVERIFY(!browser->startExhibit_btn->isVisibleTo(browser));

    b.callFMServer(QStringLiteral("sendUpdateMeetingState"), std::nullopt,
                   {ExhibitStarter::meetingStateChange(b.userID(), QStringLiteral("Mine"), r.record, b.userID())});
    QVERIFY(r.waitFor([&] { return r.rig.meeting->log().join(u'\n').contains(QStringLiteral("refused sendUpdateMeetingState Exhibit from ") + b.userID()); }));
    QVERIFY(!r.rig.meeting->meetingState().contains(u"Exhibit_File"));
    QCOMPARE(r.panelB.started, 0);

    // A started exhibit is only its controller's to end: Olga, who may
    // start exhibits, is refused a stop of Dana's.
    MeetingRig::Participant &olga = r.rig.add(QStringLiteral("Olga Opposing"), QStringLiteral("Deposition"));
    QVERIFY(r.rig.join(olga));
    FMSEndpoint &a = *r.a->endpoint;
    ExhibitStarter start(&a, r.record, QStringLiteral("Lease"), QString(), QStringLiteral("https://") + a.domainName);
    QVERIFY(start.start());
    QVERIFY(r.waitFor([&] { return r.panelB.started == 1; }));
    QVERIFY(!r.panelB.panel->canEdit()); // no markup users named
    QVERIFY(r.panelB.panel->toolbox_tg->isHidden());
    olga.endpoint->callFMServer(QStringLiteral("sendUpdateMeetingState"), std::nullopt,
                                {Value::list({Value::record({{"label", "Exhibit"}, {"data", "End Exhibit"}})})});
    QVERIFY(r.waitFor([&] {
        return r.rig.meeting->log().join(u'\n').contains(QStringLiteral("from %1 (not the controller)").arg(olga.endpoint->userID()));
    }));
    QCOMPARE(r.rig.meeting->meetingState()[u"Exhibit"].toString(), QStringLiteral("Start Exhibit"));
    QVERIFY(r.panelB.panel);
}

// The same file shown again in the deposition: page_1 is there, so the start
// writes nothing and the earlier markup stays; another file of the same name
// gets its own page records.
void tst_LiveExhibitLoopback::shownBeforeKeepsItsMarkup()
{
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &a = *r.a->endpoint;
    const QString host = QStringLiteral("https://") + a.domainName;
    {
        ExhibitStarter first(&a, r.record, QStringLiteral("Lease"), a.userID(), host);
        QVERIFY(first.start());
        QVERIFY(r.waitFor([&] { return r.panelA.started == 1; }));
        QVERIFY(first.wrotePages());
    }
    mediaserver::ServerSharedObject *so = markupObject(r);
    // The earlier showing's page 1, marked (its shape list), stays.
    markup::SharedPageData kept = *markup::SharedPageData::fromValue(so->slot(QStringLiteral("page_1")));
    kept.shapeIDs = {QStringLiteral("old-1")};
    so->setSlot(QStringLiteral("page_1"), kept.toValue());
    r.panelA.panel->stopExhibit();
    QVERIFY(r.waitFor([&] { return r.panelA.ended == 1; }));
    {
        ExhibitStarter again(&a, r.record, QStringLiteral("Lease"), a.userID(), host);
        QVERIFY(again.start());
        QVERIFY(r.waitFor([&] { return r.panelA.started == 2; }));
        QVERIFY(!again.wrotePages());
        QCOMPARE(markup::SharedPageData::fromValue(so->slot(QStringLiteral("page_1")))->shapeIDs, QStringList{"old-1"});
    }
    // Another file of the same name (another hash): its pages are written over.
    r.panelA.panel->stopExhibit();
    QVERIFY(r.waitFor([&] { return r.panelA.ended == 2; }));
    Value other = r.record;
    other.set(QStringLiteral("XF_Filehash"), QStringLiteral("other+hash"));
    ExhibitStarter third(&a, other, QStringLiteral("Other"), a.userID(), host);
    QVERIFY(third.start());
    QVERIFY(r.waitFor([&] { return r.panelA.started == 3; }));
    QVERIFY(third.wrotePages());
    const auto rewritten = markup::SharedPageData::fromValue(so->slot(QStringLiteral("page_1")));
    QVERIFY(rewritten->backgroundURL.contains(QStringLiteral("xf=other%2Bhash&page=1")));
    QVERIFY(rewritten->shapeIDs.isEmpty());
}

// A start by a participant the clients do not know, with a file record
// missing its name and page count, then a good exhibit whose page images
// all fail: the panels open, say that the picture did not load, and their
// tools and page list still work.
void tst_LiveExhibitLoopback::badInputLeavesThePanelUsable()
{
    LiveRig r;
    QVERIFY(r.start());
    FMSEndpoint &a = *r.a->endpoint, &b = *r.b->endpoint;
    MeetingRig::Participant &olga = r.rig.add(QStringLiteral("Olga Opposing"), QStringLiteral("Deposition"));
    QVERIFY(r.rig.join(olga));
    const QString olgaId = olga.endpoint->userID();
    olga.endpoint->disconnect(); // gone: nobody knows the controller now
    QVERIFY(r.waitFor([&] { return !b.getUser(olgaId); }));
    r.rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), Value(QStringLiteral("Start Exhibit"))},
                                       {QStringLiteral("Exhibit_Title"), Value(QStringLiteral("Broken"))},
                                       {QStringLiteral("Exhibit_File"), Value::record({{"XF_ID", "not a number"}})},
                                       {QStringLiteral("Exhibit_Editors"), Value(b.userID())}},
                                      olgaId);
    QVERIFY(r.waitFor([&] { return r.panelB.panel && r.panelA.panel; }));
    QVERIFY(!r.panelB.panel->b_ShowPages);
    QVERIFY(r.panelB.panel->canEdit());
    r.panelB.panel->toolButtonPressed(QStringLiteral("pencil"));
    QCOMPARE(r.panelB.board()->selectedTool(), QStringLiteral("pencil"));
    r.panelB.panel->togglePageList();
    QVERIFY(r.panelB.panel->sp_Pages->items().isEmpty());
    // Nobody here controls it: Dana's Stop sends nothing; the server ends it.
    QVERIFY(!a.exhibitObject()[u"isController"].toBool());
    const qsizetype calls = r.rig.meeting->log().size();
    r.panelA.panel->stopExhibit();
    QCOMPARE(r.rig.meeting->log().size(), calls);
    r.rig.meeting->updateMeetingState({{QStringLiteral("Exhibit"), Value(QStringLiteral("End Exhibit"))}});
    QVERIFY(r.waitFor([&] { return !r.panelA.panel && !r.panelB.panel; }));

    r.peer.service.scriptFault(QStringLiteral("exhibitImage"), -1, testpeer::FileStorageService::Fault::ErrorStatus);
    ExhibitStarter start(&a, r.record, QStringLiteral("Lease"), b.userID(), QStringLiteral("https://") + a.domainName);
    QVERIFY(start.start());
    QVERIFY(r.waitFor([&] { return r.panelB.panel && r.panelB.panel->lbl_PageError->isVisibleTo(r.panelB.panel); }));
    QVERIFY(!r.panelB.pageColour().isValid() || r.panelB.pageColour().alpha() == 0);
    r.panelB.panel->toolButtonPressed(QStringLiteral("rect"));
    QCOMPARE(r.panelB.board()->selectedTool(), QStringLiteral("rect"));
    r.panelB.panel->togglePageList();
    QCOMPARE(r.panelB.panel->sp_Pages->items().size(), 4);
}

QTEST_MAIN(tst_LiveExhibitLoopback)
#include "tst_LiveExhibitLoopback.moc"
