/*
 * Drives popups and callouts in real widgets with simulated clicks and keys: when content is made,
 * what a backdrop blocks, what closes a popup, and where a callout is placed. Opening and the
 * closed signal are checked at once, while completion, deletion and following a resize come later
 * and are waited for through the event loop. A popup may delete itself after closing, so tests
 * that look at one afterwards hold it in a QPointer.
 */
#include "ui/Callout.h"
#include "ui/HugeCallout.h"
#include "ui/Popup.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {
class ContentPopup : public ui::Popup {
public:
    // Null until createContent has run, which lets a test see when the content was made.
    QLabel *label = nullptr;
    // Counts the calls, since the rule is exactly one completion for an open.
    int completions = 0;

protected:
    void createContent() override
    {
        label = new QLabel(QStringLiteral("content"), this);
        label->adjustSize();
        resize(120, 60);
    }
    void creationComplete() override { ++completions; }
};

// A window with a button in it, shown offscreen.
struct Window {
    QWidget w;
    QPushButton *button;
    Window()
    {
        w.resize(800, 600);
        // Owned by the window through its parent, so it goes when the window does.
        button = new QPushButton(QStringLiteral("beneath"), &w);
        button->setGeometry(350, 280, 100, 40);
        w.show();
    }
};
} // namespace

class TestPopups : public QObject {
    Q_OBJECT
private slots:
    void contentExistsWhenOpenReturnsAndCompletesOnceLater()
    {
        Window win;
        auto *p = new ContentPopup;
        QVERIFY(!p->label);
        p->open(win.button);
        QVERIFY(p->label);
        QCOMPARE(p->parentWidget(), &win.w); // on the window's popup layer
        // open() must return before completion is reported, so a caller can still set things up in
        // between.
        QCOMPARE(p->completions, 0);
        QTRY_COMPARE(p->completions, 1);
        // Leaves time for a second, unwanted completion to show itself.
        QTest::qWait(20);
        QCOMPARE(p->completions, 1);
        p->close();
    }

