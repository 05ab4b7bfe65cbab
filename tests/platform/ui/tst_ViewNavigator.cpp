/*
 * Exercises a navigator that keeps a stack of entries, each a class name with its data, and shows
 * a screen for the top one. A covered screen is deactivated and removed, and uncovering it brings
 * a new added and activated pair, so the stack entry is what carries its data across. The logging
 * screens append their notifications to one shared list, which lets a test compare the order
 * across several screens as a whole. The last two tests turn to the action bar, first as the
 * active screen drives it and then on its own with its style properties.
 */
#include "ui/ActionBar.h"
#include "ui/ClassName.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Shared by all logging screens, so the order of notices between two screens can be seen and not
// only the order within one.
QStringList g_log;

// A screen that records its notifications as "<name>:<notice>".
class LoggingView : public ui::View {
public:
    // The name is passed in, so this one class can stand for each registered screen. The log shows
    // only the local part of the name.
    explicit LoggingView(const QString &cls) : ui::View(cls) {}

protected:
    void viewAdded() override { g_log << localName() + ":added"; }
    void viewActivated() override { g_log << localName() + ":activated"; }
    void viewDeactivated() override { g_log << localName() + ":deactivated"; }
    void viewRemoved() override { g_log << localName() + ":removed"; }
};

void registerLogging(const QString &cls)
{
    // The lambda takes the name by copy, because the registry calls it long after this function
    // has returned.
    ui::ViewRegistry::instance().add(cls, [cls] { return new LoggingView(cls); });
}
} // namespace

