// A local realtime session end to end, against the stream-host peer on
// loopback: rows marked by taps, a word searched and jumped to, the
// transcript saved under a cleaned title, listed by the first screen, opened
// in the reader with its marks, its report shared; and with ten stored, a
// save that asks to delete one first.
#include "../../shell/ShellFixture.h"
#include "StenoHost.h"
#include "device/ShareSheet.h"
#include "entry/EntryScreens.h"
#include "entry/Welcome.h"
#include "realtime/ui/RealtimeScreens.h"
#include "realtime/ui/TranscriptLocal.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/overlays/DeleteTranscript.h"
#include "transcript/overlays/KeywordSearchPanel.h"
#include "transcript/overlays/SaveTranscript.h"
#include "transcript/overlays/StenoMarkupSummary.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/reader/ReaderScreens.h"
#include "transcript/reader/TranscriptReader.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoNotice.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace brevaxis::overlays;

namespace {

// The path is fixed at build time through TELL_SOURCE_DIR. If the file cannot be opened the result
// is empty, the host has no session to send, and the tests fail on their wait for 20 rows.
QByteArray caseviewSession()
{
    QFile f(QStringLiteral(TELL_SOURCE_DIR "/tests/realtime/data/caseview-session.hex"));
    return f.open(QIODevice::ReadOnly) ? testing::StenoHost::readHexDump(f.readAll()) : QByteArray();
}

void answer(ui::Callout *question, const char *which)
{
    QVERIFY(question && question->isOpen());
    question->findChild<QPushButton *>(which)->click();
}

// The window can hold several callouts, so the open one is picked by its exact message. Null means
// that none is open with that text, which answer() turns into a failed check.
ui::Callout *openCallout(QWidget *window, const QString &text)
{
    for (auto *c : window->findChildren<ui::Callout *>()) {
        auto *label = c->findChild<QLabel *>("lbl_Message");
        if (c->isOpen() && label && label->text() == text) {
            return c;
        }
    }
    return nullptr;
}

// Runs both ends of the connection in one process: the host plays the session and the application
// connects to it. The application gets the same store through the maker, so tests read what the
// screens write. The destructor resets the maker so that a later session does not get this store.
struct Session {
    ShellFixture f;
    std::shared_ptr<SavedTranscripts> store;
    testing::StenoHost host;

    Session()
    {
        // pushView() looks screens up by name, so the local screen, the first screen and the
        // reader have to be registered before the tests push them.
        entry::registerScreens();
        realtime::registerScreens();
        transcript::registerReaderScreen();
        store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([s = store] { return s; });
        dev::ShareSheet::instance().setOpener([](const QUrl &, const QString &) { return true; });
        // Must be the password that connectLocal() sends. Password, header and script are set
        // before listen(), so they are in place for the first client.
        host.setPassword("secret");
        host.setHeader("SESS01:0:7.1.18.0");
        host.setScript(testing::StenoHost::chunked(caseviewSession(), 1 << 16, 20));
        host.listen();
    }
    ~Session() { meetingApp_Tellarion_Android::setTranscriptStoreMaker(nullptr); }

    // Does not wait for lines: the transcript comes in through the event loop, and callers wait
    // for the rows with a QTRY macro. Null means that the pushed view is missing or of another
    // type.
    TranscriptLocal *connectLocal()
    {
        auto *local = qobject_cast<TranscriptLocal *>(
            f.app->navigator()->pushView(TranscriptLocal::CLASS_NAME, amf::Value::record({{"ip", "127.0.0.1"}})));
        if (!local) {
            return nullptr;
        }
        local->skipTutorial();
        local->connectSocket("127.0.0.1", "secret", host.port());
        return local;
    }
    // Scrolls first, since the rectangle of a row outside the viewport would put the click where
    // it hits nothing; the rectangle is taken after the scroll.
    void tap(Steno *steno, int row)
    {
        StenoText *list = steno->st_Main;
        list->scrollTo(steno->rows()->index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(steno->rows()->index(row)).center());
    }
    SaveTranscript *saveDialog(TranscriptLocal *local)
    {
        local->stenoCtrl->connBtn_hb->save_btn->click();
        return local->saving()->savePopup()->findChild<SaveTranscript *>();
    }
};

} // namespace

