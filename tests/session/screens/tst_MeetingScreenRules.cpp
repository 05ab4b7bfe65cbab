// The rules of the standard meeting's menu, participant screen and chat
// screen: the entries offered for the meeting's switches, the selection for
// the opening screen, what each entry does, the guest filter, the chat log's
// stamps and stripping, and the line a send builds.
#include "session/screens/ChatLog.h"
#include "session/screens/NavigationEntries.h"
#include "session/screens/UserListFilter.h"
#include "session/SessionText.h"

#include <QtTest>

using namespace kv3::views;
using Kind = NavigationEntries::Choice::Kind;
// Qt Test keeps table cells as QVariant, so a type of the program must be a declared metatype
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(NavigationOptions)
Q_DECLARE_METATYPE(NavigationEntries::Choice)
Q_DECLARE_METATYPE(amf::Value)

namespace {
// Builds one participant record for the guest filter. The host flag is taken as an amf::Value so
// that a caller can pass it as a boolean, a number or a string.
amf::Value entry(const QString &label, const QString &id, const amf::Value &host)
{
    return amf::Value::record({{"label", label}, {"data", id}, {"host", host}, {"chatGroupID", 0}});
}
// The day is fixed because the expected logs show the time alone; tests vary only hour, minute and
// second.
QDateTime at(int h, int m, int s)
{
    return QDateTime(QDate(2026, 12, 26), QTime(h, m, s)); // local time
}
} // namespace

// Each slot with a matching _data slot runs once per row of that table, and the row's name appears
// in a failure. Models and lists are built inside the slots, so rows don't depend on each other or
// on their order.
class TestMeetingScreenRules : public QObject {
    Q_OBJECT
private slots:
    // The options are filled by position: users, chat, desktop share, web video, whiteboard.
    // Reordering the fields of NavigationOptions would silently change what these rows mean.
    // "Webcams" and "Exit" are expected whatever the flags are.
    void entries_data()
    {
        QTest::addColumn<NavigationOptions>("options");
        QTest::addColumn<QStringList>("entries");
        QTest::addRow("a meeting offering nothing has webcams and exit only")
            << NavigationOptions{} << QStringList{"Webcams", "Exit"};
        QTest::addRow("everything on, in menu order with exit last")
            << NavigationOptions{true, true, true, true, true}
            << QStringList{"Webcams", "Users", "Chat", "Vistrel", "Web Video Player", "Whiteboard", "Exit"};
        QTest::addRow("chat without the participant list")
            << NavigationOptions{false, true, false, false, false} << QStringList{"Webcams", "Chat", "Exit"};
        QTest::addRow("participant list and web video")
            << NavigationOptions{true, false, false, true, false} << QStringList{"Webcams", "Users", "Web Video Player", "Exit"};
        QTest::addRow("desktop share and whiteboard")
            << NavigationOptions{false, false, true, false, true} << QStringList{"Webcams", "Vistrel", "Whiteboard", "Exit"};
    }
    void entries()
    {
        QFETCH(NavigationOptions, options);
        QFETCH(QStringList, entries);
        // Whole lists are compared, so an extra, missing or misplaced entry fails.
        QCOMPARE(NavigationEntries::build(options), entries);
    }

