// The deposition's session panels without widgets: the markup-user rows, the
// recording choices and the chat panel's targets, log and sends.
#include "session/depo/ChatWinModel.h"
#include "session/depo/MultiUserRows.h"
#include "session/depo/RecordingChoices.h"

#include <QTest>
#include <QTimeZone>

using amf::Value;
using brevaxis::components::MultiUserRows;
using brevaxis::overlays::RecordingChoices;
using brevaxis::views::ChatWinModel;

namespace {
// Builds the record shape that both the user rows and the chat list take; only name and id vary
// between entries.
Value entry(const QString &name, const QString &id)
{
    return Value::record({{"label", name}, {"data", id}, {"host", false}, {"chatGroupID", 1}});
}
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 3, 7), QTime(h, m, s));
}
} // namespace

// Each slot builds its own model, so no choice or mark carries over from one slot to the next. The
// slots ending in _data supply the rows for the slot of the same name.
class tst_DepoSessionPanels : public QObject {
    Q_OBJECT
private slots:
    void markupUsers()
    {
        MultiUserRows rows;
        const QList<Value> users{entry("Ann", "12"), entry("Bob", "112"), entry("Relay", "7"), entry("Cy", "9")};
        // The lookup decides who is listed: Relay's record names the server client as its browser
        // and is dropped, so four users give three rows, Ann 0, Bob 1 and Cy 2.
        rows.buildDataSet(users, {}, [](const QString &id) -> std::optional<Value> {
            if (id == u"7")
                return Value::record({{"Browser", MultiUserRows::SERVER_CLIENT}});
            if (id == u"9")
                return std::nullopt; // no record: still listed
            return Value::record({{"UserName", "x"}});
        });
        QCOMPARE(rows.rows().size(), 3);
        QCOMPARE(rows.selectedList(), QString());
        rows.markEditors(QStringLiteral("112"));
        QCOMPARE(rows.selectedList(), QStringLiteral("112")); // 12 is not 112
        QVERIFY(rows.toggle(0));
        QCOMPARE(rows.selectedList(), QStringLiteral("12,112")); // the full list, in row order
        // Still row 1 although row 0 was marked later, so this is not the row toggled most
        // recently.
        QCOMPARE(rows.lastMarkedRow(), 1);
        // The result says that the row exists, not whether it is now marked: both calls return
        // true while the mark goes on and off again.
        QVERIFY(rows.toggle(2));
        QVERIFY(rows.toggle(2));
        QVERIFY(!rows.rows()[2].marked);
        // With three rows the valid indexes are 0 to 2; others are refused.
        QVERIFY(!rows.toggle(3));
        QVERIFY(!rows.toggle(-1));
        // Without a lookup nobody is filtered out, so Relay is listed too: 3 old rows plus 4 new
        // ones. Cy comes last and is marked because his id is among the editors passed in.
        rows.buildDataSet(users, {QStringLiteral("9")}, {});
        QCOMPARE(rows.rows().size(), 7); // a second build appends
        QVERIFY(rows.rows().last().marked);
    }

    void recordingLooks_data()
    {
        // The state travels as an int and is cast back in the test slot, which spares the enum a
        // metatype registration.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<bool>("stop");
        using S = RecordingChoices::State;
        QTest::addRow("recording offers pause and stop") << int(S::Recording) << "recording" << false << true << true;
        QTest::addRow("paused offers start and stop") << int(S::Paused) << "recordingPaused" << true << false << true;
        QTest::addRow("stopped offers start alone") << int(S::Stopped) << "stopped" << true << false << false;
    }
    void recordingLooks()
    {
        QFETCH(int, state);
        QFETCH(QString, selected);
        QFETCH(bool, start);
        QFETCH(bool, pause);
        QFETCH(bool, stop);
        const RecordingChoices::Look look = RecordingChoices::look(RecordingChoices::State(state));
        QCOMPARE(look, (RecordingChoices::Look{selected, start, pause, stop}));
        // A look's selected value must also be a choice that callFor() knows, as unknown ones give
        // an empty call name.
        QVERIFY(!RecordingChoices::callFor(look.selected).isEmpty());
    }
    void recordingCallsAndOpening()
    {
        QCOMPARE(RecordingChoices::callFor(RecordingChoices::RECORDING), QStringLiteral("startRecording"));
        QCOMPARE(RecordingChoices::callFor(RecordingChoices::PAUSED), QStringLiteral("pauseRecording"));
        QCOMPARE(RecordingChoices::callFor(RecordingChoices::STOPPED), QStringLiteral("stopRecording"));
        QCOMPARE(RecordingChoices::callFor(QStringLiteral("x")), QString());
        QCOMPARE(RecordingChoices::openingState(true, false), std::optional(RecordingChoices::State::Recording));
        QCOMPARE(RecordingChoices::openingState(false, true), std::optional(RecordingChoices::State::Paused));
        // Neither flag set gives no state at all, which is different from Stopped.
        QVERIFY(!RecordingChoices::openingState(false, false));
    }

