/*
 * Checks that a stack of views and a set of named properties survive being written by one
 * SavedState and read back by another. Each test builds its Storage on a temporary directory of
 * its own, so no saved file passes from one test to the next. Where a restart is imitated, a first
 * navigator and state live in an inner block, and a second pair then reads the same store. The
 * screens come from the process-wide registry, which initTestCase fills before any push or restore
 * needs it. The tests of requested saves also install a virtual clock and a commit hook, both
 * global, and take them off at the end.
 */
#include "clock/Clock.h"
#include "storage/Storage.h"
#include "ui/SavedState.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Written by each PeekingView as it is constructed, so it holds the answer of the last one made.
bool g_propertiesSeenByScreen = false;
// Points at a SavedState on the running test's stack and does not own it. While it is null,
// PeekingView records false instead of asking.
ui::SavedState *g_state = nullptr;

// A screen that looks at the saved properties when it is made.
class PeekingView : public ui::View {
public:
    // The look is taken in the constructor, so it tells whether the properties were there before
    // the screen existed, not merely by the time restore() returned.
    PeekingView() : ui::View(QStringLiteral("test.Peek"))
    {
        g_propertiesSeenByScreen = g_state && g_state->hasProperty(QStringLiteral("o_userSettings"));
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase once before the
// others.
class TestSavedState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The key is the full class name, the same string that pushView() takes and that the saved
        // file holds under className. A class left out here cannot be brought back by restore().
        ui::ViewRegistry::instance().add(QStringLiteral("test.A"), [] { return new ui::View(QStringLiteral("test.A")); });
        ui::ViewRegistry::instance().add(QStringLiteral("test.B"), [] { return new ui::View(QStringLiteral("test.B")); });
        ui::registerView<PeekingView>(QStringLiteral("test.Peek"));
    }

    void roundTripOfStackAndProperties()
    {
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        {
            // This block destroys the first navigator and state before the second pair is made, so
            // what the later checks see can only have come through the store.
            ui::ViewNavigator nav;
            ui::SavedState state(&store, &nav);
            // The lower entry carries a record and the upper one a plain string, so both shapes of
            // view data go through the file.
            nav.pushView(QStringLiteral("test.A"), amf::Value::record({{QStringLiteral("n"), 1}}));
            nav.pushView(QStringLiteral("test.B"), QStringLiteral("top"));
            state.setProperty(QStringLiteral("o_userSettings"), amf::Value::record({{QStringLiteral("usessl"), true}}));
            QVERIFY(state.save().ok());
        }
        ui::ViewNavigator nav;
        ui::SavedState state(&store, &nav);
        g_state = &state;
        QSignalSpy props(&state, &ui::SavedState::propertiesRestored);
        QVERIFY(state.restore());
        g_state = nullptr;
        QCOMPARE(props.count(), 1);
        QCOMPARE(nav.length(), 2);
        // The name is compared without its package, so test.B answers to B.
        QVERIFY(nav.activeViewIs(QStringLiteral("B")));
        QCOMPARE(nav.activeView()->data().toString(), QStringLiteral("top"));
        // The covered entry is read from the stack itself, because activeView() reaches only the
        // top one.
        QCOMPARE(nav.entries().first().className, QStringLiteral("test.A"));
        QCOMPARE(nav.entries().first().data.get(u"n").toInt(), 1);
        QCOMPARE(state.property(QStringLiteral("o_userSettings")).get(u"usessl").toBool(), true);
    }

    void propertiesAreInPlaceBeforeRestoredScreensAreMade()
    {
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        {
            ui::ViewNavigator nav;
            ui::SavedState state(&store, &nav);
            nav.pushView(QStringLiteral("test.Peek"));
            // An empty record is enough, since the screen asks only whether the property exists
            // and not what it holds.
            state.setProperty(QStringLiteral("o_userSettings"), amf::Value::record());
            QVERIFY(state.save().ok());
        }
        ui::ViewNavigator nav;
        ui::SavedState state(&store, &nav);
        g_state = &state;
        // The push above also constructed a PeekingView. Clearing the flag here means that a true
        // value can only come from the screen that restore() makes.
        g_propertiesSeenByScreen = false;
        QVERIFY(state.restore());
        g_state = nullptr;
        QVERIFY(g_propertiesSeenByScreen);
    }