    // The row is an index into the menu with everything on: "Webcams" 0, "Users" 1, "Chat" 2. No
    // match gives -1.
    void selection_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<int>("row");
        QTest::addRow("webcams selects its own entry") << "Webcams" << 0;
        QTest::addRow("users selects its own entry") << "Users" << 1;
        QTest::addRow("chat selects its own entry") << "Chat" << 2;
        // The other screens' class names are no entry texts.
        QTest::addRow("web video selects nothing") << "WVP" << -1;
        QTest::addRow("desktop share selects nothing") << "VTL" << -1;
        QTest::addRow("whiteboard selects nothing") << "WhiteboardView" << -1;
        QTest::addRow("no opener selects nothing") << "" << -1;
    }
    void selection()
    {
        QFETCH(QString, opener);
        QFETCH(int, row);
        // The full menu is used so that -1 can't come from an entry being switched off: "WVP"
        // gives -1 although "Web Video Player" stands at row 4.
        const QStringList all = NavigationEntries::build({true, true, true, true, true});
        QCOMPARE(NavigationEntries::selectedRow(all, opener), row);
    }

    // Ties each menu text to the view it opens. The texts are keys as well as labels, so rewording
    // an entry means changing choose() with it.
    void choice_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<NavigationEntries::Choice>("choice");
        QTest::addRow("webcams") << "Webcams" << NavigationEntries::Choice{Kind::Replace, "Webcams"};
        QTest::addRow("users") << "Users" << NavigationEntries::Choice{Kind::Replace, "kv3.views.Users"};
        QTest::addRow("chat") << "Chat" << NavigationEntries::Choice{Kind::Replace, "kv3.views.Chat"};
        QTest::addRow("vistrel opens the desktop share") << "Vistrel" << NavigationEntries::Choice{Kind::Replace, "kv3.views.VTL"};
        QTest::addRow("web video player") << "Web Video Player" << NavigationEntries::Choice{Kind::Replace, "WVP"};
        QTest::addRow("whiteboard") << "Whiteboard" << NavigationEntries::Choice{Kind::Replace, "WhiteboardView"};
        QTest::addRow("exit leaves the meeting") << "Exit" << NavigationEntries::Choice{Kind::Exit, ""};
        // Text that is no menu entry must give a default-constructed Choice, even when it is the
        // class name another entry leads to.
        QTest::addRow("a class name is no entry") << "WVP" << NavigationEntries::Choice{};
    }
    void choice()
    {
        QFETCH(QString, entry);
        QFETCH(NavigationEntries::Choice, choice);
        const NavigationEntries::Choice got = NavigationEntries::choose(entry);
        // Kind and class name are compared separately, the kind as an int so that a failure prints
        // its number.
        QCOMPARE(int(got.kind), int(choice.kind));
        QCOMPARE(got.className, choice.className);
    }

    void guestFilter_data()
    {
        QTest::addColumn<bool>("showGuests");
        QTest::addColumn<QStringList>("rows");
        // Five names are expected from six values: the broken entry is dropped even when guests
        // are shown.
        QTest::addRow("guests shown: everyone in the server's order")
            << true << QStringList{"Gus", "Hana", "Gia", "Hal", "Gil"};
        QTest::addRow("guests filtered: the hosts, however the flag is sent")
            << false << QStringList{"Hana", "Hal"};
    }
    void guestFilter()
    {
        QFETCH(bool, showGuests);
        QFETCH(QStringList, rows);
        // Two hosts (true, "1") and three guests (false, 0, no flag), and a
        // broken entry that is never shown.
        amf::Value noFlag = amf::Value::record({{"label", "Gil"}, {"data", "g-3"}});
        const QList<amf::Value> users{entry("Gus", "g-1", false), entry("Hana", "h-1", true), entry("Gia", "g-2", 0),
                                      entry("Hal", "h-2", "1"), noFlag, amf::Value("not a record")};
        // Filtering comes first and labels are read from what remains, so both the choice of users
        // and their order are checked.
        QCOMPARE(UserListFilter::labels(UserListFilter::visible(users, showGuests)), rows);
    }

    // Lines and dates are parallel lists and need equal lengths, since the test reads both by the
    // same index.
    void chatLog_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QDateTime>>("dates");
        QTest::addColumn<QString>("log");
        // Only the hour goes unpadded: 9, 5, 3 becomes "9:05:03".
        QTest::addRow("morning hour without a leading zero")
            << QStringList{"Hana Host: hi\n"} << QList<QDateTime>{at(9, 5, 3)} << "9:05:03 Hana Host: hi\n";
        QTest::addRow("afternoon")
            << QStringList{"Hana Host: hi\n"} << QList<QDateTime>{at(14, 0, 0)} << "14:00:00 Hana Host: hi\n";
        // A line's own feed is the only separator, so the third stamp directly follows "notice".
        QTest::addRow("entries joined with nothing between them; a notice without line feed runs on")
            << QStringList{"A: one\n", "Server notice", "B: two\n"}
            << QList<QDateTime>{at(10, 0, 1), at(10, 0, 2), at(10, 0, 3)}
            << "10:00:01 A: one\n10:00:02 Server notice10:00:03 B: two\n";
        QTest::addRow("the first bold pair goes, a second stays")
            << QStringList{"<b>A:</b> <b>x</b>\n"} << QList<QDateTime>{at(8, 30, 0)} << "8:30:00 A: <b>x</b>\n";
        // The "&#58;" becomes a colon and "&lt;" a less-than sign; the ">" was never escaped and
        // passes through.
        QTest::addRow("the sender's escapes are decoded for display")
            << QStringList{"A: a&#58;b &lt;i>\n"} << QList<QDateTime>{at(23, 59, 59)} << "23:59:59 A: a:b <i>\n";
        QTest::addRow("a name's escapes are decoded apart from the text")
            << QStringList{"Ann&#58; Lee: x&#58; y\n"} << QList<QDateTime>{at(7, 0, 0)} << "7:00:00 Ann: Lee: x: y\n";
        // In HTML "&#60;" also means less-than, yet it must stay, so a general entity decoder
        // would fail here.
        QTest::addRow("other references stay as typed")
            << QStringList{"A: &amp; &#60; &gt;\n"} << QList<QDateTime>{at(7, 0, 0)} << "7:00:00 A: &amp; &#60; &gt;\n";
    }
    void chatLog()
    {
        QFETCH(QStringList, lines);
        QFETCH(QList<QDateTime>, dates);
        QFETCH(QString, log);
        session::ChatHistory history;
        for (qsizetype i = 0; i < lines.size(); ++i)
            history.append({lines[i], dates[i]});
        ChatLog model;
        // Put in before the reload to prove that reload replaces the log; otherwise "1:00:00 left
        // from before" would head the text.
        model.append(QStringLiteral("left from before\n"), at(1, 0, 0));
        model.reload(history);
        QCOMPARE(model.text(), log);
        // A line arriving after the reload is added at the end with the same stamping and
        // stripping; midnight's hour shows as "0".
        model.append(QStringLiteral("<b>Live:</b> now\n"), at(0, 0, 7));
        QCOMPARE(model.text(), log + QStringLiteral("0:00:07 Live: now\n"));
    }

    // "line" is what goes to the server, "shown" what the log displays after the round trip,
    // without the stamp.
    void send_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::addRow("a colon in the text is escaped")
            << "a:b" << "Gus Guest" << "<b>Gus Guest:</b> a&#58;b\n" << "Gus Guest: a:b\n";
        QTest::addRow("less-than escaped, ampersand and greater-than kept")
            << "<i>&</i>" << "Gus" << "<b>Gus:</b> &lt;i>&&lt;/i>\n" << "Gus: <i>&</i>\n";
        // The name's colon and less-than are escaped, so the first real "</b>" in the line is the
        // one that closes the name.
        QTest::addRow("a name cannot close the bold early")
            << "hi" << "Eve:</b> x" << "<b>Eve&#58;&lt;/b> x:</b> hi\n" << "Eve:</b> x: hi\n";
        // Two spaces are expected: the separator after the name and the typed blank.
        QTest::addRow("blanks are a message") << " " << "Gus" << "<b>Gus:</b>  \n" << "Gus:  \n";
    }
    void send()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, line);
        QFETCH(QString, shown);
        // Checked for a value before it is dereferenced, because lineToSend returns an empty
        // optional when there is nothing to send.
        const std::optional<QString> sent = ChatLog::lineToSend(typed, name);
        QVERIFY(sent);
        QCOMPARE(*sent, line);
        // Once back from the server (the endpoint strips the pair, the log again).
        ChatLog model;
        model.append(session::stripHTML(*sent), at(12, 0, 0));
        // In each row the shown name and text equal what was typed, so escaping and decoding must
        // cancel out.
        QCOMPARE(model.text(), QStringLiteral("12:00:00 ") + shown);
    }
    void emptySendsNothing() { QVERIFY(!ChatLog::lineToSend(QString(), QStringLiteral("Gus"))); }
};

// Runs with a QCoreApplication and no GUI, so tests added here can't create widgets.
QTEST_GUILESS_MAIN(TestMeetingScreenRules)
#include "tst_MeetingScreenRules.moc"
