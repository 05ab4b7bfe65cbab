/*
 * Follows the page shown when the application closes with an exit address. Each test builds its
 * own shell, stores an address, closes the application and examines the resulting page: the
 * address it loads, where its web view lies, what a failed load does, and how the view is disposed
 * of. One local server is shared by the tests, so its request list must be cleared where it
 * matters. Page loads run in a browser engine and are waited for with long timeouts.
 */
#include "BrowserEngineTestMain.h"
#include "ClosedPort.h"
#include "../ShellFixture.h"
#include "FileStorageServer.h"
#include "shell/kv3/overlays/ErrorPopup.h"
#include "shell/kv3/views/ExitURL.h"
#include "ui/ActionBar.h"
#include "ui/WebView.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>

namespace {
// Receives the addresses that would otherwise go to the system's browser. QDesktopServices finds
// open() by its name, so it has to remain a slot.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &u) { opened << u; }
};

using testloopback::closedPort;

// The address must be set before the close, which decides on the page to show. Returns null if the
// active view is not an exit page.
kv3::views::ExitURL *exitPage(ShellFixture &f, const QString &address)
{
    f.app->s_ExitURL = address;
    f.app->closeApplication(true);
    return qobject_cast<kv3::views::ExitURL *>(f.app->navigator()->activeView());
}
} // namespace

class TestExitURL : public QObject {
    Q_OBJECT
    testpeer::FileStorageServer m_peer;

private slots:
    void initTestCase()
    {
        QVERIFY(m_peer.listen());
        m_peer.addFile(QStringLiteral("/exit"), "<html><body>Thank you</body></html>", "text/html");
    }

    void addressRule_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("loaded");
        QTest::addRow("without a scheme gets http://") << "example.invalid/bye" << "http://example.invalid/bye";
        QTest::addRow("secure scheme unchanged") << "https://example.invalid/bye" << "https://example.invalid/bye";
        QTest::addRow("scheme in capitals gets the prefix") << "HTTPS://example.invalid/bye"
                                                             << "http://HTTPS://example.invalid/bye";
    }
    void addressRule()
    {
        QFETCH(QString, given);
        QFETCH(QString, loaded);
        ShellFixture f;
        auto *page = exitPage(f, given);
        QVERIFY(page);
        QCOMPARE(page->data().toString(), loaded);
        QVERIFY(page->webView);
        // Only the address matters here, so the view is disposed of without waiting for its load.
        page->webView->dispose();
    }

    void loadsThePageFromTheServerUnderTheActionBar()
    {
        ShellFixture f;
        // Other tests load the same path, and an old entry would satisfy the wait below at once.
        m_peer.clearRequests();
        const QString address = QStringLiteral("127.0.0.1:%1/exit").arg(m_peer.port());
        auto *page = exitPage(f, address);
        QVERIFY(page && page->webView);
        QCOMPARE(f.app->navigator()->length(), 1); // the close operation cleared the stack
        QSignalSpy finished(page->webView.data(), &ui::WebView::loadFinished);
        QTRY_VERIFY_WITH_TIMEOUT(m_peer.requests().contains(QStringLiteral("/exit")), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, 30000);
        const int bar = f.app->navigator()->actionBar()->height();
        // The view is a child of the window and not of the page, so its position is given in
        // window coordinates and has to include the height of the action bar.
        QCOMPARE(page->webView->viewport(), QRect(0, bar + page->addY, page->width(), page->height()));
        QCOMPARE(page->webView->widget()->parentWidget(), f.window());
        // Turning the device moves the view port to the new size.
        f.window()->resize(800, 1280);
        // The new size may reach the view only after some events have run, so this waits instead
        // of comparing once.
        QTRY_COMPARE(page->webView->viewport().size(), page->size());
        QCOMPARE(page->width(), f.app->navigator()->width());
    }

    void loadErrorOpensAPopupAndKeepsTheView()
    {
        ShellFixture f;
        auto *page = exitPage(f, QStringLiteral("http://127.0.0.1:%1/gone").arg(closedPort()));
        QVERIFY(page && page->webView);
        // A QPointer becomes null when its object is deleted, so the checks at the end notice both
        // a deleted view and one that was replaced.
        QPointer<ui::WebView> view = page->webView;
        QTRY_VERIFY_WITH_TIMEOUT(page->findChild<MessagePopup *>() || f.window()->findChild<MessagePopup *>(), 30000);
        auto *popup = f.window()->findChild<MessagePopup *>();
        QVERIFY(popup->isOpen());
        QCOMPARE(popup->kind(), MessagePopup::Kind::Error);
        QVERIFY(!popup->lbl_Message->text().isEmpty());
        QCOMPARE(popup->owner(), page);
        QVERIFY(view); // stays in place; nothing retried
        QCOMPARE(page->webView.data(), view.data());
    }

    void leavingByAnyRoadDisposesTheView_data()
    {
        QTest::addColumn<bool>("byBackButton");
        QTest::addRow("back button") << true;
        QTest::addRow("stack cleared") << false;
    }
    void leavingByAnyRoadDisposesTheView()
    {
        QFETCH(bool, byBackButton);
        ShellFixture f;
        auto *page = exitPage(f, QStringLiteral("127.0.0.1:%1/exit").arg(m_peer.port()));
        QPointer<ui::WebView> view = page->webView;
        // Watched separately because the window is its parent: deleting the page alone would not
        // remove it.
        QPointer<QWidget> engineWidget = view->widget();
        if (byBackButton) {
            QTest::mouseClick(page->back_btn, Qt::LeftButton);
            // The back button pops the exit page and shows the first screen.
            QCOMPARE(f.app->navigator()->length(), 1);
            // The stack also had length 1 while the exit page was showing, so only the name proves
            // that the first screen has taken its place.
            QVERIFY(f.app->navigator()->activeViewIs(QStringLiteral("Welcome")));
        } else {
            f.app->navigator()->popAll();
        }
        // Deletion may be put off until the event loop runs, so both pointers are waited for.
        QTRY_VERIFY(view.isNull());
        QTRY_VERIFY(engineWidget.isNull());
    }

    void browserButtonOpensTheAddress()
    {
        ShellFixture f;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        auto *page = exitPage(f, QStringLiteral("127.0.0.1:%1/exit").arg(m_peer.port()));
        QTest::mouseClick(page->external_btn, Qt::LeftButton);
        // Removed before the comparison, because a failing QCOMPARE returns at once and would
        // leave the local catcher registered for later tests.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened, QList<QUrl>({QUrl(QStringLiteral("http://127.0.0.1:%1/exit").arg(m_peer.port()))}));
    }

    void closeWithoutAnExitAddressShowsTheFirstScreen()
    {
        ShellFixture f;
        f.app->s_ExitURL.clear();
        f.app->closeApplication(true);
        QVERIFY(f.app->navigator()->activeViewIs(QStringLiteral("Welcome")));
        // Now there is an address but the flag is false, so the first screen must appear again:
        // the exit page needs both.
        f.app->s_ExitURL = QStringLiteral("example.invalid");
        f.app->closeApplication(false); // the flag defaults to no exit page
        QVERIFY(f.app->navigator()->activeViewIs(QStringLiteral("Welcome")));
        QCOMPARE(f.app->navigator()->length(), 1);
    }
};

TELL_BROWSER_ENGINE_TEST_MAIN(TestExitURL)

#include "tst_ExitURL.moc"
