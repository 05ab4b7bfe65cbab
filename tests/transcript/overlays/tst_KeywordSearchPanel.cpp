// The keyword search panel over a small transcript: the word list in keyword
// order, filtering, locations by stamp mode, the search-result flags, jumping
// to a row, and the index rebuilt after a clear.
#include "transcript/overlays/KeywordSearchHost.h"
#include "transcript/overlays/KeywordSearchPanel.h"

#include <QLineEdit>
#include <QTableView>
#include <QListWidget>
#include <QTest>

namespace {

class Host : public KeywordSearchHost {
public:
    QList<MobileLineObject> rows;
    QList<int> shown;
    int searchRowCount() const override { return int(rows.size()); }
    const MobileLineObject &searchRow(int row) const override { return rows[row]; }
    void setSearchResult(int row, bool on) override { rows[row].setSearchResult(on); }
    void clearSearchResults() override
    {
        for (auto &r : rows) {
            r.setSearchResult(false);
        }
    }
    void showRow(int row) override { shown << row; }
    QList<int> flagged() const
    {
        QList<int> out;
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].searchResult()) {
                out << i;
            }
        }
        return out;
    }
    void add(const QString &text)
    {
        const int i = int(rows.size());
        rows << MobileLineObject(amf::Value::record({{"buffer", text},
                                                     {"pagenum", 12},
                                                     {"linenum", i + 7},
                                                     {"timestamp", QStringLiteral("10:1%1:00").arg(i)}}));
    }
};

QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        out << list->item(i)->text();
    }
    return out;
}

QStringList texts(const KeywordSearchPanel &panel)
{
    QStringList out;
    const QAbstractItemModel *listed = panel.lst_Index->model();
    for (int i = 0; i < listed->rowCount(); ++i) {
        out << listed->index(i, 0).data().toString();
    }
    return out;
}

void choose(KeywordSearchPanel &panel, const QString &word)
{
    QVERIFY(panel.setCurrentWord(word));
    QCOMPARE(panel.currentWord(), word);
}

} // namespace

class TestKeywordSearchPanel : public QObject {
    Q_OBJECT
private slots:
    void init() { MobileLineObject::setMode(MobileLineObject::MODE_PAGE); }

    void searchAndJump()
    {
        Host host;
        for (const char *t : {"zebra apple", "apple 10 apple", "9 zebra", "the"}) {
            host.add(t);
        }
        KeywordSearchPanel panel(host);
        QVERIFY(!panel.index().exists());
        panel.setPanelOpen(true);
        QCOMPARE(panel.txt_Keyword->echoMode(), QLineEdit::Password);
        QVERIFY(!panel.isHidden());
        QCOMPARE(texts(panel), (QStringList{"apple", "zebra", "9", "10"}));

        choose(panel, "apple");
        QCOMPARE(texts(panel.lst_Location), (QStringList{"0012:07", "0012:08"}));
        QCOMPARE(host.flagged(), (QList<int>{0, 1}));
        panel.lst_Location->setCurrentRow(1);
        emit panel.lst_Location->itemClicked(panel.lst_Location->item(1));
        QCOMPARE(host.shown, QList<int>{1});

        // Typing filters (lower-cased) and takes the search marking away.
        QTest::keyClicks(panel.txt_Keyword, "ZE");
        QCOMPARE(texts(panel), QStringList{"zebra"});
        QVERIFY(host.flagged().isEmpty());

        // Time mode labels a location with the row's time.
        MobileLineObject::setMode(MobileLineObject::MODE_TIME);
        choose(panel, "zebra");
        QCOMPARE(texts(panel.lst_Location), (QStringList{"10:10:00", "10:12:00"}));
        // No stamp: page and line.
        MobileLineObject::setMode(MobileLineObject::MODE_NONE);
        panel.lst_Index->setCurrentIndex({});
        choose(panel, "zebra");
        QCOMPARE(texts(panel.lst_Location), (QStringList{"0012:07", "0012:09"}));

        panel.setPanelOpen(false);
        QCOMPARE(panel.txt_Keyword->echoMode(), QLineEdit::Normal);
        QVERIFY(panel.isHidden());
        QVERIFY(host.flagged().isEmpty());
    }

    // Words that come in before or after the chosen one, or leave, keep it
    // chosen with its locations, and choose nothing by themselves.
    void theChosenWordStaysAsWordsComeAndGo()
    {
        Host host;
        host.add("mango kiwi");
        KeywordSearchPanel panel(host);
        panel.setPanelOpen(true);
        choose(panel, "mango");
        QCOMPARE(panel.lst_Location->count(), 1);
        host.add("apple zebra");
        panel.index().addLine(host.rows[1], 1);
        panel.refreshWords();
        QCOMPARE(texts(panel), (QStringList{"apple", "kiwi", "mango", "zebra"}));
        QCOMPARE(panel.currentWord(), QString("mango"));
        QCOMPARE(panel.lst_Location->count(), 1);
        panel.index().removeLine(host.rows[0], 0);
        panel.index().addLine(host.rows[0], 0);
        panel.index().removeLine(host.rows[1], 1);
        panel.refreshWords();
        QCOMPARE(texts(panel), (QStringList{"kiwi", "mango"}));
        QCOMPARE(panel.currentWord(), QString("mango"));
        QCOMPARE(host.flagged(), QList<int>{0});
    }

    void indexFollowsTheTranscript()
    {
        Host host;
        host.add("exhibit one");
        KeywordSearchPanel panel(host);
        // Rows indexed before the panel opens are ignored: no index yet.
        panel.index().addLine(host.rows[0], 0);
        QVERIFY(!panel.index().exists());
        panel.setPanelOpen(true);
        host.add("exhibit second");
        panel.index().addLine(host.rows[1], 1);
        panel.refreshWords();
        QCOMPARE(texts(panel), (QStringList{"exhibit", "one", "second"}));
        // A row gone without its entries: its position is never shown.
        host.rows.removeLast();
        choose(panel, "exhibit");
        QCOMPARE(panel.lst_Location->count(), 1);
        // Cleared while open: built again at once from the rows as they are.
        host.rows = {};
        host.add("witness");
        panel.txt_Keyword->setText("exh");
        panel.transcriptCleared();
        QVERIFY(panel.txt_Keyword->text().isEmpty());
        QCOMPARE(texts(panel), QStringList{"witness"});
        QCOMPARE(panel.lst_Location->count(), 0);
    }
};

QTEST_MAIN(TestKeywordSearchPanel)
#include "tst_KeywordSearchPanel.moc"
