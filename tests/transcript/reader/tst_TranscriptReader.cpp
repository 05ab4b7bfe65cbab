// The saved-transcript reader over the real application object, store, files
// and share sheet: marks, a new title written back before the export, the
// exports read back by unrtf and tidy, the shared report, and the exit.
#include "../../shell/ShellFixture.h"
#include "device/ShareSheet.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/overlays/SaveTranscript.h"
#include "transcript/overlays/StenoMarkupSummary.h"
#include "transcript/overlays/KeywordSearchPanel.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "transcript/reader/ReaderScreens.h"
#include "transcript/reader/TranscriptReader.h"
#include "shell/MessagePopup.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTextDocumentFragment>

using Kind = TranscriptSaveFlow::Outcome::Kind;

namespace {

// The accents and the em dash lie outside ASCII, so an export that loses or doubles an encoding
// step fails the text comparisons.
const QString kAccents = QString::fromUtf8("Mr. Ren\u00e9 M\u00fcller-Pe\u00f1a \u2014 d\u00e9j\u00e0 vu");

// Row i has a text ending in "line i" and the line number i + 1, so row 3 carries line number 4.
// Chaining arg() works because kAccents holds no % marker of its own.
QList<MobileLineObject> lines(int n)
{
    QList<MobileLineObject> out;
    for (int i = 0; i < n; ++i) {
        out << MobileLineObject(amf::Value::record({{"buffer", QStringLiteral("%1 line %2").arg(kAccents).arg(i)},
                                                    {"pagenum", 3},
                                                    {"linenum", i + 1},
                                                    {"timestamp", QStringLiteral("11:00:%1").arg(i, 2, 10, QChar('0'))}}));
    }
    return out;
}

// The view data the start screen pushes the reader with.
amf::Value viewData(SavedTranscripts &store, const QString &id)
{
    QList<amf::Value> rows;
    for (const MobileLineObject &row : store.readTranscript(id)) {
        rows << row.lineInfo();
    }
    return amf::Value::record({{"ac_Content", amf::Value::list(rows)},
                               {"s_ID", id},
                               {"s_Title", store.getTranscriptMeta(id)[u"title"].toString()}});
}

void answer(ui::Callout *question, const char *which)
{
    QVERIFY(question && question->isOpen());
    question->findChild<QPushButton *>(which)->click();
}

// Failure is reported in the text: a program that cannot start, needs over 30 seconds or exits
// above 1 gives a string beginning "FAILED: ". Exit code 1 passes because tidy uses it for mere
// warnings.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() > 1) {
        return QStringLiteral("FAILED: ") + program + u' ' + QString::fromUtf8(p.readAll());
    }
    return QString::fromUtf8(p.readAll());
}

// The test and the application share one store: the maker hands out the same shared_ptr that the
// rig holds. Marks and titles written by the reader can be checked through store at once, without
// reopening the file.
struct ReaderRig {
    ShellFixture f;
    std::shared_ptr<SavedTranscripts> store;
    QString id;
    QList<QUrl> opened;

    ReaderRig()
    {
        transcript::registerReaderScreen();
        store = std::make_shared<SavedTranscripts>(storage::Storage(f.dir.path()));
        meetingApp_Tellarion_Android::setTranscriptStoreMaker([s = store] { return s; });
        auto rows = lines(5);
        // Marked before it is stored, so a mark on row 2 in the reader can only come from the
        // store.
        rows[2].setMarked(true);
        id = store->createTranscript("Stored", rows);
        dev::ShareSheet::instance().setOpener([this](const QUrl &file, const QString &) {
            opened << file;
            return true;
        });
    }
    // The maker is set on the application class, outside the rig; resetting it keeps a later test
    // from getting this rig's store.
    ~ReaderRig() { meetingApp_Tellarion_Android::setTranscriptStoreMaker(nullptr); }

    TranscriptReader *push()
    {
        auto *reader = qobject_cast<TranscriptReader *>(f.app->navigator()->pushView("TranscriptReader", viewData(*store, id)));
        QCoreApplication::processEvents();
        return reader;
    }
    // The share sheet's title, then opening the file as the user would.
    QString shareTitleAndOpen()
    {
        QWidget *sheet = dev::ShareSheet::instance().sheet();
        if (!sheet) {
            return {};
        }
        // Read before the click, while the sheet and its label are sure to exist.
        const QString title = sheet->findChild<QLabel *>("title")->text();
        sheet->findChild<QPushButton *>("openIn")->click();
        return title;
    }
};

} // namespace

