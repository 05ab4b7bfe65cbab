// The deposition screen's rules: pane shares, title, recording look, label
// colours, exit question, connection report, chat preview, demo controls.
#include "transcript/DepoPaneLayout.h"
#include "transcript/DepoScreenRules.h"

#include <QTest>

using brevaxis::views::DepoScreenRules;
using Panes = DepoPaneLayout::Panes;
using Shares = DepoPaneLayout::Shares;

// Feeds fixed inputs to DepoPaneLayout and DepoScreenRules and compares the plain values that come
// back with literal expectations. A function ending in _data fills a table, and the test of the
// same base name then runs once for each row, fetching its columns by name. The layout tables use
// a new DepoPaneLayout for each row, while the pinch test keeps one through a fixed order of
// calls, because each step there starts from the split the last one left. Panes and Shares are
// declared as metatypes so that they can be table columns.
Q_DECLARE_METATYPE(DepoPaneLayout::Panes)
Q_DECLARE_METATYPE(DepoPaneLayout::Shares)

namespace QTest {
// QCOMPARE picks this specialization when two Shares differ, so a failed row prints both splits.
// It has to stand before the first comparison of Shares.
template <>
char *toString(const Shares &s)
{
    // QTest frees the text with delete[], so it must be a heap copy. The buffer behind qPrintable
    // is a temporary that dies at the end of this statement.
    return qstrdup(qPrintable(s.toString()));
}
} // namespace QTest

namespace {
// The first three values are the percentages of transcript, webcams and empty pane; the three
// flags tell in the same order which of them is visible. The percentages add up to 100 in the
// splits used here.
Shares both(double t, double w) { return {t, w, 0, true, true, false}; }
Shares transcriptOnly() { return {100, 0, 0, true, false, false}; }
Shares webcamsOnly() { return {0, 100, 0, false, true, false}; }
Shares emptyOnly() { return {0, 0, 100, false, false, true}; }
} // namespace

// The class holds no fields, so nothing passes from one test to the next and each can be run
// alone.
class tst_DepoScreenRules : public QObject {
    Q_OBJECT
private slots:
    // Panes reads as: the pane has its screen, number of videos, transcript full screen, webcams
    // full screen. The values streamed into a row must follow the order and the types of the
    // columns.
    void showDepoElements_data()
    {
        QTest::addColumn<bool>("showTranscript");
        QTest::addColumn<Panes>("panes");
        QTest::addColumn<Shares>("expected");
        QTest::addColumn<int>("toolRow"); // -1 untouched, 0 hidden, 1 shown
        QTest::addRow("transcript and a video share 72/28") << true << Panes{true, 1, false, false} << both(72, 28) << 1;
        QTest::addRow("no transcript right with videos: webcams alone") << false << Panes{true, 2, false, false} << webcamsOnly() << 1;
        QTest::addRow("no transcript right, no videos: the empty pane") << false << Panes{true, 0, false, false} << emptyOnly() << 1;
        QTest::addRow("transcript without videos fills the height") << true << Panes{true, 0, false, false} << transcriptOnly() << 1;
        // The full screen flag outranks both the three videos and the missing transcript right.
        // The tool row is left as it was, hence -1.
        QTest::addRow("transcript full screen wins over videos") << false << Panes{true, 3, true, false} << transcriptOnly() << -1;
        // Both full screen flags are set and there is no video at all, yet the webcams take
        // everything: their flag is stronger than the transcript's.
        QTest::addRow("webcams full screen wins last") << true << Panes{true, 0, true, true} << webcamsOnly() << -1;
        QTest::addRow("a pane without its screen: the empty pane") << true << Panes{false, 4, false, false} << emptyOnly() << -1;
    }
    void showDepoElements()
    {
        QFETCH(bool, showTranscript);
        QFETCH(Panes, panes);
        QFETCH(Shares, expected);
        QFETCH(int, toolRow);
        DepoPaneLayout layout;
        layout.showDepoElements(showTranscript, panes);
        QCOMPARE(layout.shares(), expected);
        // Folds the optional into one int: no value gives -1, false gives 0, true gives 1. This
        // keeps "never set" apart from "set to hidden".
        QCOMPARE(layout.toolRowVisible().has_value() ? int(*layout.toolRowVisible()) : -1, toolRow);
    }