class TestSavedTranscriptSession : public QObject {
    Q_OBJECT
private slots:
    void liveToSavedToReader()
    {
        Session s;
        TranscriptLocal *local = s.connectLocal();
        QVERIFY(local);
        Steno *steno = local->stenoCtrl;
        QTRY_VERIFY_WITH_TIMEOUT(steno->rows()->length() >= 20, 15000);
        // Incoming lines would otherwise keep pulling the list to its end, away from the rows
        // being tapped and looked at.
        steno->connBtn_hb->setAutoScroll(false);

        // Three adjacent rows marked by taps, stored under the screen's id.
        for (int row : {2, 3, 4}) {
            s.tap(steno, row);
        }
        // Live marks reach the store with the taps, before any save, keyed by the row's index as
        // text.
        QCOMPARE(s.store->getAllHighlights(local->s_HighlightID).keys(), (QStringList{"2", "3", "4"}));

        // A word searched, its row shown.
        auto *tools = StenoSearchAndReport::of(steno);
        QVERIFY(tools);
        steno->connBtn_hb->keySearch_btn->setChecked(true);
        QVERIFY(tools->search_vb()->setCurrentWord("train"));
        QCOMPARE(tools->search_vb()->lst_Location->count(), 1);
        QCOMPARE(tools->search_vb()->lst_Location->item(0)->text(), QString("10:30:20"));
        // Sent to the far end first, so that row 0 showing afterwards is the work of the jump.
        steno->st_Main->scrollToBottom();
        emit tools->search_vb()->lst_Location->itemClicked(tools->search_vb()->lst_Location->item(0));
        QTRY_VERIFY(steno->st_Main->viewport()->rect().intersects(steno->st_Main->visualRect(steno->rows()->index(0))));
        steno->connBtn_hb->keySearch_btn->setChecked(false);

        // Saved as "a/b:c": the choice "save" only; the notice once stored.
        SaveTranscript *dialog = s.saveDialog(local);
        QVERIFY(!dialog->saveNow_rb->isHidden() && dialog->exportRTF_rb->isHidden());
        dialog->ti_TranscriptTitle->setText("a/b:c");
        dialog->saveNow_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(s.store->transcriptList().size(), 1);
        QCOMPARE(s.store->transcriptList().first()[u"label"].toString(), QString("abc"));
        QVERIFY(steno->connBtn_hb->saveNotice()->isOpen());
        QCOMPARE(steno->connBtn_hb->saveNotice()->text(), QString("Transcript saved."));
        const QString id = local->transcriptId();
        QVERIFY(!id.isEmpty());

        // Leave: stored again with every line since.
        local->exitClicked();
        answer(openCallout(s.f.window(), "Are you sure you want to exit?"), "btn_Yes");
        QTRY_VERIFY(s.f.app->navigator()->activeView() != local);

        // The first screen lists it; the reader opens it with its marks.
        auto *welcome = qobject_cast<entry::Welcome *>(s.f.app->navigator()->pushView("Welcome"));
        QVERIFY(welcome);
        welcome->openSavedDepositions();
        const auto listed = welcome->li_Transcripts->findItems("abc", Qt::MatchExactly);
        // The transcript was stored twice, by the save and on leaving; one entry shows that the
        // second time updated the first instead of adding another.
        QCOMPARE(listed.size(), 1);
        welcome->li_Transcripts->setCurrentItem(listed.first());
        welcome->loadStored_btn->click();
        auto *reader = qobject_cast<TranscriptReader *>(s.f.app->navigator()->activeView());
        QVERIFY(reader);
        QCOMPARE(reader->stenoCtrl->rows()->length(), s.store->readTranscript(id).size());
        QList<int> marked;
        for (int i = 0; i < reader->stenoCtrl->rows()->length(); ++i) {
            if (reader->stenoCtrl->rows()->at(i).marked()) {
                marked << i;
            }
        }
        QCOMPARE(marked, (QList<int>{2, 3, 4}));

        // The report with one line before and after: one block, shared as CRLF.
        reader->tools()->getStenoMarkupDetails(1, 1);
        reader->stenoCtrl->connBtn_hb->report_btn->setChecked(true);
        StenoMarkupSummary *report = reader->tools()->report()->summary();
        QTRY_VERIFY(report->isVisible());
        // Marks on rows 2 to 4 with one row on each side give rows 1 to 5, a single block.
        // Separate blocks would be parted by two empty lines, which is what the split looks for.
        const QStringList blocks = report->summaryText().split("\n\n\n");
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(report->summaryText().count('\n'), 2 + 5); // stamp, empty line, 1 + 3 + 1 lines
        report->btn_HighlightReport->click();
        QFile txt(s.f.dir.filePath("TranscriptMarkup.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QByteArray bytes = txt.readAll();
        // The file must be exactly the shown text after conversion, so the report on screen and
        // the shared copy cannot differ.
        QCOMPARE(bytes, MarkupReport::fileBytes(report->summaryText()));
        QVERIFY(bytes.contains("\r\n") && !bytes.contains("\n\n") && !bytes.startsWith("\xef\xbb\xbf"));
        // \xc3\xa9 is the UTF-8 form of é, so the accent sent by the host has come through the
        // store and the reader intact.
        QVERIFY(bytes.contains("Ren\xc3\xa9 Dubois"));
        reader->btn_Exit->click();
        answer(reader->exitQuestion(), "btn_Yes");
        QTRY_VERIFY(s.f.app->navigator()->activeView() != reader);
    }

    void fullStoreAsksToDeleteFirst()
    {
        Session s;
        for (int i = 0; i < 10; ++i) {
            // Each create is checked, since one that failed would leave room and the save would
            // then not ask.
            QVERIFY(s.store->createTranscript(QStringLiteral("kept %1").arg(i), {}) != SavedTranscripts::ERROR_ID);
        }
        TranscriptLocal *local = s.connectLocal();
        QTRY_VERIFY_WITH_TIMEOUT(local->stenoCtrl->rows()->length() >= 20, 15000);
        SaveTranscript *dialog = s.saveDialog(local);
        dialog->saveNow_rb->setChecked(true);
        dialog->ok_btn->click();
        auto *del = local->saving()->deletePopup()->findChild<DeleteTranscript *>();
        QVERIFY(del);
        QVERIFY(!local->stenoCtrl->connBtn_hb->saveNotice()->isOpen());
        // Row 0 is the first one stored, Depo_1, as the check on its meta below shows.
        del->li_Transcripts->setCurrentRow(0);
        del->deleteStored_btn->click();
        answer(del->question(), "btn_Yes");
        // A second store over the same directory reads what is on disk, not what the first holds
        // in memory: 10 - 1 deleted + 1 saved = 10.
        SavedTranscripts disk{storage::Storage(s.f.dir.path())};
        QCOMPARE(disk.transcriptList().size(), 10);
        QVERIFY(disk.getTranscriptMeta("Depo_1").keys().isEmpty());
        QVERIFY(!disk.readTranscript(local->transcriptId()).isEmpty());
        QVERIFY(local->stenoCtrl->connBtn_hb->saveNotice()->isOpen());
    }
};

// The class with Q_OBJECT sits in a .cpp file, so its moc output has to be included below.
QTEST_MAIN(TestSavedTranscriptSession)
#include "tst_SavedTranscriptSession.moc"
