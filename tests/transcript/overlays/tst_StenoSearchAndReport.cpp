// The transcript control's keyword search and markup report, on a real
// control fed through its line operations: the index always equals one built
// afresh from the rows, searching flags and shows rows, and clearing the
// marks from the report stores their removal under the screen's highlight id.
#include "../../shell/ShellFixture.h"
#include "clock/Clock.h"
#include "transcript/HighlightId.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/overlays/KeywordWordModel.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoToolRow.h"
#include "transcript/ui/StenoView.h"

#include <QLineEdit>
#include <QTableView>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using brevaxis::overlays::StenoSearchAndReport;

namespace {

class OwnerScreen : public StenoView {
public:
    OwnerScreen() : StenoView(QStringLiteral("test.TranscriptOwner")) {}
};

LineObject line(const QString &text, int page, int lnum, int xtime)
{
    LineObject l;
    l.setRawdata(text);
    l.setPage(page);
    l.setLnum(lnum);
    l.setXtime(xtime);
    l.setTimestamp(QStringLiteral("10:00:%1").arg(xtime % 60, 2, 10, QChar('0')));
    return l;
}

struct Rig {
    ShellFixture f;
    clk::VirtualClock clock;
    storage::Storage storage{f.dir.path()};
    SavedTranscripts store{storage};
    OwnerScreen *owner = nullptr;
    Steno *steno = nullptr;
    StenoSearchAndReport *tools = nullptr;

    Rig()
    {
        clk::Clock::install(&clock);
        ui::ViewRegistry::instance().add("test.TranscriptOwner", [] { return new OwnerScreen; });
        f.app->o_userSettings.set("i_LinesBefore", 2);
        owner = static_cast<OwnerScreen *>(f.app->navigator()->pushView("test.TranscriptOwner"));
        owner->st_Save = &store;
        owner->s_HighlightID = HighlightId::local("127.0.0.1");
        steno = new Steno(owner, owner);
        (new QVBoxLayout(owner))->addWidget(steno);
        tools = new StenoSearchAndReport(steno);
        QCoreApplication::processEvents();
    }
    ~Rig() { clk::Clock::install(nullptr); }

    // The panel's index against one built afresh from the rows.
    void checkIndex()
    {
        clock.runDue();
        KeywordIndex fresh;
        fresh.build(steno->rows()->toArray());
        KeywordIndex &index = tools->search_vb()->index();
        QCOMPARE(index.words(), fresh.words());
        for (const QString &w : fresh.words()) {
            QList<int> got = index.positions(w);
            std::sort(got.begin(), got.end());
            QCOMPARE(got, fresh.positions(w));
        }
        QStringList shown;
        const QAbstractItemModel *listed = tools->search_vb()->lst_Index->model();
        for (int i = 0; i < listed->rowCount(); ++i) {
            shown << listed->index(i, 0).data().toString();
        }
        QCOMPARE(shown, fresh.words());
    }
};

} // namespace

class TestStenoSearchAndReport : public QObject {
    Q_OBJECT
private slots:
    // The word list follows the index word by word, under a typed filter
    // too: new words that match come in at their place, others stay out, and
    // a word whose last row goes leaves the list.
    void theFilteredListFollowsWordByWord()
    {
        Rig rig;
        rig.steno->lineAdd(line("exhibit seven", 1, 1, 100));
        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        auto *panel = rig.tools->search_vb();
        panel->txt_Keyword->setText(QStringLiteral("ex"));
        auto shown = [&] {
            rig.clock.runDue();
            QStringList out;
            const QAbstractItemModel *listed = panel->lst_Index->model();
            for (int i = 0; i < listed->rowCount(); ++i) {
                out << listed->index(i, 0).data().toString();
            }
            return out;
        };
        QCOMPARE(shown(), QStringList{"exhibit"});
        rig.steno->lineAdd(line("alex texas 10", 1, 2, 200));
        rig.steno->lineAdd(line("apex nothing", 1, 3, 300));
        QCOMPARE(shown(), (QStringList{"alex", "apex", "exhibit", "texas"}));
        rig.steno->updateLineData("ex2 live");
        QCOMPARE(shown(), (QStringList{"alex", "apex", "ex2", "exhibit", "texas"}));
        rig.steno->lineRmv(); // the live row goes, and with it "ex2"
        QCOMPARE(shown(), panel->index().matching(QStringLiteral("ex")));
        rig.steno->globalReplace("texas", "ohio");
        QCOMPARE(shown(), panel->index().matching(QStringLiteral("ex")));
        QVERIFY(!shown().contains("texas"));
        panel->txt_Keyword->clear();
        QCOMPARE(shown(), panel->index().words());
    }