    // The flag tells what is being withdrawn: true for the transcript, false for a video tile. The
    // count in Panes is that of the tiles still there, so the last tile leaving is passed as 0.
    void hideDepoElements_data()
    {
        QTest::addColumn<bool>("hideTranscript");
        QTest::addColumn<Panes>("panes");
        QTest::addColumn<Shares>("expected");
        QTest::addRow("transcript withdrawn with videos: webcams alone") << true << Panes{true, 1, false, false} << webcamsOnly();
        QTest::addRow("transcript withdrawn, no videos: empty pane") << true << Panes{true, 0, false, false} << emptyOnly();
        QTest::addRow("last tile gone: transcript alone") << false << Panes{true, 0, false, false} << transcriptOnly();
        // No show call came before, so 72/28 is the split a new layout starts with.
        QTest::addRow("tiles remain: both keep their split") << false << Panes{true, 2, false, false} << both(72, 28);
        QTest::addRow("transcript full screen: transcript alone") << true << Panes{true, 2, true, false} << transcriptOnly();
        QTest::addRow("webcams full screen: webcams alone") << false << Panes{true, 0, false, true} << webcamsOnly();
        QTest::addRow("a pane without its screen: empty") << false << Panes{false, 2, false, false} << emptyOnly();
    }
    void hideDepoElements()
    {
        QFETCH(bool, hideTranscript);
        QFETCH(Panes, panes);
        QFETCH(Shares, expected);
        DepoPaneLayout layout;
        layout.hideDepoElements(hideTranscript, panes);
        QCOMPARE(layout.shares(), expected);
    }

