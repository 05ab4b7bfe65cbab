// The layout picker in the started application (offscreen), over an
// endpoint that is not connected: what the account offers, the preselection
// that applies nothing, a choice that sets the endpoint's layout and closes
// the pop-over, and the camera panel's layout button that opens it.
#include "../../shell/ShellFixture.h"
#include "session/FMSEndpoint.h"
#include "session/MeetingEvent.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"
#include "ui/MainWindow.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"
#include "video/overlays/VideoLayoutSelection.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using kv3::overlays::VideoLayoutSelection;

namespace {
// shell is declared first because app's initializer reads shell.app. Members are destroyed in
// reverse order after the destructor body, so the application is still there while that body
// detaches and deletes the endpoint.
struct PickerRig {
    ShellFixture shell;
    meetingApp_Tellarion_Android *app = shell.app.get();
    FMSEndpoint *ep = nullptr;
    QStringList announced; // the endpoint's "WebcamLayoutChange" names

    // Returns false when the application shows no screen, so callers wrap it in QVERIFY before
    // they open a picker.
    bool start(const amf::Value &setting, const QString &current)
    {
        // An undefined setting is not stored at all, which is a different case from storing an
        // empty or unusable text.
        if (!setting.isUndefined())
            app->o_accountSettings.set(QStringLiteral("Acc_VidLayoutOptions"), setting);
        ep = new FMSEndpoint(app, amf::Value::record({}), app);
        // Set before the listener below is attached. Tests also clear announced before opening a
        // picker, so what it holds afterwards comes from the picker.
        ep->setVideoLayout(current);
        app->o_MediaServer = ep;
        // The lambda keeps a pointer to this rig, so the rig must stay in place for as long as the
        // endpoint can raise events. The cast is unchecked and relies on this type being raised as
        // a MeetingEvent.
        ep->addEventListener(session::MeetingEvent::WEBCAM_LAYOUT_CHANGE, app,
                             [this](const session::SessionEvent &e) {
                                 announced << static_cast<const session::MeetingEvent &>(e).data;
                             });
        return shell.screen != nullptr;
    }
    // A picker in a modal callout at the active screen, as the camera panel opens it.
    std::pair<QPointer<ui::Callout>, VideoLayoutSelection *> open()
    {
        auto *callout = new ui::Callout;
        auto *picker = new VideoLayoutSelection;
        picker->setCaller(callout);
        callout->setContent(picker);
        callout->open(shell.screen, true);
        // The callout may be deleted once it closes, so it is handed out as a QPointer and tests
        // accept either null or not open. The picker is a plain pointer and must not be used after
        // closing.
        return {callout, picker};
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void tap(QListWidget *list, int row)
    {
        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the list itself. The row must exist and be scrolled into view.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    ~PickerRig()
    {
        // The application's pointer is cleared first so that it never refers to a deleted
        // endpoint. If start was not called, ep is still null and the delete does nothing.
        app->o_MediaServer = nullptr;
        delete ep;
    }
};
} // namespace

class tst_VideoLayoutSelection : public QObject {
    Q_OBJECT
private slots:
    void offersExactNamesInOrder_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("Tile, Fit and PIP") << "Tile,Fit,PIP" << QStringList{"Tile", "Fit", "PIP"};
        // Pieces are compared as they stand: "tile" fails on its case and " PIP" on its leading
        // blank, which leaves only "Fit".
        QTest::newRow("small letters and a blank are not names") << "tile,Fit, PIP" << QStringList{"Fit"};
        QTest::newRow("names with blanks inside") << "Expanded Grid,Expanded Subject" << QStringList{"Expanded Grid", "Expanded Subject"};
        QTest::newRow("a repeat is offered twice") << "Grid,Grid" << QStringList{"Grid", "Grid"};
        // Splitting at the commas gives "Mosaic", "Content", an empty piece and "Speaker". Only
        // "Content" is a known name, and the empty piece must not become a blank row.
        QTest::newRow("unknown pieces dropped") << "Mosaic,Content,,Speaker" << QStringList{"Content"};
        QTest::newRow("nothing") << "" << QStringList{};
    }
    void offersExactNamesInOrder()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, offered);
        // offeredLayouts is static and works from the text alone, so these rows need no rig.
        QCOMPARE(VideoLayoutSelection::offeredLayouts(setting), offered);
    }

    void preselectsWithoutApplyingAndAChoiceCloses()
    {
        PickerRig rig;
        QVERIFY(rig.start(amf::Value(QStringLiteral("Tile,Fit,PIP")), QStringLiteral("Fit")));
        rig.announced.clear();
        auto [callout, picker] = rig.open();
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(picker->isInited());
        QCOMPARE(picker->size(), QSize(500, 500));
        QCOMPARE(PickerRig::items(picker->li_Layouts), (QStringList{"Tile", "Fit", "PIP"}));
        // "Fit" is the second name in the setting, hence row 1.
        QCOMPARE(picker->li_Layouts->currentRow(), 1);
        QVERIFY(callout->isOpen());
        // Filling the list and selecting row 1 must not count as a choice; otherwise opening the
        // picker would already announce a layout.
        QVERIFY(rig.announced.isEmpty());
        // Row 2 is "PIP". One tap must set the endpoint's layout, announce it exactly once and
        // close the callout.
        PickerRig::tap(picker->li_Layouts, 2);
        QCOMPARE(rig.ep->videoLayout(), QStringLiteral("PIP"));
        QCOMPARE(rig.announced, QStringList{QStringLiteral("PIP")});
        QVERIFY(!callout || !callout->isOpen());
    }

    void currentLayoutNotOfferedOrNothingOffered_data()
    {
        QTest::addColumn<amf::Value>("setting");
        QTest::addColumn<int>("rows");
        // "Fit" is in use but only "Tile" and "Grid" are offered: two rows, none of them current.
        QTest::newRow("the current layout not offered") << amf::Value(QStringLiteral("Tile,Grid")) << 2;
        QTest::newRow("no setting") << amf::Value() << 0;
        // Both pieces fail on case, so a setting that is present can still leave the list empty.
        QTest::newRow("no style named") << amf::Value(QStringLiteral("tile,fit")) << 0;
    }
    void currentLayoutNotOfferedOrNothingOffered()
    {
        QFETCH(amf::Value, setting);
        QFETCH(int, rows);
        PickerRig rig;
        QVERIFY(rig.start(setting, QStringLiteral("Fit")));
        rig.announced.clear();
        auto [callout, picker] = rig.open();
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->li_Layouts->count(), rows);
        // Qt reports -1 for no current row, so the picker must not fall back to the first one.
        QCOMPARE(picker->li_Layouts->currentRow(), -1);
        // The close button leaves the layout as it was.
        picker->btn_Close->click();
        QVERIFY(!callout || !callout->isOpen());
        QCOMPARE(rig.ep->videoLayout(), QStringLiteral("Fit"));
        QVERIFY(rig.announced.isEmpty());
    }

    void closesOnReturnWithoutAConnection()
    {
        PickerRig rig;
        QVERIFY(rig.start(amf::Value(QStringLiteral("Tile,Fit")), QStringLiteral("Fit")));
        auto [callout, picker] = rig.open();
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(!rig.ep->connected());
        // Emits the application's state signal by hand, first suspended and then active, as if the
        // user had left and come back. The direct connection type makes the call run at once, so
        // the result can be checked right after the loop.
        for (Qt::ApplicationState state : {Qt::ApplicationSuspended, Qt::ApplicationActive})
            QVERIFY(QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                                              Q_ARG(Qt::ApplicationState, state)));
        QVERIFY(!callout || !callout->isOpen());
    }

    void cameraPanelButtonOpensThePickerAndShowsTheChoice()
    {
        PickerRig rig;
        QVERIFY(rig.start(amf::Value(QStringLiteral("Horizontal,PIP,Grid")), QStringLiteral("Fit")));
        ui::View *panel = ui::ViewRegistry::instance().create(QStringLiteral("kv3.overlays.CamControls"));
        QVERIFY(panel);
        // setParent hides a widget, so show has to come after it. Without a parent the panel would
        // become a window of its own.
        panel->setParent(rig.shell.screen);
        panel->show();
        auto *button = panel->findChild<QPushButton *>(QStringLiteral("btn_Layout"));
        QVERIFY(button);
        // The button names the endpoint's current layout even though "Fit" is not among the three
        // offered.
        QCOMPARE(button->text(), QStringLiteral("Layout: Fit"));
        button->click();
        // Found by object name below the main window, because the panel's click handler creates
        // this callout and the test holds no pointer to it.
        ui::Callout *callout = rig.app->window()->findChild<ui::Callout *>(QStringLiteral("layoutCallout"));
        QVERIFY(callout && callout->isOpen());
        QVERIFY(callout->isModal());
        auto *picker = qobject_cast<VideoLayoutSelection *>(callout->content());
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        PickerRig::tap(picker->li_Layouts, 2);
        // The panel stays open throughout, so its label has to follow the endpoint's change. Row 2
        // of "Horizontal,PIP,Grid" is "Grid".
        QCOMPARE(button->text(), QStringLiteral("Layout: Grid"));
        QCOMPARE(rig.ep->videoLayout(), QStringLiteral("Grid"));
        // Deleted before the rig goes, while the endpoint it displays still exists.
        delete panel;
    }
};

QTEST_MAIN(tst_VideoLayoutSelection)
#include "tst_VideoLayoutSelection.moc"