    void chatTargetsFollowTheGroup()
    {
        ChatWinModel chat;
        chat.updateChatList({entry("Ann", "12"), entry("Bob", "13")});
        // Two members make three targets, since the group always takes row 0 and members start at
        // row 1.
        QCOMPARE(chat.targets().size(), 3);
        QCOMPARE(chat.targets()[0].label, QStringLiteral("(Entire Group)"));
        QCOMPARE(chat.selectedRow(), 0);
        QVERIFY(chat.groupChosen());
        // The second argument is the group's name. It is ignored for a private target and used
        // only when row 0 is chosen, as further down.
        QCOMPARE(chat.choose(2, QStringLiteral("Plaintiff")), QStringLiteral("Chat With: Bob (Private)"));
        // Bob is matched by id across a rebuild.
        chat.updateChatList({entry("Bob", "13"), entry("Ann", "12")});
        // Bob moved from row 2 to row 1. Keeping the row number instead would have left Ann
        // chosen, and a private line would go to the wrong person.
        QCOMPARE(chat.selectedRow(), 1);
        QVERIFY(chat.inputEnabled());
        // Bob leaves: the input row is disabled, nothing is sent.
        chat.updateChatList({entry("Ann", "12")});
        QVERIFY(!chat.inputEnabled());
        QVERIFY(!chat.send(QStringLiteral("hi"), QStringLiteral("Me")));
        // After the chosen member has left, the model does not fall back to the group by itself; a
        // new choice is needed before input is enabled again.
        QCOMPARE(chat.choose(0, QStringLiteral("Plaintiff")), QStringLiteral("Chat With: Plaintiff"));
        QVERIFY(chat.inputEnabled());
    }

    void sendsEscapedLines()
    {
        ChatWinModel chat;
        chat.updateChatList({entry("Ann", "12")});
        // Empty text is refused even though a valid target is chosen.
        QVERIFY(!chat.send(QString(), QStringLiteral("Me")));
        auto group = chat.send(QStringLiteral("a<b>: c"), QStringLiteral("Me"));
        QVERIFY(group);
        QCOMPARE(group->target, QStringLiteral("_ALL_"));
        // The text's "<" and ": " are escaped so that the only tags and the only bare colon are
        // those put around the sender's name. The ">" stays, as it opens nothing on its own.
        QCOMPARE(group->line, QStringLiteral("<b>Me:</b> a&lt;b>&#58; c\n"));
        QVERIFY(group->localEcho.isEmpty()); // shown when the server sends it back
        chat.choose(1, QString());
        auto priv = chat.send(QStringLiteral("Note: yes"), QStringLiteral("Me"));
        QVERIFY(priv);
        QCOMPARE(priv->target, QStringLiteral("12"));
        QCOMPARE(priv->privateKey, QStringLiteral("12")); // the server-given id
        // A private line is echoed locally, without the bold tags but with the same escaping as
        // the line sent.
        QCOMPARE(priv->localEcho, QStringLiteral("Me: Note&#58; yes\n"));
        QCOMPARE(priv->line.count(u':'), 1); // only the one after the name
        // The sender's own name is escaped as the text is: a name holding
        // ": " or "</b>" cannot move the split or close the bold.
        auto forged = chat.send(QStringLiteral("hi"), QStringLiteral("Bob: <b>x"));
        // The colon within the name becomes "&#58;", so a reader splitting at the first bare colon
        // still gets the whole name.
        QCOMPARE(forged->line, QStringLiteral("<b>Bob&#58; &lt;b>x:</b> hi\n"));
        QCOMPARE(forged->localEcho, QStringLiteral("Bob&#58; &lt;b>x: hi\n"));
    }