    // A pinch multiplies the webcams' current share and gives the transcript the rest. From 28, a
    // factor of 1.5 gives 42 and leaves 58.
    void pinchClampsAndAddingATileUndoesIt()
    {
        DepoPaneLayout layout;
        const Panes oneTile{true, 1, false, false};
        layout.showDepoElements(true, oneTile);
        layout.resizeVideoArea(1.5);
        QCOMPARE(layout.shares(), both(58, 42));
        layout.resizeVideoArea(3);
        // 42 times 3 is 126, so the webcams stop at 100 and the transcript drops to 0. It still
        // counts as visible: only its share is gone.
        QCOMPARE(layout.shares(), both(0, 100));
        // Sets the split back to 72/28, so the next factor applies to 28 and not to 100.
        layout.showDepoElements(true, oneTile);
        layout.resizeVideoArea(0.1); // 2.8 is raised to the minimum
        QCOMPARE(layout.shares(), both(90, 10));
        // NaN fails every ordered comparison, so limits alone may not catch it. The split has to
        // stay as it was.
        layout.resizeVideoArea(std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(layout.shares(), both(90, 10));
        // A tile removed while others remain keeps the pinched split.
        layout.hideDepoElements(false, Panes{true, 1, false, false});
        QCOMPARE(layout.shares(), both(90, 10));
        // A pane hidden and shown again comes back with the split, not 0.
        layout.hideDepoElements(true, oneTile);
        QCOMPARE(layout.shares(), webcamsOnly());
        // Passing false with one tile left brings the transcript back beside the webcams, using
        // the split kept while it was hidden.
        layout.hideDepoElements(false, oneTile);
        QCOMPARE(layout.shares(), both(90, 10));
        // A tile added sets 72/28 again.
        layout.showDepoElements(true, Panes{true, 2, false, false});
        QCOMPARE(layout.shares(), both(72, 28));
        // Toolrow hidden on entering transcript full screen.
        layout.hideDepoElements(false, Panes{true, 2, true, false});
        // Compared as an optional, so a tool row that was never set would fail here just as a
        // shown one would.
        QCOMPARE(layout.toolRowVisible(), std::optional<bool>(false));
    }

    // The "-" stands for no link because a QString column cannot hold an empty optional. An empty
    // title is a case of its own, though both end with the meeting name.
    void title_data()
    {
        QTest::addColumn<bool>("isDemo");
        QTest::addColumn<QString>("linkTitle"); // "-" for no link
        QTest::addColumn<QString>("expected");
        QTest::addRow("a demo meeting is the event demo whatever the link says") << true << "Case 7" << "Event Demo";
        QTest::addRow("a link title replaces the meeting name") << false << "Case 7" << "Case 7";
        QTest::addRow("an empty link title leaves the meeting name") << false << "" << "Smith v. Jones";
        QTest::addRow("no link: the meeting name") << false << "-" << "Smith v. Jones";
    }
    void title()
    {
        QFETCH(bool, isDemo);
        QFETCH(QString, linkTitle);
        QFETCH(QString, expected);
        const std::optional<QString> link = linkTitle == u"-" ? std::nullopt : std::optional<QString>(linkTitle);
        QCOMPARE(DepoScreenRules::meetingTitle(isDemo, link, QStringLiteral("Smith v. Jones")), expected);
    }

    // The first flag leads to "Recording" and the second to "Paused". With neither set the state
    // is Off, and its label is empty.
    void recordingLook()
    {
        using R = DepoScreenRules::Recording;
        QCOMPARE(DepoScreenRules::recordingLabel(DepoScreenRules::recordingFrom(true, false)), QStringLiteral("Recording"));
        QCOMPARE(DepoScreenRules::recordingLabel(DepoScreenRules::recordingFrom(false, true)), QStringLiteral("Paused"));
        QCOMPARE(DepoScreenRules::recordingFrom(false, false), R::Off);
        QVERIFY(DepoScreenRules::recordingLabel(R::Off).isEmpty());
    }

    // The shadow depends on the label colour as one plain number: above 0x999999 it is black,
    // otherwise white. The limit itself still gets white.
    void labelColors_data()
    {
        QTest::addColumn<QString>("skin"); // "-" for no key
        QTest::addColumn<uint>("color");
        QTest::addColumn<uint>("shadow");
        QTest::addRow("white label, black shadow") << "0xFFFFFF" << 0xFFFFFFu << 0x000000u;
        QTest::addRow("0x999999 is not above: white shadow") << "0x999999" << 0x999999u << 0xFFFFFFu;
        // Cyan looks bright but is only 65535 as a number, far below 0x999999 (10066329), so its
        // shadow is white.
        QTest::addRow("cyan: white shadow") << "0x00FFFF" << 0x00FFFFu << 0xFFFFFFu;
        QTest::addRow("decimal text") << "16777215" << 0xFFFFFFu << 0x000000u;
        // Text that is no number counts as 0. The colour name is made from that number, so none of
        // the text's characters get into it.
        QTest::addRow("no number is black") << "red; background:url(x)" << 0u << 0xFFFFFFu;
        // Only the low 24 bits count: 0x1FF0000 loses its leading 1 and becomes 0xFF0000, which is
        // above the limit.
        QTest::addRow("too wide keeps 24 bits") << "0x1FF0000" << 0xFF0000u << 0x000000u;
        QTest::addRow("no key: the action bar's colour") << "-" << 0x123456u << 0xFFFFFFu;
    }
    void labelColors()
    {
        QFETCH(QString, skin);
        QFETCH(uint, color);
        QFETCH(uint, shadow);
        const std::optional<QString> v = skin == u"-" ? std::nullopt : std::optional<QString>(skin);
        // The second argument is the fallback, used when the skin has no key; text that cannot be
        // read gives black instead.
        const quint32 c = DepoScreenRules::menuBarLabelColor(v, 0x123456);
        QCOMPARE(c, quint32(color));
        QCOMPARE(DepoScreenRules::menuBarLabelShadowColor(c), quint32(shadow));
        // Seven characters are a # and six hex digits, so small values such as 0 need their
        // leading zeros.
        QCOMPARE(DepoScreenRules::colorName(c).size(), 7);
    }

    // Of the three flag pairs tried, only false with true brings the warning about the unsaved
    // transcript; a true first flag takes it away again. An empty reason gives the standard
    // connection text, and any other is passed on unchanged.
    void exitAndConnectionTexts()
    {
        QCOMPARE(DepoScreenRules::exitQuestion(false, true),
                 QStringLiteral("You have not saved this transcript. \nAre you sure you want to exit without saving?"));
        QCOMPARE(DepoScreenRules::exitQuestion(false, false), QStringLiteral("Are you sure you want to exit?"));
        QCOMPARE(DepoScreenRules::exitQuestion(true, true), QStringLiteral("Are you sure you want to exit?"));
        QCOMPARE(DepoScreenRules::connectionLostText(QString()), QStringLiteral("Remote connection lost."));
        QCOMPARE(DepoScreenRules::connectionLostText(QStringLiteral("You were removed.")), QStringLiteral("You were removed."));
    }

    // The first bold marks are taken out, the line is split after its first colon, and escapes are
    // decoded last. Without a colon there is no name and the whole message is plain text.
    void previewLine_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("bold");
        QTest::addColumn<QString>("text");
        QTest::addRow("the name is bold") << "<b>Ann:</b> hello\n" << "Ann:" << " hello\n";
        QTest::addRow("a second bold passage stays as text") << "<b>Ann:</b> <b>x</b>\n" << "Ann:" << " <b>x</b>\n";
        QTest::addRow("no marks: all plain") << "notice <i>x</i>" << "" << "notice <i>x</i>";
        QTest::addRow("an opening mark alone is taken out") << "<b>Ann: hi" << "Ann:" << " hi";
        QTest::addRow("a line as the endpoint passes it, marks taken out") << "Walt Witness: hi\n" << "Walt Witness:" << " hi\n";
        QTest::addRow("sent colons are escaped: the name ends at the first") << "Ann: a&#58; b" << "Ann:" << " a: b";
        // Decoding first would turn &#58; into a colon and end the name at "Ann:". Split first,
        // the name runs to the real colon and comes out as "Ann: <x>:".
        QTest::addRow("an escaped name is decoded after the split") << "Ann&#58; &lt;x>: hi" << "Ann: <x>:" << " hi";
        QTest::addRow("a mark in the name is not markup") << "Ann <i>x</i>: hi" << "Ann <i>x</i>:" << " hi";
    }
    void previewLine()
    {
        QFETCH(QString, message);
        QFETCH(QString, bold);
        QFETCH(QString, text);
        const auto line = DepoScreenRules::previewLine(message);
        QCOMPARE(line.boldName, bold);
        QCOMPARE(line.text, text);
    }

