// The keyword panel's word table: a word listed below the rows on screen
// paints nothing of the list and only grows the scroll range; a word among
// or above them, a removal or a reset repaints (a reset in one paint); after
// each the screen shows what a fresh paint shows. Beside a stock one-column table set up as the
// panel had it, the same keys and clicks choose the same words and the two
// show the same pixels.
#include "../ScreenPixels.h"
#include "transcript/overlays/KeywordWordModel.h"
#include "transcript/overlays/KeywordWordTable.h"
#include "ui/ScrollBar.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

class TestKeywordWordTable : public QObject {
    Q_OBJECT
private slots:
    void paintsOnlyWhatAWordChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("painted");
        QTest::addColumn<int>("paintedRows"); // at most, in rows of the table; 0 for any
        QTest::addColumn<bool>("focused");    // the table has focus, its first row current
        QTest::addColumn<int>("paintsAtMost"); // paint events; 0 for any
        QTest::addRow("a word below the rows shown") << "w5000x" << 2000 << false << 0 << false << 0;
        QTest::addRow("a word among the rows shown") << "w0002x" << 2000 << true << 1 << false << 0;
        QTest::addRow("a word above the rows shown") << "a" << 2000 << true << 1 << false << 0;
        QTest::addRow("a word above a focused row") << "a" << 2000 << true << 0 << true << 0;
        QTest::addRow("a word at the end of a short list") << "w9999" << 5 << true << 1 << false << 0;
        QTest::addRow("a word removed below the rows shown") << "-w1500" << 2000 << true << 0 << false << 0;
        QTest::addRow("every word replaced") << "*" << 2000 << true << 0 << false << 1;
    }
    void paintsOnlyWhatAWordChanges()
    {
        QFETCH(QString, change);
        QFETCH(int, rows);
        QFETCH(bool, painted);
        QFETCH(int, paintedRows);
        QFETCH(bool, focused);
        QFETCH(int, paintsAtMost);
        KeywordWordModel words;
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        words.setWords(all);
        QWidget window;
        KeywordWordTable table(&window);
        table.setModel(&words);
        table.setGeometry(0, 0, 300, 400);
        window.resize(300, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (focused)
            table.setFocus();
        else
            window.setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(table.currentIndex().isValid() && table.hasFocus(), focused);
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
        if (paintsAtMost > 0)
            QCOMPARE_LE(paints.events, paintsAtMost);
        if (paintedRows > 0)
            QCOMPARE_LE(paints.rows, paintedRows * table.rowHeight());
        if (!painted)
            QCOMPARE(bar->maximum(), range + 1);
        QVERIFY(screenpixels::shown(table.viewport()) == screenpixels::fresh(table.viewport()));
    }
};

namespace {

// A stock table as the panel set it up: no headers, no grid, no wrapping,
// one stretched column, rows of the table's own row height.
void likeThePanel(QAbstractItemView &view)
{
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setVerticalScrollBar(new ui::ScrollBar(Qt::Vertical));
    if (auto *table = qobject_cast<QTableView *>(&view)) {
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->horizontalHeader()->hide();
        table->horizontalHeader()->setStretchLastSection(true);
        table->verticalHeader()->hide();
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    }
}

} // namespace

class TestKeywordWordTableLikeATable : public QObject {
    Q_OBJECT
private slots:
    void sameWordsAndPixelsAsAStockTable_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("clickRow"); // the row on screen clicked last, or -1
        QTest::addRow("down from nothing") << QList<int>{Qt::Key_Down, Qt::Key_Down} << -1;
        QTest::addRow("page down twice, up") << QList<int>{Qt::Key_Down, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up}
                                            << -1;
        QTest::addRow("end, page up") << QList<int>{Qt::Key_End, Qt::Key_PageUp} << -1;
        QTest::addRow("end, home") << QList<int>{Qt::Key_End, Qt::Key_Home} << -1;
        const int ctrl = int(Qt::ControlModifier);
        QTest::addRow("ctrl end, page up") << QList<int>{Qt::Key_End | ctrl, Qt::Key_PageUp} << -1;
        QTest::addRow("ctrl end, down, ctrl home") << QList<int>{Qt::Key_End | ctrl, Qt::Key_Down, Qt::Key_Home | ctrl}
                                                  << -1;
        QTest::addRow("tab past the end") << QList<int>{Qt::Key_End | ctrl, Qt::Key_Tab, Qt::Key_Tab} << -1;
        QTest::addRow("back tab past the start") << QList<int>{Qt::Key_Down, Qt::Key_Backtab, Qt::Key_Backtab} << -1;
        QTest::addRow("a click after keys") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 3;
        QTest::addRow("a click alone") << QList<int>{} << 5;
    }
    void sameWordsAndPixelsAsAStockTable()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, clickRow);
        KeywordWordModel words;
        QStringList all;
        for (int i = 0; i < 300; ++i)
            all << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        words.setWords(all);
        QWidget window;
        KeywordWordTable ours(&window);
        QTableView stock(&window);
        likeThePanel(ours);
        likeThePanel(stock);
        ours.setModel(&words);
        stock.setModel(&words);
        ours.setGeometry(0, 0, 200, 300);
        stock.setGeometry(200, 0, 200, 300);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(ours.rowHeight(), stock.rowHeight(0));
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(&ours), static_cast<QAbstractItemView *>(&stock)}) {
            view->setFocus();
            for (int key : keys)
                QTest::keyClick(view, Qt::Key(key & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
            if (clickRow >= 0)
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, clickRow * ours.rowHeight() + 3));
            QCoreApplication::processEvents();
        }
        QVERIFY(ours.currentIndex().isValid());
        QCOMPARE(ours.currentIndex().row(), stock.currentIndex().row());
        QCOMPARE(ours.selectionModel()->selectedRows(), stock.selectionModel()->selectedRows());
        QCOMPARE(ours.verticalScrollBar()->value(), stock.verticalScrollBar()->value());
        QCOMPARE(ours.verticalScrollBar()->maximum(), stock.verticalScrollBar()->maximum());
        // Both without focus, so that only the selection marks a row.
        window.setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(screenpixels::fresh(&ours), screenpixels::fresh(&stock));
        // Words that come at the end and above what is shown move both alike.
        words.addWord(QStringLiteral("w9999"));
        words.addWord(QStringLiteral("a"));
        QCoreApplication::processEvents();
        QCOMPARE(ours.currentIndex().row(), stock.currentIndex().row());
        QCOMPARE(ours.verticalScrollBar()->value(), stock.verticalScrollBar()->value());
        QCOMPARE(screenpixels::fresh(&ours), screenpixels::fresh(&stock));
        QVERIFY(screenpixels::shown(ours.viewport()) == screenpixels::fresh(ours.viewport()));
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestKeywordWordTable t;
    TestKeywordWordTableLikeATable alike;
    return QTest::qExec(&t, argc, argv) | QTest::qExec(&alike, argc, argv);
}

#include "tst_KeywordWordTable.moc"