    void nonModalPopupLeavesTheScreenBeneathResponsive()
    {
        Window win;
        QSignalSpy clicks(win.button, &QPushButton::clicked);
        auto *p = new ContentPopup;
        p->open(&win.w);
        // At 120x60 in the corner it stays clear of the button, which starts at 350,280.
        p->move(0, 0); // away from the button
        QVERIFY(!p->isModal());
        QTest::mouseClick(win.button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        p->close();
    }

    void modalPopupBackdropSwallowsInput()
    {
        Window win;
        QSignalSpy clicks(win.button, &QPushButton::clicked);
        // Taken before the popup opens, as the undimmed reference for the same pixels.
        const QImage plain = win.w.grab().toImage();
        auto *p = new ContentPopup;
        p->open(&win.w, true);
        p->move(0, 0);
        QVERIFY(p->isModal());
        // The whole window is dimmed alike, across the bands it is blended
        // in, to its last row and column.
        const QImage dimmed = win.w.grab().toImage();
        // Black at 64/255 leaves 191/255 of a channel: 255 becomes 191 and 200 becomes 149. The
        // comparison allows a difference of 1 for rounding.
        const auto dim = [](int c) { return c * (255 - 64) / 255; };
        for (const QPoint at : {QPoint(799, 599), QPoint(700, 79), QPoint(700, 80), QPoint(700, 81), QPoint(799, 300)}) {
            const QColor was = plain.pixelColor(at), is = dimmed.pixelColor(at);
            QVERIFY2(qAbs(is.red() - dim(was.red())) <= 1 && qAbs(is.blue() - dim(was.blue())) <= 1,
                     qPrintable(QStringLiteral("at %1,%2: %3 from %4").arg(at.x()).arg(at.y()).arg(is.name(), was.name())));
        }
        // QTest delivers a click straight to the widget it is given, so clicking the button itself
        // would bypass the backdrop. childAt finds what really lies on top there.
        QWidget *hit = win.w.childAt(win.button->geometry().center());
        QVERIFY(hit != win.button);
        QTest::mouseClick(hit, Qt::LeftButton);
        QCOMPARE(clicks.count(), 0);
        // The window grows (turned upright): the backdrop covers all of it still.
        win.w.resize(win.w.width() + 200, win.w.height() + 300);
        QWidget *backdrop = win.w.findChild<QWidget *>(QStringLiteral("popupBackdrop"));
        QVERIFY(backdrop);
        // The backdrop may follow the resize a little later, so its new size is waited for.
        QTRY_COMPARE(backdrop->geometry(), win.w.rect());
        p->close();
    }

    // Escape closes the popup opened last, one a press; a menu closes on a press outside it.
    void escapeAndOutsidePressClose()
    {
        Window win;
        QPointer<ContentPopup> first = new ContentPopup;
        QPointer<ContentPopup> second = new ContentPopup;
        first->open(&win.w);
        second->open(&win.w);
        QTest::keyClick(&win.w, Qt::Key_Escape);
        QVERIFY(first && first->isOpen());
        // Either outcome counts as closed: the popup may be deleted already or still be waiting
        // for it.
        QVERIFY(!second || !second->isOpen());
        QTest::keyClick(&win.w, Qt::Key_Escape);
        QVERIFY(!first || !first->isOpen());
        QPointer<ContentPopup> menu = new ContentPopup;
        menu->setClosesOnOutsidePress(true);
        menu->open(win.button);
        // Moved to the corner so that the press near the lower right edge falls well outside it.
        menu->move(0, 0);
        QTest::mouseClick(menu, Qt::LeftButton); // inside: stays
        QTest::qWait(10);
        QVERIFY(menu && menu->isOpen());
        QTest::mouseClick(&win.w, Qt::LeftButton, {}, QPoint(win.w.width() - 5, win.w.height() - 5));
        QTRY_VERIFY(!menu || !menu->isOpen());
    }

    void closeReportsCommitAndDataAndGoesAway()
    {
        Window win;
        QPointer<ContentPopup> p = new ContentPopup;
        QSignalSpy closed(p.data(), &ui::Popup::closed);
        p->open(&win.w);
        // The commit flag and the data passed here must come out unchanged as the two arguments of
        // closed.
        p->close(true, amf::Value("Yes"));
        QCOMPARE(closed.count(), 1);
        QCOMPARE(closed.first().at(0).toBool(), true);
        QCOMPARE(closed.first().at(1).value<amf::Value>().toString(), QStringLiteral("Yes"));
        QVERIFY(!p->isVisible());
        // The object still exists here because deletion waits for the event loop, so a repeated
        // close must be harmless and must not emit again.
        p->close(false); // a second close does nothing
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(p.isNull());
    }

    void calloutPlacement_data()
    {
        // The positions travel as int and are cast back in the test, so the enum need not be known
        // to Qt's meta-type system.
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("v");
        QTest::addColumn<bool>("aboveAnchor");
        QTest::addColumn<bool>("centredAcross");
        QTest::addRow("before/middle vertically above, centred")
            << int(ui::CalloutPosition::Middle) << int(ui::CalloutPosition::Before) << true << true;
        QTest::addRow("after vertically below, centred")
            << int(ui::CalloutPosition::Middle) << int(ui::CalloutPosition::After) << false << true;
    }
    void calloutPlacement()
    {
        QFETCH(int, h);
        QFETCH(int, v);
        QFETCH(bool, aboveAnchor);
        QFETCH(bool, centredAcross);
        Window win;
        auto *c = new ui::Callout;
        c->setContent(new QLabel(QStringLiteral("Leave the meeting?")));
        c->setHorizontalPosition(ui::CalloutPosition(h));
        c->setVerticalPosition(ui::CalloutPosition(v));
        c->open(win.button);
        const QRect anchor = win.button->geometry();
        const QRect g = c->geometry();
        // Measured against the middle of the button and not its edge, so a callout may overlap the
        // near half of the button but not its centre.
        if (aboveAnchor)
            QVERIFY2(g.bottom() < anchor.center().y(), qPrintable(QStringLiteral("callout %1,%2").arg(g.y()).arg(g.bottom())));
        else
            QVERIFY(g.top() > anchor.center().y());
        // Centres of integer rectangles are rounded, so one pixel of difference is allowed.
        if (centredAcross)
            QVERIFY(qAbs(g.center().x() - anchor.center().x()) <= 1);
        c->close();
    }

    void calloutStaysInsideItsWindow()
    {
        Window win;
        // In the corner there is no room to the left or above, which is just where Before asks the
        // callout to go.
        win.button->move(0, 0);
        auto *c = new ui::Callout;
        c->setContent(new QLabel(QStringLiteral("A rather long question that needs room")));
        c->setHorizontalPosition(ui::CalloutPosition::Before);
        c->setVerticalPosition(ui::CalloutPosition::Before);
        c->open(win.button);
        QVERIFY(win.w.rect().contains(c->geometry()));
        // No room above the button: it goes below it rather than over it.
        QVERIFY(c->geometry().top() > win.button->geometry().center().y());
        c->close();
    }

    void hugeCalloutCoversTheActiveScreenAndFollowsIt()
    {
        // The registry is shared by the whole process; the navigator makes the screen from this
        // name through the factory.
        ui::ViewRegistry::instance().add(QStringLiteral("test.Screen"), [] { return new ui::View(QStringLiteral("test.Screen")); });
        ui::ViewNavigator nav;
        nav.resize(1000, 700);
        ui::View *screen = nav.pushView(QStringLiteral("test.Screen"));
        auto *chat = new QPushButton(QStringLiteral("Chat"), screen);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *huge = new ui::HugeCallout;
        huge->setContent(new QLabel(QStringLiteral("chat")));
        huge->open(chat);
        // The content area's position is mapped into the navigator's coordinates, in which the
        // callout's geometry is compared.
        const QRect area(nav.contentArea()->mapTo(&nav, QPoint(0, 0)), nav.contentArea()->size());
        QCOMPARE(huge->geometry(), area);
        nav.resize(700, 1000); // turned
        // The layout settles after the resize, so both sizes are read again until they agree.
        QTRY_COMPARE(huge->geometry().size(), nav.contentArea()->size());
        huge->close();
    }
};

QTEST_MAIN(TestPopups)
#include "tst_Popups.moc"