    // The lowest bit is the first flag named, so 0b001001 means demo and videoPlaying. A label
    // names what a press would do next, which is why a playing video shows "Pause".
    void demoLook_data()
    {
        QTest::addColumn<int>("flags"); // bits: demo, stenoEnabled, stenoPlaying, videoPlaying, videoPaused, muted
        QTest::addColumn<QString>("realtime");
        QTest::addColumn<bool>("rowShown");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("mute");
        QTest::addRow("stopped demo") << 0b000011 << "Play" << true << "Play" << "Mute";
        QTest::addRow("transcript playing") << 0b000111 << "Pause" << true << "Play" << "Mute";
        QTest::addRow("row hidden unless the button is shown") << 0b000001 << "Play" << false << "Play" << "Mute";
        QTest::addRow("video playing") << 0b001001 << "Play" << false << "Pause" << "Mute";
        // With both video bits set the paused one decides, so the button offers "Play".
        QTest::addRow("paused wins over playing") << 0b011001 << "Play" << false << "Play" << "Mute";
        QTest::addRow("muted") << 0b100001 << "Play" << false << "Play" << "Unmute";
    }
    void demoLook()
    {
        QFETCH(int, flags);
        QFETCH(QString, realtime);
        QFETCH(bool, rowShown);
        QFETCH(QString, video);
        QFETCH(QString, mute);
        // The bits are unpacked in the order of the DemoFlags fields, so a new field or a changed
        // order must be followed here and in the table. The bool casts are needed because braces
        // refuse to narrow an int.
        DepoScreenRules::DemoFlags f{bool(flags & 1), bool(flags & 2), bool(flags & 4), bool(flags & 8), bool(flags & 16), bool(flags & 32)};
        const auto look = DepoScreenRules::demoLook(f);
        // Each row sets the demo bit, so the button is expected in all of them.
        QVERIFY(look.demoButtonShown);
        QCOMPARE(look.realtimeLabel, realtime);
        QCOMPARE(look.realtimeRowShown, rowShown);
        QCOMPARE(look.videoLabel, video);
        QCOMPARE(look.muteLabel, mute);
    }