class TestViewNavigator : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerLogging(QStringLiteral("com.brevaxis.views.Welcome"));
        registerLogging(QStringLiteral("kv3.views.VTL"));
        registerLogging(QStringLiteral("Chat"));
    }
    // Qt Test calls init() before each test function and each data row, so a log starts empty.
    void init() { g_log.clear(); }

    void classNameWithoutPackage_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("local");
        // What counts is the text after the last separator, whether that is a dot or a double
        // colon, so kv3.views.VTL gives VTL and kv3::views::ExitURL gives ExitURL.
        QTest::addRow("dotted package is cut") << "kv3.views.VTL" << "VTL";
        QTest::addRow("C++ namespace is cut") << "kv3::views::ExitURL" << "ExitURL";
        QTest::addRow("a name without package stays") << "Welcome" << "Welcome";
        QTest::addRow("empty stays empty") << "" << "";
    }
    void classNameWithoutPackage()
    {
        QFETCH(QString, full);
        QFETCH(QString, local);
        QCOMPARE(ui::classNameWithoutPackage(full), local);
    }

    void pushPopAndNotificationsInOrder()
    {
        ui::ViewNavigator nav;
        QSignalSpy changed(&nav, &ui::ViewNavigator::activeViewChanged);
        nav.pushView(QStringLiteral("com.brevaxis.views.Welcome"));
        nav.pushView(QStringLiteral("kv3.views.VTL"), QStringLiteral("data"));
        QCOMPARE(nav.length(), 2);
        QVERIFY(nav.activeViewIs(QStringLiteral("VTL")));
        QCOMPARE(nav.activeView()->data().toString(), QStringLiteral("data"));
        nav.popView();
        QVERIFY(nav.activeViewIs(QStringLiteral("Welcome")));
        // The first push gives two notices, and the second push and the pop give four each. The
        // leaving screen is deactivated and removed before the next one is added, so two screens
        // are never active together.
        QCOMPARE(g_log, QStringList({"Welcome:added", "Welcome:activated", "Welcome:deactivated", "Welcome:removed",
                                     "VTL:added", "VTL:activated", "VTL:deactivated", "VTL:removed", "Welcome:added",
                                     "Welcome:activated"}));
        // One signal for each of the two pushes and one for the pop. The moment between two
        // screens is not announced.
        QCOMPARE(changed.count(), 3);
    }

    void dataWrittenByAScreenSurvivesBeingCovered()
    {
        ui::ViewNavigator nav;
        nav.pushView(QStringLiteral("Chat"), QStringLiteral("first"));
        // The screen changes its own data, and the push that covers it must not lose the change.
        // Both the screen that comes back and its stack entry have to show the edited value, not
        // the pushed one.
        nav.activeView()->setData(QStringLiteral("edited"));
        nav.pushView(QStringLiteral("kv3.views.VTL"));
        nav.popView();
        QCOMPARE(nav.activeView()->data().toString(), QStringLiteral("edited"));
        QCOMPARE(nav.entries().first().data.toString(), QStringLiteral("edited"));
    }

    void popAllEmptiesAndFirstViewRefills()
    {
        ui::ViewNavigator nav;
        nav.setFirstView(QStringLiteral("com.brevaxis.views.Welcome"));
        nav.pushView(QStringLiteral("Chat"));
        nav.pushView(QStringLiteral("kv3.views.VTL"));
        // popAll() removes the bottom entry too, even though a first view has been set.
        nav.popAll();
        QCOMPARE(nav.length(), 0);
        QVERIFY(!nav.activeView());
        QCOMPARE(nav.activeViewName(), QString());
        // With nothing to pop back to, this call makes the first view. Chat was the old bottom
        // entry, but Welcome appears because it was named by setFirstView().
        nav.popToFirstView();
        QCOMPARE(nav.length(), 1);
        QVERIFY(nav.activeViewIs(QStringLiteral("Welcome")));
    }

    void unregisteredClassChangesNothing()
    {
        ui::ViewNavigator nav;
        nav.pushView(QStringLiteral("Chat"));
        // Chat's own notices are dropped here, so anything found in the log later would come from
        // the refused push.
        g_log.clear();
        QVERIFY(!nav.pushView(QStringLiteral("no.such.Screen")));
        QCOMPARE(nav.length(), 1);
        QVERIFY(nav.activeViewIs(QStringLiteral("Chat")));
        QVERIFY(g_log.isEmpty()); // the active screen was not disturbed
    }

    void aScreenMayPopItselfFromItsOwnHandler()
    {
        ui::ViewNavigator nav;
        nav.pushView(QStringLiteral("Chat"));
        ui::View *v = nav.pushView(QStringLiteral("kv3.views.VTL"));
        auto *button = new QPushButton(v);
        // The pop runs inside the button's own click handling, and the button is a child of the
        // screen being popped. Deleting the screen on the spot would leave the button's code
        // running on a destroyed object.
        connect(button, &QPushButton::clicked, v, [&nav] { nav.popView(); });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(nav.activeViewIs(QStringLiteral("Chat")));
        // Carries out pending deleteLater() calls now, so that the destruction of the popped
        // screen also happens within this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void actionBarShowsTheActiveScreensChromeAsPlainText()
    {
        ui::ViewNavigator nav;
        ui::View *v = nav.pushView(QStringLiteral("Chat"));
        // A QLabel guesses the format of its text by default and would show this title in bold, so
        // the label has to be set to plain text.
        v->setTitle(QStringLiteral("<b>Room</b>"));
        QCOMPARE(nav.actionBar()->title(), QStringLiteral("<b>Room</b>"));
        QCOMPARE(nav.actionBar()->titleLabel()->textFormat(), Qt::PlainText);
        auto *button = new QPushButton(QStringLiteral("Menu"));
        // The button is made without a parent, and the call places it inside the bar, as the next
        // check shows.
        v->setActionContent({button});
        QVERIFY(nav.actionBar()->isAncestorOf(button));
        v->setActionBarVisible(false);
        // isVisible() is false for any widget whose window is not shown. Without this the check on
        // the hidden bar would pass for the wrong reason.
        nav.show();
        QVERIFY(!nav.actionBar()->isVisible());
        nav.pushView(QStringLiteral("kv3.views.VTL")); // the bar comes back for the next screen
        QVERIFY(nav.actionBar()->isVisible());
        // The title belongs to the screen and not to the bar, so Chat's title does not stay
        // behind.
        QCOMPARE(nav.actionBar()->title(), QString());
    }

    void actionBarStyleProperties()
    {
        ui::ActionBar bar;
        QSignalSpy spy(&bar, &ui::ActionBar::styleChanged);
        bar.setStyle(QStringLiteral("chromeColor"), amf::Value("0x336699"));
        // Colours may be given as text or as a number, and both end up in the style sheet as
        // lower-case hex with a hash sign.
        bar.setStyle(QStringLiteral("color"), amf::Value(0xFF0000));
        // A name without a visible effect is still stored and announced, which makes the third
        // signal.
        bar.setStyle(QStringLiteral("custom"), amf::Value("kept"));
        QCOMPARE(spy.count(), 3);
        QVERIFY(bar.styleSheet().contains(QStringLiteral("#336699")));
        QVERIFY(bar.styleSheet().contains(QStringLiteral("#ff0000")));
        QCOMPARE(bar.style(QStringLiteral("custom")).toString(), QStringLiteral("kept"));
        ui::ActionBar copy;
        copy.copyStyles(bar);
        QCOMPARE(copy.styleSheet(), bar.styleSheet());

        // Several at once wear as the same styles one by one, and each is announced.
        const QList<std::pair<QString, amf::Value>> skin{{QStringLiteral("chromeColor"), amf::Value("0x112233")},
                                                         {QStringLiteral("chromeColorTwo"), amf::Value("0x445566")},
                                                         {QStringLiteral("color"), amf::Value("0x778899")},
                                                         {QStringLiteral("textShadowColor"), amf::Value("0x000000")}};
        ui::ActionBar oneByOne, atOnce;
        for (const auto &[name, value] : skin)
            oneByOne.setStyle(name, value);
        QSignalSpy announced(&atOnce, &ui::ActionBar::styleChanged);
        atOnce.setStyles(skin);
        // Setting four styles in one call still gives four signals in the order of the list, so
        // the last one names textShadowColor.
        QCOMPARE(announced.count(), skin.size());
        QCOMPARE(announced.last().at(0).toString(), QStringLiteral("textShadowColor"));
        QCOMPARE(atOnce.styleSheet(), oneByOne.styleSheet());
        QVERIFY(atOnce.styleSheet().contains(QStringLiteral("#445566")));
        QCOMPARE(atOnce.titleLabel()->styleSheet(), oneByOne.titleLabel()->styleSheet());
        // Qt style sheets have no text shadow, so the shadow colour shows up as a graphics effect
        // on the title label.
        QVERIFY(atOnce.titleLabel()->graphicsEffect());
    }
};

QTEST_MAIN(TestViewNavigator)
#include "tst_ViewNavigator.moc"