    void unknownScreenClassIsDroppedOnRestore()
    {
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        // The file's content is built by hand: a record with a list of views, bottom first, and a
        // record of properties. The second class was never registered, which save() could not have
        // produced from a live stack.
        const amf::Value root = amf::Value::record(
            {{QStringLiteral("views"),
              amf::Value::list({amf::Value::record({{QStringLiteral("className"), QStringLiteral("test.A")}}),
                                amf::Value::record({{QStringLiteral("className"), QStringLiteral("gone.Screen")}})})},
             {QStringLiteral("properties"), amf::Value::record()}});
        QVERIFY(store.writeObject(QString::fromLatin1(ui::SavedState::kFileName), root).ok());
        ui::ViewNavigator nav;
        ui::SavedState state(&store, &nav);
        // An entry that cannot be made does not fail the whole restore. Of the two entries the top
        // one is lost, so test.A, which lay under it, becomes the active view.
        QVERIFY(state.restore());
        QCOMPARE(nav.length(), 1);
        QVERIFY(nav.activeViewIs(QStringLiteral("A")));
    }

    void corruptFileIsMovedAsideAndReported()
    {
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        // The length is passed explicitly, and the same 5 is expected further down as the size of
        // the file that was moved aside.
        QVERIFY(store.writeFile(QString::fromLatin1(ui::SavedState::kFileName), QByteArray("\x0a\x0b\x01\xff\xff", 5)).ok());
        ui::ViewNavigator nav;
        ui::SavedState state(&store, &nav);
        QSignalSpy failed(&state, &ui::SavedState::restoreFailed);
        QVERIFY(!state.restore());
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().toString().contains(QStringLiteral("could not be read")));
        QCOMPARE(nav.length(), 0);
        // The bad file must no longer be found under its usual name, while exactly one file with
        // the corrupt suffix holds all of its bytes for a later look.
        QVERIFY(!store.exists(QString::fromLatin1(ui::SavedState::kFileName)));
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("ViewState.dat.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFileInfo(dir.filePath(aside.first())).size(), 5); // kept as it was
    }

    void scrubberKeepsSecretsOutOfTheFile()
    {
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        ui::ViewNavigator nav;
        ui::SavedState state(&store, &nav);
        // The scrubber is handed a const value and returns a cleaned copy, so the removal is done
        // on out. Values that are not records pass through as they are, and only a key at the top
        // level of the record is removed.
        state.setScrubber([](const amf::Value &v) {
            amf::Value out = v;
            if (out.isRecord())
                out.remove(u"secret");
            return out;
        });
        nav.pushView(QStringLiteral("test.A"), amf::Value::record({{QStringLiteral("secret"), QStringLiteral("s3cr3t-in-view")}}));
        state.setProperty(QStringLiteral("rec"), amf::Value::record({{QStringLiteral("secret"), QStringLiteral("s3cr3t-in-prop")},
                                                                    {QStringLiteral("plain"), QStringLiteral("visible")}}));
        QVERIFY(state.save().ok());
        const QByteArray bytes = store.readFile(QString::fromLatin1(ui::SavedState::kFileName)).value();
        // Both secrets share this beginning, so one search covers the view data and the property.
        // The search for the plain value shows that the record was written in readable form and
        // not just left out.
        QVERIFY(!bytes.contains("s3cr3t"));
        QVERIFY(bytes.contains("visible"));
        // The in-memory data is left alone.
        QCOMPARE(nav.activeView()->data().get(u"secret").toString(), QStringLiteral("s3cr3t-in-view"));
    }

