/*
 * Checks when timers fire, in what order, and that cancelled ones stay silent. Most tests schedule
 * callbacks on a virtual clock and then move its time with advance(), so results are exact; the
 * last waits on a real event loop. The returned handle must be kept, since dropping it cancels the
 * timer.
 */
#include "clock/Clock.h"

#include <QtTest>

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void virtualTimersFireInDueOrder()
    {
        clk::VirtualClock c;
        QStringList log;
        auto a = c.singleShot(500, [&] { log << QStringLiteral("a@%1").arg(c.nowMs()); });
        auto b = c.repeating(200, [&] { log << QStringLiteral("b@%1").arg(c.nowMs()); });
        c.defer([&] { log << QStringLiteral("d@%1").arg(c.nowMs()); });
        // The end is inclusive, so b also runs at 600; the deferred call comes first, at 0.
        c.advance(600);
        QCOMPARE(log, (QStringList{"d@0", "b@200", "b@400", "a@500", "b@600"}));
        QVERIFY(!a.isActive());
        QVERIFY(b.isActive());
    }

    void stoppedOrDroppedTimerNeverRuns()
    {
        clk::VirtualClock c;
        int runs = 0;
        {
            auto t = c.singleShot(10, [&] { ++runs; });
        } // handle dropped
        auto t2 = c.repeating(10, [&] { ++runs; });
        t2.stop();
        auto ctx = std::make_unique<QObject>();
        c.defer([&] { ++runs; }, ctx.get());
        // Destroying the context object cancels the call deferred with it.
        ctx.reset();
        c.advance(100);
        QCOMPARE(runs, 0);
    }

    void timerStoppingItselfInCallback()
    {
        clk::VirtualClock c;
        int runs = 0;
        clk::Timer t;
        // The callback captures t by reference, so t must be declared before the timer is made.
        t = c.repeating(13000, [&] {
            if (++runs == 2) {
                t.stop();
            }
        });
        c.advance(13000 * 5);
        QCOMPARE(runs, 2);
    }

    void qtClockFiresOnEventLoop()
    {
        clk::QtClock c;
        bool fired = false;
        auto t = c.singleShot(5, [&] { fired = true; });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
        QVERIFY(c.nowMs() >= 5);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_Clock.moc"
