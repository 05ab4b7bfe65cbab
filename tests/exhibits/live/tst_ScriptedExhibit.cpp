// The scripted deposition's second participant shows an exhibit: Olga starts
// it (the page records in its markup object, the meeting state as she would
// send it), Walt's mark appears on page 1, and Olga ends it; the app's panel
// opens on the page picture, shows the mark, and closes; the markup object
// keeps the mark.
#include "LiveRig.h"
#include "ScriptedMeeting.h"
#include "ServerApplication.h"
#include "ServerSharedObject.h"
#include "display/Stage.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
// deposition.json with the exhibit steps, written beside the build.
QString fixture()
{
    const QString dir = QStringLiteral(TELL_MEETING_FIXTURES);
    QFile in(dir + QStringLiteral("/deposition.json"));
    // An empty result stands for failure here and below; the test checks for it before building
    // the rig.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString json = QString::fromUtf8(in.readAll());
    // The hash ties this scripted record to the file the rig's peer holds. It is filled in before
    // this text goes into the events, which have a %1 of their own.
    const QString file = QStringLiteral(R"({"object": [["XF_ID", {"int": 1}], ["XFUser_Filename", "lease.final.pdf"], )"
                                        R"(["XF_Pages", {"int": 4}], ["XF_Filehash", "%1"], ["XF_SplitWidth", {"int": 120}], )"
                                        R"(["XF_SplitHeight", {"int": 90}], ["DCG_ID", {"int": 1}]]})")
                             .arg(LiveRig::fileHash());
    // The exhibit and markup steps must name the same object, or the mark would land outside the
    // exhibit shown. In the shape, the first element lists the property names and the rest are
    // their values in that order: x 420, y 330, width 60, height 30, and fillColor 16776960, which
    // is 0xFFFF00, yellow.
    const QString events = QStringLiteral(R"(["events", {"array": [
      {"object": [["after", {"int": 2000}], ["exhibit", {"object": [["from", "d-3"], ["title", "Exhibit 3"], ["editors", "d-2"],
        ["object", "lease.final.pdf_v2"], ["file", %1]]}]]},
      {"object": [["after", {"int": 300}], ["markup", {"object": [["object", "lease.final.pdf_v2"], ["page", {"int": 1}],
        ["id", "d-2-mark-1"], ["shape", {"array": ["id,className,x,y,width,height,fillColor,fillAlpha,lineThickness",
          "d-2-mark-1", "rect", {"int": 420}, {"int": 330}, {"int": 60}, {"int": 30}, {"int": 16776960}, {"int": 40}, {"int": 0}]}]]}]]},
      {"object": [["after", {"int": 4000}], ["endExhibit", "d-3"]]}
    ]}], ["phoneBridge", ""])")
                               .arg(file);
    // Puts the steps in front of the phoneBridge pair, which the new text repeats. The match is
    // literal: were the pair spaced differently in deposition.json, nothing would be replaced and
    // no exhibit would start.
    json.replace(QStringLiteral(R"(["phoneBridge", ""])"), events);
    const QString path = QStringLiteral(TELL_BINARY_DIR "/deposition-exhibit-steps.json");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(json.toUtf8()) < 0)
        return {};
    // Relative to the fixture directory, not to the working directory.
    return QDir(dir).relativeFilePath(path);
}
} // namespace

class tst_ScriptedExhibit : public QObject {
    Q_OBJECT
private slots:
    void secondParticipantShowsMarksAndEndsAnExhibit()
    {
        const QString steps = fixture();
        QVERIFY(!steps.isEmpty());
        LiveRig r(steps);
        QVERIFY(r.start());
        // Checks that the script and the rig mean the same file before waiting on its picture.
        QCOMPARE(r.record[u"XF_Filehash"].toString(), LiveRig::fileHash());
        // The panel exists before its picture is drawn, so the wait also asks for a fully opaque
        // page colour. On a timeout the message gives the meeting's log and the panel's state.
        QVERIFY2(r.waitFor([&] { return r.panelA.panel && r.panelA.pageColour().isValid() && r.panelA.pageColour().alpha() == 255; }),
                 qPrintable(r.rig.meeting->log().join(u'\n') + QStringLiteral(" started %1 exhibit %2 colour %3 url %4 state %5")
                            .arg(r.panelA.started).arg(r.a->endpoint->exhibit()).arg(r.panelA.pageColour().name(QColor::HexArgb))
                            .arg(r.panelA.board() ? r.panelA.board()->backgroundImageURL() : QString()).arg(r.rig.meeting->meetingState()[u"Exhibit"].toString() + r.rig.meeting->meetingState()[u"Exhibit_Controller"].toString())));
        QCOMPARE(r.rig.meeting->meetingState()[u"Exhibit_Controller"].toString(), QStringLiteral("d-3"));
        QCOMPARE(r.rig.meeting->meetingState()[u"Exhibit_Title"].toString(), QStringLiteral("Exhibit 3"));
        // The script names d-2 alone as editor, so panel B may draw while panel A can just watch.
        QVERIFY(r.panelB.panel->canEdit());
        QVERIFY(!r.panelA.panel->canEdit());
        // Walt's mark, drawn where the server put it.
        QVERIFY(r.waitFor([&] { return r.panelA.board()->doesShapeExist(QStringLiteral("d-2-mark-1")); }));
        // The end step carries a delay of 4000, hence the longer limit. The panel pointer turning
        // null is the sign of closing.
        QVERIFY(r.waitFor([&] { return !r.panelA.panel; }, 15000));
        QVERIFY(!r.panelB.panel);
        // Read after both panels have closed, so what is found is the server's own copy.
        mediaserver::ServerSharedObject *so = r.rig.app->sharedObject(QStringLiteral("lease.final.pdf_v2"));
        QVERIFY(so && so->slot(QStringLiteral("d-2-mark-1")).isList());
        // The mark is kept in two places: its properties under its own id, and that id in the list
        // of the page it was drawn on.
        QVERIFY(so->slot(QStringLiteral("page_1"))[u"shapeIDs"].items().contains(amf::Value(QStringLiteral("d-2-mark-1"))));
    }
};

QTEST_MAIN(tst_ScriptedExhibit)
#include "tst_ScriptedExhibit.moc"