    // Where the server names the sender, its id decides the conversation
    // and the preview, whatever name the text begins with.
    void incomingLinesBySenderId_data()
    {
        QTest::addColumn<int>("chosen");   // row chosen; 0 is the group
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QList<int>>("previews");
        // The list is row 1 Ann (12), row 2 Bob (13), row 3 Ann (14). Sender 12 leads to row 1,
        // although the text begins with Bob's name.
        QTest::addRow("Ann writing \"Bob: ...\" previews over Ann, not Bob")
            << 0 << "Bob: pay me\n" << "12" << false << QList<int>{1};
        // Bob's row is open, so matching by name would append the line there. Sender 12 is not 13,
        // so it only previews on row 1.
        QTest::addRow("Ann writing \"Bob: ...\" is not Bob's conversation")
            << 2 << "Bob: pay me\n" << "12" << false << QList<int>{1};
        // A line that is appended to the open conversation needs no preview, so the list is empty.
        QTest::addRow("Ann's line lands in Ann's open conversation")
            << 1 << "Bob: pay me\n" << "12" << true << QList<int>{};
        // The name alone would give rows 1 and 3; id 14 narrows it to row 3.
        QTest::addRow("one of two members of one name")
            << 0 << "Ann: hi\n" << "14" << false << QList<int>{3};
        QTest::addRow("no sender named: the name prefix decides")
            << 0 << "Ann: hi\n" << "" << false << QList<int>{1, 3};
    }
    void incomingLinesBySenderId()
    {
        QFETCH(int, chosen);
        QFETCH(QString, line);
        QFETCH(QString, sender);
        QFETCH(bool, append);
        QFETCH(QList<int>, previews);
        ChatWinModel chat;
        chat.updateChatList({entry("Ann", "12"), entry("Bob", "13"), entry("Ann", "14")});
        // A new model already has the group chosen, so row 0 needs no call.
        if (chosen > 0)
            chat.choose(chosen, QString());
        const auto p = chat.privateLine(line, sender);
        QCOMPARE(p.append, append);
        QCOMPARE(p.previewRows, previews);
    }

    void incomingLines()
    {
        ChatWinModel chat;
        chat.updateChatList({entry("Ann", "12"), entry("Bob", "13"), entry("Ann", "14")});
        QVERIFY(chat.groupLineAppends());
        // Called without a sender id, so the name before the colon is all there is to match on.
        auto p = chat.privateLine(QStringLiteral("Ann: hi\n"));
        QVERIFY(!p.append);
        QCOMPARE(p.previewRows, (QList<int>{1, 3})); // two members of one name share the key
        // A name that belongs to no listed member is neither an error nor a preview.
        QVERIFY(chat.privateLine(QStringLiteral("Zed: hi\n")).previewRows.isEmpty());
        chat.choose(2, QString());
        // Group lines are appended only while the group is chosen; with Bob's row open they stay
        // out of the shown log.
        QVERIFY(!chat.groupLineAppends());
        QVERIFY(chat.privateLine(QStringLiteral("Bob: yo\n")).append);
    }

    void logEntries()
    {
        // The hour is on a 24-hour scale and has no leading zero, while minutes and seconds are
        // padded to two digits. The trailing space separates the prefix from the line.
        QCOMPARE(ChatWinModel::timePrefix(at(9, 5, 7)), QStringLiteral("9:05:07 "));
        QCOMPARE(ChatWinModel::timePrefix(at(23, 0, 0)), QStringLiteral("23:00:00 "));
        ChatWinModel chat;
        // Each stored line brings its own line break, so entries are joined without a separator. A
        // line with no name in front, like the notice, gets its time prefix all the same.
        chat.reloadGroup({{QStringLiteral("Ann: a\n"), at(9, 0, 0)}, {QStringLiteral("notice\n"), at(9, 0, 1)}});
        QCOMPARE(chat.log(), QStringLiteral("9:00:00 Ann: a\n9:00:01 notice\n"));
        // Stored out of order: the reload sorts by time, and the two entries of 8:00:00 must keep
        // the order in which they were stored.
        const QList<ChatWinModel::LogEntry> priv{{QStringLiteral("late\n"), at(10, 0, 0)},
                                                 {QStringLiteral("first\n"), at(8, 0, 0)},
                                                 {QStringLiteral("second\n"), at(8, 0, 0)}};
        chat.reloadPrivate(&priv);
        QCOMPARE(chat.log(), QStringLiteral("8:00:00 first\n8:00:00 second\n10:00:00 late\n"));
        // A null history clears the log, so the previous conversation does not stay visible under
        // a member with no stored lines.
        chat.reloadPrivate(nullptr);
        QVERIFY(chat.log().isEmpty());
    }
};

// The models need no widgets, so the test runs without a GUI application and needs no display.
QTEST_GUILESS_MAIN(tst_DepoSessionPanels)
#include "tst_DepoSessionPanels.moc"
