// The transcript screens' overlays over the real application object, store
// and files: the save flow with its dialogs, the delete dialog of a full
// store, and the markup report with its settings, clearing and sharing.
#include "../../shell/ShellFixture.h"
#include "../RecordingShareSheet.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptTitle.h"
#include "transcript/overlays/DeleteTranscript.h"
#include "transcript/overlays/MarkupReportOpener.h"
#include "transcript/overlays/MarkupReportSource.h"
#include "transcript/overlays/SaveTranscript.h"
#include "transcript/overlays/StenoMarkupSettings.h"
#include "transcript/overlays/StenoMarkupSummary.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "shell/MessagePopup.h"
#include "ui/SpinnerList.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace brevaxis::overlays;
using Kind = TranscriptSaveFlow::Outcome::Kind;

namespace {

QList<MobileLineObject> lines(int n)
{
    QList<MobileLineObject> out;
    for (int i = 0; i < n; ++i) {
        out << MobileLineObject(amf::Value::record({{"buffer", QStringLiteral("line %1").arg(i)},
                                                    {"pagenum", 2},
                                                    {"linenum", i + 1},
                                                    {"timestamp", QStringLiteral("09:00:%1").arg(i, 2, 10, QChar('0'))}}));
    }
    return out;
}

// Searches the popup's whole child tree for the first T. A missing popup and a popup without such
// a child both give null.
template <typename T>
T *in(QWidget *popup)
{
    return popup ? popup->findChild<T *>() : nullptr;
}

// The question callout's answer button.
void answer(ui::Callout *question, const QString &which)
{
    // A failed QVERIFY returns from this helper only; the test function goes on after the call,
    // although it is already recorded as failed.
    QVERIFY(question && question->isOpen());
    auto *button = question->findChild<QPushButton *>(which == "Yes" ? "btn_Yes" : "btn_No");
    QVERIFY(button);
    button->click();
}

// A transcript screen as the report sees it: rows with marks.
class Source : public MarkupReportSource {
public:
    QList<MobileLineObject> rows = lines(9);
    int before = 0, after = 0;
    int clears = 0;
    bool reader = false;
    QList<MarkupRecord> getStenoMarkupDetails(int b, int a) override
    {
        before = b;
        after = a;
        return MarkupReport::getStenoMarkupDetails(rows, b, a, MobileLineObject::MODE_PAGE);
    }
    int linesBefore() const override { return before; }
    int linesAfter() const override { return after; }
    // The counter lets a test tell a declined question (0) from one clearing (1).
    void clearAllHighlights() override
    {
        ++clears;
        for (auto &r : rows) {
            r.setMarked(false);
        }
    }
    // Decides whether the report offers its share button, so a test sets the flag before opening
    // the report.
    bool sharesReport() const override { return reader; }
};

// Declaration order matters: members are built top to bottom and later ones are handed earlier
// ones, storage before store and exporter, then flow, then runner. Destruction runs backwards, so
// the fixture goes last. The callbacks capture this, so a rig must stay where it was built.
struct SaveRig {
    ShellFixture f;
    storage::Storage storage{f.dir.path()};
    SavedTranscripts store{storage};
    RecordingShareSheet sheet;
    TranscriptExport exporter{storage, sheet};
    TranscriptSaveFlow flow;
    QList<MobileLineObject> rows = lines(3);
    int notices = 0;
    TranscriptSaveRunner runner;
    QPushButton *saveButton;

    // The rows are fetched through a callback when the runner asks, so it sees them as they are
    // then. The button is a child of the fixture's screen, which deletes it.
    explicit SaveRig(TranscriptSaveFlow::Screen screen)
        : flow(screen, store), runner(flow, store, exporter, [this] { return rows; }, [] { return QStringLiteral("pagenum"); }),
          saveButton(new QPushButton(QStringLiteral("Save"), f.screen))
    {
        runner.setNotice([this] { ++notices; });
    }
    // Goes through the runner and digs the dialog out of its popup. Tests take the pointer afresh
    // after each call, since the popup can be replaced.
    SaveTranscript *open()
    {
        runner.saveTranscript(f.screen, saveButton);
        return in<SaveTranscript>(runner.savePopup());
    }
};

} // namespace