    void indexFollowsTheControl()
    {
        Rig rig;
        QCOMPARE(StenoSearchAndReport::of(rig.steno), rig.tools);
        QCOMPARE(rig.tools->linesBefore(), 2); // from the user settings
        rig.steno->lineAdd(line("alpha beta", 1, 1, 100));
        rig.steno->lineAdd(line("gamma alpha", 1, 2, 200));
        rig.steno->updateLineData("delta live");
        QVERIFY(!rig.tools->search_vb()->index().exists());

        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        QCOMPARE(rig.tools->search_vb()->txt_Keyword->echoMode(), QLineEdit::Password);
        rig.checkIndex();

        rig.steno->lineAdd(line("epsilon 10", 1, 3, 300));
        rig.checkIndex();
        rig.steno->updateLineData("zeta");
        rig.checkIndex();
        rig.steno->lineRmv();
        rig.checkIndex();
        rig.steno->globalReplace("alpha", "omega");
        rig.checkIndex();
        // A replace that takes two rows and gives three moves the rows below.
        rig.steno->lineAdd(line("last words", 1, 4, 400));
        rig.steno->sectionalReplace(100, 250, {line("one new", 1, 1, 100), line("two more", 1, 2, 150),
                                               line("three exhibit", 1, 3, 220)});
        rig.checkIndex();
        // Search: the rows holding a word are flagged; showing one stops auto scroll.
        auto *panel = rig.tools->search_vb();
        QVERIFY(panel->setCurrentWord("exhibit"));
        QCOMPARE(panel->lst_Location->count(), 1);
        const int at = panel->lst_Location->item(0)->data(Qt::UserRole).toInt();
        QVERIFY(rig.steno->rows()->at(at).searchResult());
        QVERIFY(rig.steno->autoScroll());
        emit panel->lst_Location->itemClicked(panel->lst_Location->item(0));
        QVERIFY(!rig.steno->autoScroll());
        rig.checkIndex();

        // Cleared while open: built again at once.
        rig.steno->clearStenoText();
        rig.checkIndex();
        rig.steno->connBtn_hb->keySearch_btn->setChecked(false);
        for (int i = 0; i < rig.steno->rows()->length(); ++i) {
            QVERIFY(!rig.steno->rows()->at(i).searchResult());
        }
        // Closed: the index still follows, the list shows when it opens.
        rig.steno->lineAdd(line("after close", 2, 1, 500));
        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        rig.checkIndex();
    }

