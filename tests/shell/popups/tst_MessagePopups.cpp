/*
 * Message popups are opened over a screen and followed from creation to deletion. open() returns
 * with the popup at a fixed starting place; once the event loop runs, it is centred a single time,
 * the brevaxis kinds in the window and the kv3 kinds in the navigator. The tests therefore set
 * text or size straight after opening and then wait for the popup's screen width to change before
 * they check positions. Closing changes the state at once, but the object goes away only later.
 */
#include "../ShellFixture.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/InfoPopup.h"
#include "shell/kv3/overlays/ErrorPopup.h"
#include "shell/kv3/overlays/InfoPopup.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// Returns a guarded pointer because a closed popup deletes itself; the tests use it to see when
// that has happened. The text is set before the event loop runs again, so the centring already
// measures the real message.
template <typename P>
QPointer<P> openOver(QWidget *owner, const QString &text)
{
    auto *p = new P;
    p->open(owner);
    p->lbl_Message->setText(text); // the label exists once open() returns
    return p;
}

// Allows one pixel of rounding: QRect::center() of a popup 100 wide at x 0 is 49, while half of a
// 100 wide area is 50.
bool centredIn(const QWidget *popup, const QSize &area)
{
    const QPoint c = popup->geometry().center();
    return qAbs(c.x() - area.width() / 2) <= 1 && qAbs(c.y() - area.height() / 2) <= 1;
}
} // namespace

