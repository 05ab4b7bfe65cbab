/*
 * Checks how EventTarget delivers events: to the listeners of the event's type in the order they
 * were added, until their context object is destroyed or they are removed. Each test logs or
 * counts the calls of its listeners and dispatches directly, so the results can be compared right
 * after dispatchEvent returns.
 */
#include "ui/EventTarget.h"

#include <QtTest>

namespace {
struct Ev {
    QString t;
    QString type() const { return t; }
};
} // namespace

class TestEventTarget : public QObject {
    Q_OBJECT
private slots:
    void listenersRunInOrderForTheirTypeOnly()
    {
        ui::EventTarget<Ev> target;
        QStringList log;
        QObject ctx;
        target.addEventListener(QStringLiteral("ExitApp"), &ctx, [&](const Ev &) { log << "a"; });
        target.addEventListener(QStringLiteral("AutojoinStarted"), &ctx, [&](const Ev &) { log << "other"; });
        // A null context is accepted and keeps its place in the order; such a listener has no
        // owner whose end would remove it.
        target.addEventListener(QStringLiteral("ExitApp"), nullptr, [&](const Ev &) { log << "b"; });
        target.dispatchEvent({QStringLiteral("ExitApp")});
        QCOMPARE(log, QStringList({"a", "b"}));
    }

    void destroyedContextUnsubscribesByItself()
    {
        ui::EventTarget<Ev> target;
        int calls = 0;
        {
            // Lives in an inner block so that its destruction, with no explicit removal, ends the
            // subscription.
            QObject screen;
            target.addEventListener(QStringLiteral("SwitchView"), &screen, [&](const Ev &) { ++calls; });
            QVERIFY(target.hasEventListener(QStringLiteral("SwitchView")));
        }
        QVERIFY(!target.hasEventListener(QStringLiteral("SwitchView")));
        target.dispatchEvent({QStringLiteral("SwitchView")});
        QCOMPARE(calls, 0);
    }

    void changesDuringADispatch()
    {
        ui::EventTarget<Ev> target;
        QObject a, b;
        QStringList log;
        // The first listener removes the second and adds a third.
        target.addEventListener(QStringLiteral("ExitApp"), &a, [&](const Ev &) {
            log << "first";
            // Removal takes effect within the running dispatch, whereas the listener added next
            // has to wait for a later one.
            target.removeEventListeners(&b);
            target.addEventListener(QStringLiteral("ExitApp"), &a, [&](const Ev &) { log << "added"; });
        });
        target.addEventListener(QStringLiteral("ExitApp"), &b, [&](const Ev &) { log << "removed"; });
        target.dispatchEvent({QStringLiteral("ExitApp")});
        QCOMPARE(log, QStringList({"first"}));
        log.clear();
        target.removeEventListeners(&a, QStringLiteral("Other")); // another type: kept
        target.dispatchEvent({QStringLiteral("ExitApp")});
        // The first listener runs again and adds one more, but that one waits in turn, so "added"
        // appears once and not twice.
        QCOMPARE(log, QStringList({"first", "added"}));
    }
};

QTEST_MAIN(TestEventTarget)
#include "tst_EventTarget.moc"