    void requestedSavesAreCoalescedIntoOne()
    {
        clk::VirtualClock clock;
        // The virtual clock goes in before the state is made, so a deferred save runs only when
        // the test turns the clock and the counts below are exact.
        clk::Clock::install(&clock);
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        int writes = 0;
        // The hook is global and holds a reference to the local counter, so it has to be removed
        // before this function returns.
        storage::Storage::setBeforeCommitHook([&writes](const QString &) { ++writes; });
        {
            ui::ViewNavigator nav;
            ui::SavedState state(&store, &nav);
            state.watchApplication();
            nav.pushView(QStringLiteral("test.A"));
            nav.pushView(QStringLiteral("test.B"));
            // Two pushes and this request all fall in the same turn, yet a single write is
            // expected once the clock runs.
            state.requestSave();
            QCOMPARE(writes, 0); // nothing yet: saved on the next turn
            clock.runDue();
            QCOMPARE(writes, 1);
            QVERIFY(store.exists(QString::fromLatin1(ui::SavedState::kFileName)));
        }
        storage::Storage::setBeforeCommitHook({});
        clk::Clock::install(nullptr);
    }

    // Held requests wait for the release, a save on quit does not wait, and
    // the released save still replaces the file whole: at the moment of the
    // rename the old file is there as it was.
    void heldRequestsAreSavedOnReleaseAndAnExplicitSaveWritesAtOnce()
    {
        clk::VirtualClock clock;
        clk::Clock::install(&clock);
        QTemporaryDir dir;
        storage::Storage store(dir.path());
        const QString file = QString::fromLatin1(ui::SavedState::kFileName);
        QByteArray onDiskAtCommit;
        int writes = 0;
        storage::Storage::setBeforeCommitHook([&](const QString &target) {
            ++writes;
            QFile f(target);
            // The marker tells a target that could not be opened from one that was there but
            // empty.
            onDiskAtCommit = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        });
        {
            ui::ViewNavigator nav;
            ui::SavedState state(&store, &nav);
            state.watchApplication();
            state.holdRequestedSaves();
            nav.pushView(QStringLiteral("test.A"));
            state.setProperty(QStringLiteral("o_userSettings"), amf::Value::record({{QStringLiteral("name"), QStringLiteral("first")}}));
            state.requestSave();
            // Passing time does not free a held request: five virtual seconds go by, nothing is
            // written, and the request stays pending.
            clock.advance(5000);
            QCOMPARE(writes, 0);
            QVERIFY(state.savePending());
            QVERIFY(!store.exists(file));

            // Quitting (or leaving the foreground) saves at once, held or not.
            QVERIFY(state.save().ok());
            QCOMPARE(writes, 1);
            QCOMPARE(onDiskAtCommit, QByteArray("(none)"));
            // The explicit save also settles the request that was waiting, so no second write of
            // the same state is owed.
            QVERIFY(!state.savePending());
            // Kept so that the second commit can be compared with exactly these bytes.
            const QByteArray first = store.readFile(file).value();

            // A change while held is written on the turn after the release, by
            // replacing the old file.
            state.setProperty(QStringLiteral("o_userSettings"), amf::Value::record({{QStringLiteral("name"), QStringLiteral("second")}}));
            nav.pushView(QStringLiteral("test.B"));
            clock.runDue();
            QCOMPARE(writes, 1);
            // Releasing writes nothing by itself, it only lets the save be scheduled. The count
            // therefore stays at 1 here and becomes 2 when the clock runs.
            state.releaseRequestedSaves();
            QVERIFY(!state.requestedSavesHeld());
            QCOMPARE(writes, 1);
            clock.runDue();
            QCOMPARE(writes, 2);
            QCOMPARE(onDiskAtCommit, first);
            QVERIFY(store.readFile(file).value().contains("second"));
            state.releaseRequestedSaves(); // once released, again changes nothing
            clock.runDue();
            QCOMPARE(writes, 2);
        }
        storage::Storage::setBeforeCommitHook({});
        clk::Clock::install(nullptr);
    }
};

// Q_OBJECT is used in a .cpp file, so the generated moc file has to be included after the class
// for the test to link.
QTEST_MAIN(TestSavedState)
#include "tst_SavedState.moc"