class TestTranscriptReader : public QObject {
    Q_OBJECT
private slots:
    // One reader goes through the whole path and later steps lean on earlier ones: the title "abc"
    // names the export files, and the rows marked by tap() turn up again in the report and on
    // disk.
    void readsMarksExportsAndWritesBack()
    {
        ReaderRig rig;
        TranscriptReader *reader = rig.push();
        QVERIFY(reader);
        QVERIFY(!reader->actionBarVisible());
        StenoLineModel *rows = reader->stenoCtrl->rows();
        StenoText *list = reader->stenoCtrl->st_Main;
        StenoToolRow *tools = reader->stenoCtrl->connBtn_hb;
        QCOMPARE(rows->length(), 5); // the stored rows, no live row
        QVERIFY(rows->at(2).marked());
        QVERIFY(!rows->at(0).marked());
        // A tap marks a row; nothing goes to the live marks file.
        const auto tap = [&](int row) {
            // visualRect() is in viewport coordinates, hence the click goes to the viewport and
            // not to the list. The row has to be in view for the click to hit it.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows->index(row)).center());
        };
        tap(3);
        QVERIFY(rows->at(3).marked());
        QVERIFY(reader->s_HighlightID.isEmpty());
        QVERIFY(!rig.store->hasHighlights(QString()));

        // A word searched and its row jumped to.
        tools->keySearch_btn->setChecked(true);
        KeywordSearchPanel *search = reader->tools()->search_vb();
        QCOMPARE(search->txt_Keyword->echoMode(), QLineEdit::Password);
        QVERIFY(search->setCurrentWord("4"));
        QCOMPARE(search->lst_Location->count(), 1);
        QVERIFY(rows->at(4).searchResult());
        emit search->lst_Location->itemClicked(search->lst_Location->item(0));
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(rows->index(4))));
        tools->keySearch_btn->setChecked(false);
        QVERIFY(!rows->at(4).searchResult());

        // Save: exports only; a new title is stored at once, then the RTF is shared.
        tools->save_btn->click();
        auto *dialog = reader->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        QVERIFY(dialog->saveNow_rb->isHidden());
        QCOMPARE(dialog->ti_TranscriptTitle->text(), QString("Stored"));
        dialog->ti_TranscriptTitle->setText("a/b:c");
        dialog->exportRTF_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(rig.store->transcriptList().first()[u"label"].toString(), QString("abc"));
        // Row 3 was marked after the transcript was stored; writing back the new title carried the
        // mark along, before the reader is left.
        QVERIFY(rig.store->readTranscript(rig.id)[3].marked());
        QCOMPARE(rig.shareTitleAndOpen(), QString("abc.rtf"));
        QCOMPARE(rig.opened.last().toLocalFile(), rig.f.dir.filePath("abc.rtf"));
        // unrtf turns the RTF into HTML, and the fragment then strips tags and entities, so the
        // comparison is on plain text.
        const QString rtf = run("unrtf", {"--html", rig.f.dir.filePath("abc.rtf")});
        QVERIFY2(QTextDocumentFragment::fromHtml(rtf).toPlainText().contains(kAccents + " line 4"), qPrintable(rtf));

        tools->save_btn->click();
        dialog = reader->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        QCOMPARE(dialog->ti_TranscriptTitle->text(), QString("abc"));
        dialog->exportHTML_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(rig.shareTitleAndOpen(), QString("abc.html"));
        // tidy repairs and reprints the page. Warnings are kept out of the text, while real errors
        // exit with 2 and so come back as "FAILED".
        const QString tidied = run("tidy", {"-q", "-utf8", "--show-warnings", "no", rig.f.dir.filePath("abc.html")});
        QVERIFY2(!tidied.startsWith("FAILED"), qPrintable(tidied));
        QVERIFY2(QTextDocumentFragment::fromHtml(tidied).toPlainText().contains(kAccents + " line 0"), qPrintable(tidied));

        tools->save_btn->click();
        dialog = reader->saving()->savePopup()->findChild<brevaxis::overlays::SaveTranscript *>();
        dialog->exportPTF_rb->setChecked(true);
        dialog->ok_btn->click();
        QCOMPARE(rig.shareTitleAndOpen(), QString("abc.ptf"));
        QVERIFY(QFileInfo(rig.f.dir.filePath("abc.ptf")).size() > 0);

        // The report with one line before and after, shared as a text file.
        reader->tools()->getStenoMarkupDetails(1, 1);
        // Asking for the details also writes the counts to the user settings; the report opened
        // next shows the same one line before and after.
        QCOMPARE(rig.f.app->o_userSettings[u"i_LinesBefore"].toInt(), 1);
        // The mode is static, shared by the rows and not set on one of them, so it is put back to
        // MODE_TIME once the report has been checked.
        MobileLineObject::setMode(MobileLineObject::MODE_PAGE);
        tools->report_btn->setChecked(true);
        brevaxis::overlays::StenoMarkupSummary *report = reader->tools()->report()->summary();
        QTRY_VERIFY(report->isVisible());
        QVERIFY(!report->btn_HighlightReport->isHidden());
        QCOMPARE(report->summaryText().count("page 3"), 1); // one block: rows 3 and 4 marked together
        report->btn_HighlightReport->click();
        QCOMPARE(rig.shareTitleAndOpen(), QString("TranscriptMarkup.txt"));
        QFile txt(rig.f.dir.filePath("TranscriptMarkup.txt"));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        const QByteArray bytes = txt.readAll();
        QVERIFY2(bytes.startsWith("page 3, line 3 - line 4\r\n\r\n2  "), bytes.constData());
        // In CRLF text an empty line is \r\n\r\n, so \n\n would mean that a bare line feed slipped
        // through. The last part rules out a UTF-8 byte order mark.
        QVERIFY(!bytes.contains("\n\n") && !bytes.startsWith("\xef\xbb\xbf"));
        QVERIFY(bytes.contains(kAccents.toUtf8()));
        MobileLineObject::setMode(MobileLineObject::MODE_TIME);

        // Exit: "No" stays; "Yes" writes back and leaves, closing the report.
        reader->btn_Exit->click();
        QVERIFY(reader->btn_Exit->isDown());
        answer(reader->exitQuestion(), "btn_No");
        QVERIFY(!reader->btn_Exit->isDown());
        QCOMPARE(rig.f.app->navigator()->activeView(), reader);
        // Marked after the last export, so only the write-back on exit can bring this mark to
        // disk.
        tap(0);
        reader->btn_Exit->click();
        answer(reader->exitQuestion(), "btn_Yes");
        QVERIFY(!reader->tools()->co_MarkupWin());
        QTRY_VERIFY(rig.f.app->navigator()->activeView() != reader);

        // Opened again from the store on disk: title and marks kept.
        SavedTranscripts disk{storage::Storage(rig.f.dir.path())};
        QCOMPARE(disk.transcriptList().first()[u"label"].toString(), QString("abc"));
        const auto stored = disk.readTranscript(rig.id);
        QCOMPARE(stored.size(), 5);
        // Row 0 was tapped just before leaving, row 2 marked before storing and row 3 tapped at
        // the start.
        QVERIFY(stored[0].marked() && !stored[1].marked() && stored[2].marked() && stored[3].marked() && !stored[4].marked());
        reader = rig.push();
        QCOMPARE(reader->model()->flow().currentTitle(), QString("abc"));
        QVERIFY(reader->stenoCtrl->rows()->at(0).marked());
    }

    void failedWriteBackKeepsTheReaderOpen()
    {
        ReaderRig rig;
        TranscriptReader *reader = rig.push();
        // The reader already holds its rows, so from here on it is the writing back that fails.
        QVERIFY(QFile::remove(rig.f.dir.filePath("Transcripts.dat")));
        QVERIFY(QDir(rig.f.dir.path()).mkdir("Transcripts.dat"));
        reader->btn_Exit->click();
        answer(reader->exitQuestion(), "btn_Yes");
        QCOMPARE(rig.f.app->navigator()->activeView(), reader);
        bool shown = false;
        for (auto *p : rig.f.window()->findChildren<MessagePopup *>()) {
            shown = shown || (p->isOpen() && p->lbl_Message->text().contains("Transcripts.dat"));
        }
        QVERIFY(shown);
    }

    void emptyTranscriptAndFullScreen()
    {
        ReaderRig rig;
        // Replaces the id so that push() opens the empty transcript and not the one with five
        // rows.
        rig.id = rig.store->createTranscript("Empty", {});
        TranscriptReader *reader = rig.push();
        QCOMPARE(reader->stenoCtrl->rows()->length(), 0);
        const QDateTime before = rig.store->getTranscriptMeta(rig.id)[u"dateUpdated"].toDateTime();
        // The check below is a strict "later than", which needs the clock to move on between the
        // two times.
        QTest::qWait(5);
        reader->onFullscreenClick();
        QVERIFY(reader->b_isFullScreen() && reader->b_showFSR() && !reader->b_showFS());
        QVERIFY(reader->actionBar->isHidden() && reader->stenoCtrl->connBtn_hb->isHidden());
        // The same call toggles: the first enters full screen, the second brings the bar back.
        reader->onFullscreenClick();
        QVERIFY(!reader->actionBar->isHidden());
        reader->btn_Exit->click();
        answer(reader->exitQuestion(), "btn_Yes");
        // Leaving stores the transcript again even when it is empty and nothing was changed.
        QVERIFY(rig.store->getTranscriptMeta(rig.id)[u"dateUpdated"].toDateTime() > before);
        QVERIFY(rig.store->readTranscript(rig.id).isEmpty());
    }
};

QTEST_MAIN(TestTranscriptReader)
#include "tst_TranscriptReader.moc"