    // Opened on a history, the index is built a few rows a step: the panel
    // shows the first rows' words at once and fills in; corrections inside
    // and past the rows indexed, new lines, the live row, a removed line, a
    // history reset and closing the panel between steps leave it right.
    void theIndexIsBuiltInSteps()
    {
        Rig rig;
        const QStringList names{"adams", "baker", "clark", "davis", "evans", "frank",
                                "grant", "hayes", "irwin", "jones", "kelly", "lewis"};
        QList<LineObject> history;
        for (int i = 0; i < names.size(); ++i) {
            history << line("exhibit " + names[i], 1, i + 1, 100 + i);
        }
        rig.steno->historyLineData(history);
        auto *panel = rig.tools->search_vb();
        panel->setRowsPerStep(3);
        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        QVERIFY(panel->isBuilding());
        QCOMPARE(panel->rowIndex().indexedRows(), 3);
        QCOMPARE(panel->wordModel()->words(), (QStringList{"adams", "baker", "clark", "exhibit"}));
        // The chosen word's rows fill in with the steps.
        QVERIFY(panel->setCurrentWord("exhibit"));
        QCOMPARE(panel->lst_Location->count(), 3);

        rig.steno->globalReplace("baker", "morse");  // indexed already
        rig.steno->globalReplace("kelly", "nolan");  // not yet
        rig.steno->lineAdd(line("exhibit ortiz", 2, 1, 300));
        rig.steno->updateLineData("exhibit live");
        rig.steno->lineRmv();
        rig.checkIndex();
        QVERIFY(!panel->isBuilding());
        QCOMPARE(panel->currentWord(), QString("exhibit"));
        QCOMPARE(panel->lst_Location->count(), names.size() + 1);
        QVERIFY(!panel->wordModel()->words().contains("kelly"));

        // A history reset mid-build starts it again from the new rows.
        history.removeFirst();
        history << line("exhibit perez", 2, 2, 400);
        rig.steno->historyLineData(history);
        QVERIFY(panel->isBuilding());
        rig.steno->globalReplace("davis", "quinn");
        rig.checkIndex();
        QVERIFY(!panel->wordModel()->words().contains("adams"));

        // Closed mid-build: the steps go on, the list shows when it opens,
        // and a correction while closed is followed.
        rig.steno->historyLineData(history);
        QVERIFY(panel->isBuilding());
        rig.steno->connBtn_hb->keySearch_btn->setChecked(false);
        rig.clock.runDue();
        QVERIFY(!panel->isBuilding());
        rig.steno->globalReplace("grant", "reyes");
        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        rig.checkIndex();
        QVERIFY(panel->wordModel()->words().contains("reyes"));

        // A reset while closed mid-build drops the index; opening builds it.
        rig.steno->historyLineData(history);
        rig.steno->connBtn_hb->keySearch_btn->setChecked(false);
        history << line("exhibit stone", 2, 3, 500);
        rig.steno->historyLineData(history);
        QVERIFY(!panel->rowIndex().exists());
        rig.clock.runDue();
        rig.steno->connBtn_hb->keySearch_btn->setChecked(true);
        QVERIFY(panel->isBuilding());
        rig.checkIndex();
        QVERIFY(panel->wordModel()->words().contains("stone"));
    }

    void reportClearsAndStoresTheRemoval()
    {
        Rig rig;
        for (int i = 0; i < 4; ++i) {
            rig.steno->lineAdd(line(QStringLiteral("row %1").arg(i), 1, i + 1, 100 * (i + 1)));
        }
        for (int i : {1, 2}) {
            rig.steno->rows()->update(i, [](MobileLineObject &r) { r.setMarked(true); });
            QVERIFY(rig.store.saveHighlight(rig.owner->s_HighlightID, i, true));
        }
        const auto records = rig.tools->getStenoMarkupDetails(1, 1);
        QCOMPARE(records.size(), 2);
        QVERIFY(records[0].showLineHeader && !records[1].showLineHeader);
        QCOMPARE(rig.f.app->o_userSettings[u"i_LinesBefore"].toInt(), 1);
        QVERIFY(!rig.tools->sharesReport());

        rig.steno->connBtn_hb->report_btn->setChecked(true);
        QVERIFY(rig.tools->co_MarkupWin());
        rig.tools->clearAllHighlights();
        QCOMPARE(rig.store.getAllHighlights(rig.owner->s_HighlightID).keys(), QStringList());
        for (int i = 0; i < rig.steno->rows()->length(); ++i) {
            QVERIFY(!rig.steno->rows()->at(i).marked());
        }
        rig.tools->closeMarkupReport();
        QVERIFY(!rig.tools->co_MarkupWin());
        QVERIFY(!rig.steno->connBtn_hb->report_btn->isChecked());
    }
};

QTEST_MAIN(TestStenoSearchAndReport)
#include "tst_StenoSearchAndReport.moc"