// Each slot builds its own fixture and store. Ids such as Depo_11 are checked by value, which
// works only if the store starts empty.
class TestTranscriptOverlays : public QObject {
    Q_OBJECT
private slots:
    void saveDialogChoicesByScreen()
    {
        SaveRig local(TranscriptSaveFlow::Screen::LocalRealtime);
        SaveTranscript *dialog = local.open();
        QVERIFY(dialog);
        // isHidden() reads the widget's own flag; isVisible() would also depend on whether the
        // popup around it is on screen.
        QVERIFY(!dialog->saveNow_rb->isHidden());
        QVERIFY(dialog->exportRTF_rb->isHidden());
        QCOMPARE(dialog->ti_TranscriptTitle->text(), TranscriptTitle::dated());
        // A second save button tap replaces the open dialog.
        QPointer<ui::Popup> first = local.runner.savePopup();
        local.open();
        // The QPointer turns null if the replaced popup was deleted, so both deleted and merely
        // closed pass.
        QVERIFY(!first || !first->isOpen());

        SaveRig reader(TranscriptSaveFlow::Screen::Reader);
        dialog = reader.open();
        QVERIFY(dialog->saveNow_rb->isHidden());
        QVERIFY(!dialog->exportHTML_rb->isHidden());
        // OK with no choice only takes the title.
        dialog->ok_btn->click();
        QCOMPARE(reader.runner.lastOutcome().kind, Kind::Nothing);
    }

    void saveShowsTheNoticeOnceStored()
    {
        SaveRig rig(TranscriptSaveFlow::Screen::RemotePane);
        SaveTranscript *dialog = rig.open();
        // The slash and the colon are dropped from the title: "a/b:c" is stored as "abc".
        dialog->ti_TranscriptTitle->setText("a/b:c");
        dialog->saveNow_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(rig.notices, 1);
        QCOMPARE(rig.store.transcriptList().first()[u"label"].toString(), QString("abc"));
        // Read back from disk by a second store.
        SavedTranscripts disk{rig.storage};
        QCOMPARE(disk.readTranscript(rig.flow.storeId()).size(), 3);

        // Cancel changes nothing.
        dialog = rig.open();
        dialog->ti_TranscriptTitle->setText("other");
        dialog->cancel_btn->click();
        QCOMPARE(rig.flow.currentTitle(), QString("abc"));
    }

    void failedSaveShowsTheErrorAndNoNotice()
    {
        SaveRig rig(TranscriptSaveFlow::Screen::RemotePane);
        // A fresh store has written nothing; the file's place is taken by a directory.
        QVERIFY(!QFileInfo::exists(rig.f.dir.filePath("Transcripts.dat")));
        // A directory of that name cannot be opened for writing as a file, so the save has to
        // fail.
        QVERIFY(QDir(rig.f.dir.path()).mkdir("Transcripts.dat"));
        SaveTranscript *dialog = rig.open();
        dialog->saveNow_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(rig.notices, 0);
        QCOMPARE(rig.runner.lastOutcome().kind, Kind::Failed);
        MessagePopup *error = nullptr;
        for (auto *p : rig.f.window()->findChildren<MessagePopup *>()) {
            if (p->isOpen()) {
                error = p;
            }
        }
        QVERIFY(error);
        QVERIFY(error->lbl_Message->text().contains("Transcripts.dat"));
        QVERIFY(rig.flow.storeId().isEmpty());
    }

    void fullStoreAsksToDeleteFirst()
    {
        SaveRig rig(TranscriptSaveFlow::Screen::RemotePane);
        // Ten transcripts fill the store. Their ids run from Depo_1 to Depo_10, as the checks on
        // Depo_4 and Depo_11 below bear out.
        for (int i = 0; i < 10; ++i) {
            rig.store.createTranscript(QStringLiteral("stored %1").arg(i), lines(1));
        }
        const auto saveOnce = [&] {
            SaveTranscript *dialog = rig.open();
            dialog->saveNow_rb->setChecked(true);
            dialog->ok_btn->click();
            return in<DeleteTranscript>(rig.runner.deletePopup());
        };
        // Cancelling stores nothing and shows nothing.
        DeleteTranscript *del = saveOnce();
        QVERIFY(del);
        QVERIFY(del->lbl_Heading->text().contains("10"));
        QCOMPARE(del->li_Transcripts->count(), 10);
        del->cancelStored_btn->click();
        QCOMPARE(rig.notices, 0);
        QCOMPARE(rig.store.transcriptList().size(), 10);

        del = saveOnce();
        QVERIFY(!del->deleteStored_btn->isEnabled());
        // Rows count from 0: row 3 is "stored 3", the fourth one created, hence Depo_4.
        del->li_Transcripts->setCurrentRow(3);
        QVERIFY(del->deleteStored_btn->isEnabled());
        del->deleteStored_btn->click();
        QCOMPARE(del->question()->findChild<QLabel *>("lbl_Message")->text(), DeleteTranscript::QUESTION);
        answer(del->question(), "No");
        // "No" closes the question only: the dialog stays open with its selection, so the delete
        // can be asked for again at once.
        QVERIFY(rig.runner.deletePopup()->isOpen());
        QCOMPARE(del->li_Transcripts->currentRow(), 3);
        del->deleteStored_btn->click();
        answer(del->question(), "Yes");
        // "Yes" deletes and then finishes the save that was waiting, without another tap on the
        // save button.
        QCOMPARE(rig.notices, 1);
        // The new id goes on counting after Depo_10; the freed Depo_4 is not handed out again. The
        // store ends at 10 - 1 + 1 = 10.
        QCOMPARE(rig.flow.storeId(), QString("Depo_11"));
        SavedTranscripts disk{rig.storage};
        QVERIFY(disk.getTranscriptMeta("Depo_4").keys().isEmpty());
        QCOMPARE(disk.transcriptList().size(), 10);
        // Now the tenth is this screen's own: saving again asks nothing.
        QVERIFY(!saveOnce() || !rig.runner.deletePopup()->isOpen());
        // A second notice proves that the save really ran, not just that no dialog appeared.
        QCOMPARE(rig.notices, 2);
    }