    // The play and pause buttons have one id for both actions, and the label on the button picks
    // the call. The id is stored as an int so that the enum needs no metatype.
    void demoCalls_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("call");
        using B = DepoScreenRules::DemoButton;
        QTest::addRow("realtime Play starts") << int(B::RealtimePlayPause) << "Play" << "startDemoText";
        QTest::addRow("realtime Pause stops") << int(B::RealtimePlayPause) << "Pause" << "stopDemoText";
        QTest::addRow("realtime Stop resets") << int(B::RealtimeStop) << "Stop" << "resetDemoText";
        QTest::addRow("video Play starts at the position") << int(B::VideoPlayPause) << "Play" << "startDemoVid";
        QTest::addRow("video Pause pauses at the position") << int(B::VideoPlayPause) << "Pause" << "pauseDemoVid";
        QTest::addRow("video Stop") << int(B::VideoStop) << "Stop" << "stopDemoVid";
        QTest::addRow("Mute sends the meeting state") << int(B::Mute) << "Mute" << "sendUpdateMeetingState";
    }
    void demoCalls()
    {
        QFETCH(int, button);
        QFETCH(QString, label);
        QFETCH(QString, call);
        const auto c = DepoScreenRules::demoCall(DepoScreenRules::DemoButton(button), label, 12.5);
        QCOMPARE(c.name, call);
        // Picks out startDemoVid and pauseDemoVid, the two calls that must carry the video
        // position. 12.5 has an exact binary form, so it comes back unchanged.
        if (call.endsWith(u"DemoVid") && call != u"stopDemoVid") {
            QCOMPARE(c.args.size(), 1);
            QCOMPARE(c.args[0].toDouble(), 12.5);
        }
    }

    // One argument carries a list of two label and data records, the mute flag first and the time
    // second. The flag is the state wanted: pressing "Mute" sends true, "Unmute" sends false.
    void muteCarriesFlagAndTime()
    {
        for (const QString label : {QStringLiteral("Mute"), QStringLiteral("Unmute")}) {
            const auto c = DepoScreenRules::demoCall(DepoScreenRules::DemoButton::Mute, label, 3);
            QCOMPARE(c.args.size(), 1);
            const amf::Value &list = c.args[0];
            QCOMPARE(list.size(), 2);
            QCOMPARE(list.at(0)[u"label"].toString(), QStringLiteral("DemoVideoMute"));
            QCOMPARE(list.at(0)[u"data"].toBool(), label == u"Mute");
            QCOMPARE(list.at(1)[u"label"].toString(), QStringLiteral("DemoVideoTime"));
            QCOMPARE(list.at(1)[u"data"].toDouble(), 3.0);
        }
    }
};

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(tst_DepoScreenRules)
#include "tst_DepoScreenRules.moc"