class TestMessagePopups : public QObject {
    Q_OBJECT
private slots:
    // The numbers carry meaning: even ones are errors and odd ones are infos, and those below 2
    // are brevaxis, which are centred in the window. A new row has to keep to this or the checks
    // pick the wrong expectation.
    void eachOfTheFourCentresOnceAndCloses_data()
    {
        QTest::addColumn<int>("which");
        QTest::addRow("brevaxis ErrorPopup") << 0;
        QTest::addRow("brevaxis InfoPopup") << 1;
        QTest::addRow("kv3 ErrorPopup") << 2;
        QTest::addRow("kv3 InfoPopup") << 3;
    }
    void eachOfTheFourCentresOnceAndCloses()
    {
        QFETCH(int, which);
        ShellFixture f;
        QPointer<MessagePopup> p;
        const QString text = QStringLiteral("Unable to connect.");
        switch (which) {
        case 0: p = openOver<brevaxis::overlays::ErrorPopup>(f.screen, text).data(); break;
        case 1: p = openOver<brevaxis::overlays::InfoPopup>(f.screen, text).data(); break;
        case 2: p = openOver<kv3::overlays::ErrorPopup>(f.screen, text).data(); break;
        default: p = openOver<kv3::overlays::InfoPopup>(f.screen, text).data(); break;
        }
        QCOMPARE(p->kind(), which % 2 == 0 ? MessagePopup::Kind::Error : MessagePopup::Kind::Info);
        // 100 and (70, 300) are the values before the deferred centring. They hold only while no
        // event has been processed since open().
        QCOMPARE(p->i_ScreenWidth, 100);
        QCOMPARE(p->pos(), QPoint(70, 300)); // until creation completes
        QTRY_COMPARE(p->i_ScreenWidth, which < 2 ? f.window()->width() : f.app->navigator()->width());
        QVERIFY(centredIn(p, which < 2 ? f.window()->size() : f.app->navigator()->size()));
        QCOMPARE(p->skinState(), QStringLiteral("normal"));
        // Centred once: a later size change keeps the first position.
        const QPoint at = p->pos();
        p->lbl_Message->setText(QStringLiteral("A much longer message that changes the popup's size entirely"));
        p->adjustSize();
        QTest::qWait(10);
        QCOMPARE(p->pos(), at);
        QSignalSpy closed(p.data(), &ui::Popup::closed);
        QTest::mouseClick(p->btn_Close, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        // The Close button is no answer: the commit flag is false and the data is undefined, so a
        // listener cannot mistake it for a choice.
        QCOMPARE(closed.first().at(0).toBool(), false);
        QVERIFY(closed.first().at(1).value<amf::Value>().isUndefined());
        // The popup can still be read here, since its deletion waits for the event loop.
        QCOMPARE(p->skinState(), QStringLiteral("closed"));
        QTRY_VERIFY(p.isNull());
    }

    void twoFailuresGiveTwoCentredPopupsTheSecondOnTop()
    {
        ShellFixture f;
        auto first = openOver<brevaxis::overlays::ErrorPopup>(f.screen, QStringLiteral("First failure"));
        auto second = openOver<brevaxis::overlays::ErrorPopup>(f.screen, QStringLiteral("Second failure"));
        QTRY_COMPARE(second->i_ScreenWidth, f.window()->width());
        QVERIFY(centredIn(first, f.window()->size()));
        QVERIFY(centredIn(second, f.window()->size()));
        // Both popups are centred and so cover the middle of the window; the widget found there
        // belongs to the upper one. It may be a label inside the popup, hence the test for an
        // ancestor.
        const QPoint middle(f.window()->width() / 2, f.window()->height() / 2);
        QWidget *top = f.window()->childAt(middle);
        QVERIFY(top && (top == second || second->isAncestorOf(top)));
        // The click is delivered to the button itself, so the lower popup can be closed although
        // the other one covers it.
        QTest::mouseClick(first->btn_Close, Qt::LeftButton);
        QVERIFY(!first->isOpen());
        QVERIFY(second->isOpen());
        QTest::mouseClick(second->btn_Close, Qt::LeftButton);
        QVERIFY(!second->isOpen());
    }

    void lineFeedsBreakTheMessageIntoLines()
    {
        ShellFixture f;
        auto one = openOver<kv3::overlays::ErrorPopup>(f.screen, QStringLiteral("one line"));
        auto three = openOver<kv3::overlays::ErrorPopup>(f.screen, QStringLiteral("one\ntwo\nthree"));
        QTRY_COMPARE(three->i_ScreenWidth, f.app->navigator()->width());
        const int lineHeight = one->lbl_Message->fontMetrics().lineSpacing();
        // Two more lines must add two line heights, less 2 pixels for rounding: with a spacing of
        // 20 the hint grows by at least 38.
        QVERIFY(three->lbl_Message->sizeHint().height() >= one->lbl_Message->sizeHint().height() + 2 * lineHeight - 2);
        QCOMPARE(three->lbl_Message->textFormat(), Qt::PlainText);
    }

    void markupInAMessageIsShownAsText()
    {
        ShellFixture f;
        auto p = openOver<brevaxis::overlays::InfoPopup>(f.screen, QStringLiteral("<img src=http://x/y.png>"));
        // In its default format a QLabel guesses whether text is markup and would treat this
        // message as an image tag.
        QCOMPARE(p->lbl_Message->textFormat(), Qt::PlainText);
        QCOMPARE(p->lbl_Message->text(), QStringLiteral("<img src=http://x/y.png>"));
    }

    void callerSizedLabelIsHonouredAndCentred()
    {
        ShellFixture f;
        auto p = openOver<brevaxis::overlays::ErrorPopup>(f.screen, QStringLiteral("The exhibit could not be saved."));
        // The size is fixed before the centring runs, so the popup is measured with it and not
        // with the label's natural size.
        p->lbl_Message->setFixedSize(700, 175);
        QTRY_COMPARE(p->i_ScreenWidth, f.window()->width());
        QCOMPARE(p->lbl_Message->size(), QSize(700, 175));
        QVERIFY(p->width() >= 700);
        QVERIFY(centredIn(p, f.window()->size()));
    }

    void screenBeneathKeepsReceivingInput()
    {
        ShellFixture f;
        auto *button = new QPushButton(QStringLiteral("Beneath"), f.screen);
        button->setGeometry(10, 10, 120, 40);
        button->show();
        QSignalSpy clicks(button, &QPushButton::clicked);
        auto p = openOver<brevaxis::overlays::ErrorPopup>(f.screen, QStringLiteral("Still open"));
        QTRY_COMPARE(p->i_ScreenWidth, f.window()->width());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(p->isOpen());
    }

    void popupOutlivesTheScreenThatOpenedIt()
    {
        ShellFixture f;
        auto p = openOver<kv3::overlays::InfoPopup>(f.screen, QStringLiteral("Download complete"));
        f.app->navigator()->popAll();
        // Deferred deletions normally wait for the event loop. Forcing them here makes sure that a
        // screen marked for deletion is really gone before the popup is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p.isNull());
        QVERIFY(p->isOpen());
        p->close(); // its caller may take it away itself
        QTRY_VERIFY(p.isNull());
    }

    void disabledPopupIsInTheDisabledState()
    {
        ShellFixture f;
        auto p = openOver<brevaxis::overlays::InfoPopup>(f.screen, QStringLiteral("notice"));
        p->setEnabled(false);
        QCOMPARE(p->skinState(), QStringLiteral("disabled"));
        QVERIFY(p->graphicsEffect());
        p->close();
        // The two states combine: closing a disabled popup must not lose the disabled half.
        QCOMPARE(p->skinState(), QStringLiteral("disabledAndClosed"));
    }
};

QTEST_MAIN(TestMessagePopups)
#include "tst_MessagePopups.moc"