    void markupReport()
    {
        ShellFixture f;
        Source source;
        source.rows[4].setMarked(true);
        source.rows[5].setMarked(true);
        RecordingShareSheet sheet;
        auto *toggle = new QPushButton(QStringLiteral("Report"), f.screen);
        MarkupReportOpener opener(toggle, &source, &sheet, storage::Storage(f.dir.path()));
        toggle->setChecked(true);
        QVERIFY(opener.co_MarkupWin());
        QCOMPARE(opener.co_MarkupWin()->size(), f.screen->size());
        StenoMarkupSummary *report = opener.summary();
        QTRY_VERIFY(report->isVisible());
        // With 0 lines before and after there is no stamp, just the number, two spaces and the
        // text of each marked line.
        QCOMPARE(report->stenoReport_txt->toPlainText(), QString("5  line 4\n6  line 5\n"));
        QCOMPARE(report->btn_Adjacent->text(), QString("0 Before 0 After"));
        QVERIFY(report->btn_HighlightReport->isHidden());

        // Lines before and after: one each.
        report->btn_Adjacent->click();
        auto *settings = in<StenoMarkupSettings>(report->settingsDialog());
        QVERIFY(settings);
        QCOMPARE(settings->sl_LinesBefore->selectedItem(), QString("0"));
        // The list starts at "0", so index 1 stands for one line.
        settings->sl_LinesBefore->setSelectedIndex(1);
        settings->sl_LinesAfter->setSelectedIndex(1);
        settings->btn_OK->click();
        QCOMPARE(source.before, 1);
        QCOMPARE(report->stenoReport_txt->toPlainText(),
                 QString("page 2, line 5 - line 6\n\n4  line 3\n5  line 4\n6  line 5\n7  line 6\n"));
        QCOMPARE(report->btn_Adjacent->text(), QString("1 Before 1 After"));
        // Cancel leaves it as it was.
        report->btn_Adjacent->click();
        in<StenoMarkupSettings>(report->settingsDialog())->btn_Cancel->click();
        QCOMPARE(source.after, 1);

        // Clearing asks; "No" keeps the marks, "Yes" clears and closes.
        report->btn_Clear->click();
        answer(report->clearQuestion(), "No");
        QCOMPARE(source.clears, 0);
        report->btn_Clear->click();
        answer(report->clearQuestion(), "Yes");
        QCOMPARE(source.clears, 1);
        QVERIFY(!opener.co_MarkupWin());
        QVERIFY(!toggle->isChecked());
    }

    void readerSharesTheReportAndExitCloses()
    {
        ShellFixture f;
        Source source;
        source.reader = true;
        source.rows[0].setMarked(true);
        source.rows[8].setMarked(true);
        RecordingShareSheet sheet;
        auto *toggle = new QPushButton(QStringLiteral("Report"), f.screen);
        MarkupReportOpener opener(toggle, &source, &sheet, storage::Storage(f.dir.path()));
        toggle->setChecked(true);
        StenoMarkupSummary *report = opener.summary();
        QTRY_VERIFY(report->isVisible());
        QVERIFY(!report->btn_HighlightReport->isHidden());
        report->btn_HighlightReport->click();
        report->btn_HighlightReport->click();
        QCOMPARE(sheet.shared.size(), 2);
        QFile file(f.dir.filePath("TranscriptMarkup.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Opened without the Text flag, the file shows its real line ends: CRLF, with two empty
        // lines between the blocks. The report is there once although it was shared twice, so the
        // file is written anew and not appended to.
        QCOMPARE(file.readAll(), QByteArray("1  line 0\r\n\r\n\r\n9  line 8\r\n"));
        QCOMPARE(sheet.shared[1].title, QString("TranscriptMarkup.txt"));

        f.app->announce(QString::fromLatin1(ApplicationEvent::EXIT_APP));
        QVERIFY(!opener.co_MarkupWin());
        QVERIFY(!toggle->isChecked());
    }
};

QTEST_MAIN(TestTranscriptOverlays)
#include "tst_TranscriptOverlays.moc"
