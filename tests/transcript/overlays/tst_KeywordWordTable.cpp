// The keyword panel's word table: a word listed below the rows on screen
// paints nothing of the list and only grows the scroll range; a word among
// or above them, a removal or a reset repaints; after each the screen shows
// what a fresh paint shows.
#include "../ScreenPixels.h"
#include "transcript/overlays/KeywordWordModel.h"
#include "transcript/overlays/KeywordWordTable.h"
#include "ui/ScrollBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

class TestKeywordWordTable : public QObject {
    Q_OBJECT
private slots:
    void paintsOnlyWhatAWordChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("painted");
        QTest::addRow("a word below the rows shown") << "w5000x" << 2000 << false;
        QTest::addRow("a word among the rows shown") << "w0002x" << 2000 << true;
        QTest::addRow("a word at the end of a short list") << "w9999" << 5 << true;
        QTest::addRow("a word removed below the rows shown") << "-w1500" << 2000 << true;
        QTest::addRow("every word replaced") << "*" << 2000 << true;
    }
    void paintsOnlyWhatAWordChanges()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(bool, painted);
        KeywordWordModel words;
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        words.setWords(all);
        QWidget window;
        KeywordWordTable table(&window);
        table.horizontalHeader()->hide();
        table.horizontalHeader()->setStretchLastSection(true);
        table.verticalHeader()->hide();
        table.setModel(&words);
        table.setGeometry(0, 0, 300, 400);
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        auto *bar = qobject_cast<ui::ScrollBar *>(table.verticalScrollBar());
        QVERIFY(bar);
        screenpixels::PaintedRows paints;
        table.viewport()->installEventFilter(&paints);
        const int range = bar->maximum();
        if (change == u"*")
            words.setWords(all.mid(3));
        else if (change.startsWith(u'-'))
            words.removeWord(change.mid(1));
        else
            words.addWord(change);
        QTest::qWait(50);
        QCOMPARE(paints.events > 0, painted);
        if (!painted)
            QCOMPARE(bar->maximum(), range + 1);
        QVERIFY(screenpixels::shown(table.viewport()) == screenpixels::fresh(table.viewport()));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestKeywordWordTable t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_KeywordWordTable.moc"
