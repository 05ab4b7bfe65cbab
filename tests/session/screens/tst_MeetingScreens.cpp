// The participant and chat screens of the started application joined to the
// scripted standard meeting on loopback, reached by screen switching: a sent
// chat line comes back from the server and shows with its time, the log is
// rebuilt from the history with the stored times and follows the server's
// clearing, a withdrawn right leads to the webcams, the participant list
// hides the guests while the meeting filters them and follows the list, the
// menu button opens the menu, and a screenshot of each screen.
#include "MeetingScreensRig.h"
#include "session/EndpointHost.h"
#include "session/screens/Chat.h"
#include "session/screens/Navigation.h"
#include "session/screens/SessionScreens.h"
#include "session/screens/Users.h"
#include "ui/Callout.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using kv3::views::Chat;
using kv3::views::Navigation;
using kv3::views::Users;

namespace {
// A second participant beside the application.
struct OtherHost : session::EndpointHost {
    void announceApplicationEvent(const QString &) override {}
    void connectionFailed() override {}
};

QStringList rows(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// "H:mm:ss " as an independent reading of the stamp rule.
QString stamp(const QDateTime &when)
{
    return when.toLocalTime().time().toString(QStringLiteral("H:mm:ss ")); // hour without a leading zero
}

void saveShot(QWidget *window, const QString &name)
{
    const QString dir = QStringLiteral(TELL_BINARY_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QImage shot = window->grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(dir + u'/' + name));
}
} // namespace

class TestMeetingScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { session::screens::registerScreens(); }

    void sentLineComesBackWithItsTime()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        FMSEndpoint *ep = rig.join(QStringLiteral("Gus Guest"));
        QVERIFY(ep);
        rig.app->handleSwitchView(QStringLiteral("Chat"));
        auto *chat = qobject_cast<Chat *>(rig.app->navigator()->activeView());
        QVERIFY(chat);
        QCOMPARE(rig.active(), QStringLiteral("Chat"));
        QVERIFY(chat->outputWindow_ta->toPlainText().isEmpty());
        QCOMPARE(chat->outputWindow_ta->placeholderText(), QStringLiteral("No messages."));

        // Enter with nothing typed sends nothing.
        chat->chatInput_ti->setFocus();
        QTest::keyClick(chat->chatInput_ti, Qt::Key_Return);
        QTest::keyClicks(chat->chatInput_ti, QStringLiteral("a:b <i>"));
        const QDateTime sentAt = QDateTime::currentDateTime();
        QTest::keyClick(chat->chatInput_ti, Qt::Key_Return);
        QVERIFY(chat->chatInput_ti->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(rig.callsOf(QStringLiteral("sendChat")), 1, 10000);
        const QList<amf::Value> &args = rig.calls.last().second;
        QCOMPARE(args.value(0), amf::Value::list({QStringLiteral("_ALL_")}));
        QCOMPARE(args.value(1).toString(), QStringLiteral("<b>Gus Guest:</b> a&#58;b &lt;i>\n"));

        // Shown once the server delivers it back, stamped with the time it came.
        QTRY_VERIFY_WITH_TIMEOUT(!chat->outputWindow_ta->toPlainText().isEmpty(), 10000);
        const QString shown = chat->outputWindow_ta->toPlainText();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(R"(^(\d{1,2}):(\d\d):(\d\d) Gus Guest: a:b <i>\n$)")).match(shown);
        QVERIFY2(m.hasMatch(), qPrintable(shown));
        const QTime at(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        QVERIFY(qAbs(at.secsTo(sentAt.time())) <= 5);
        QCOMPARE(shown, chat->log().text());
        QCOMPARE(rig.callsOf(QStringLiteral("sendChat")), 1);
    }

    void logRebuiltFromTheHistoryAndCleared()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        FMSEndpoint *ep = rig.join(QStringLiteral("Gus Guest"));
        QVERIFY(ep);
        rig.app->handleSwitchView(QStringLiteral("Webcams"));
        // While the chat screen is closed: a notice, then a public line.
        rig.meeting->serverMessage(QStringLiteral("Recording has started."), 0);
        QTRY_COMPARE_WITH_TIMEOUT(ep->alertHistory().size(), 1, 10000);
        QTest::qWait(1100); // a second apart, so the stored times order them
        ep->callFMServer(QStringLiteral("sendChat"), std::nullopt,
                         {amf::Value::list({QStringLiteral("_ALL_")}), FMSEndpoint::chatLine(QStringLiteral("Gus Guest"), QStringLiteral("hello"))});
        QTRY_COMPARE_WITH_TIMEOUT(ep->publicChatHistory().size(), 1, 10000);
        const QString notice = stamp(ep->alertHistory().first().date) + QStringLiteral("Recording has started.");
        const QString line = stamp(ep->publicChatHistory().first().date) + QStringLiteral("Gus Guest: hello\n");

        rig.app->handleSwitchView(QStringLiteral("Chat"));
        auto *chat = qobject_cast<Chat *>(rig.app->navigator()->activeView());
        QVERIFY(chat);
        QCOMPARE(chat->outputWindow_ta->toPlainText(), notice + line);

        // Cleared by the server: the alerts alone, then nothing.
        mediaserver::ServerClient *own = rig.meeting->clientOf(ep->userID());
        QVERIFY(own);
        own->call(QStringLiteral("clearChatHistory"), {});
        QTRY_COMPARE_WITH_TIMEOUT(chat->outputWindow_ta->toPlainText(), notice, 10000);
        own->call(QStringLiteral("clearAlertHistory"), {});
        QTRY_COMPARE_WITH_TIMEOUT(chat->outputWindow_ta->toPlainText(), QString(), 10000);
        // A notice while the screen shows is appended.
        rig.meeting->serverMessage(QStringLiteral("<b>Host</b> muted everyone."), 0);
        QTRY_VERIFY_WITH_TIMEOUT(chat->outputWindow_ta->toPlainText().endsWith(QStringLiteral(" Host muted everyone.")), 10000);
    }

    void withdrawnRightLeadsToTheWebcams_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("moves");
        QTest::addRow("chat withdrawn on the chat screen") << "Chat" << "Meet_EnableChat" << true;
        QTest::addRow("participant list withdrawn on the participant screen") << "Users" << "Meet_EnableUserList" << true;
        QTest::addRow("participant list withdrawn on the chat screen") << "Chat" << "Meet_EnableUserList" << false;
        QTest::addRow("chat withdrawn on the participant screen") << "Users" << "Meet_EnableChat" << false;
    }
    void withdrawnRightLeadsToTheWebcams()
    {
        QFETCH(QString, screen);
        QFETCH(QString, key);
        QFETCH(bool, moves);
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        FMSEndpoint *ep = rig.join(QStringLiteral("Gus Guest"));
        QVERIFY(ep);
        rig.app->handleSwitchView(screen);
        QCOMPARE(rig.active(), screen);
        amf::Value info = rig.meeting->meetingInfo();
        info.set(key, "0");
        rig.meeting->sendMeetingInfo(info);
        QTRY_VERIFY_WITH_TIMEOUT(!ep->canChat || !ep->canUserList, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.active(), moves ? QStringLiteral("Webcams") : screen, 5000);
        QCOMPARE(rig.app->navigator()->length(), 1); // switching cleared the other meeting screens
    }

    void participantsWithoutGuestsWhileFiltered()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start([](amf::Value &fixture) {
            amf::Value info = fixture[u"meetingInfo"];
            info.set(QStringLiteral("Meet_FilterGuestList"), "1");
            fixture.set(QStringLiteral("meetingInfo"), info);
        }));
        FMSEndpoint *ep = rig.join(QStringLiteral("Hana Host"));
        QVERIFY(ep);
        QVERIFY(!ep->canShowGuests);
        rig.app->o_userSettings.set(QStringLiteral("hideNavCallout"), true); // no menu hint over the list
        rig.app->handleSwitchView(QStringLiteral("Users"));
        auto *users = qobject_cast<Users *>(rig.app->navigator()->activeView());
        QVERIFY(users);
        // Enzo Encoder (a guest) is in the meeting from the start.
        QCOMPARE(ep->users().size(), 2);
        QCOMPARE(rows(users->li_Users), QStringList{"Hana Host"});

        // A guest joins: still hidden.
        OtherHost otherHost;
        FMSEndpoint gus(&otherHost, rig.endpointProperties());
        gus.meetingType = QStringLiteral("Standard");
        gus.userName = QStringLiteral("Gus Guest");
        gus.connect();
        QTRY_COMPARE_WITH_TIMEOUT(ep->users().size(), 3, 10000);
        QCOMPARE(rows(users->li_Users), QStringList{"Hana Host"});

        // The meeting shows its guests: the same screen lists everyone in the server's order.
        amf::Value info = rig.meeting->meetingInfo();
        info.set(QStringLiteral("Meet_FilterGuestList"), "0");
        rig.meeting->sendMeetingInfo(info);
        QTRY_COMPARE_WITH_TIMEOUT(rows(users->li_Users), (QStringList{"Enzo Encoder", "Hana Host", "Gus Guest"}), 10000);
        QCOMPARE(users->a_VisibleUsers().size(), 3);
        saveShot(rig.app->window(), QStringLiteral("users.png"));

        // The guest leaves.
        gus.disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(rows(users->li_Users), (QStringList{"Enzo Encoder", "Hana Host"}), 10000);
        // A tap on a row does nothing.
        const QRect r = users->li_Users->visualItemRect(users->li_Users->item(0));
        QTest::mouseClick(users->li_Users->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(rig.active(), QStringLiteral("Users"));
        QCOMPARE(rig.app->navigator()->activeView(), users);
    }

    // With a screen colour in the skin the title takes the action bar's text colour.
    void titleColourFromTheSkin_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("viewColor");
        QTest::addRow("participants, skinned") << "Users" << true;
        QTest::addRow("chat, skinned") << "Chat" << true;
        QTest::addRow("participants, no screen colour") << "Users" << false;
        QTest::addRow("chat, no screen colour") << "Chat" << false;
    }
    void titleColourFromTheSkin()
    {
        QFETCH(QString, screen);
        QFETCH(bool, viewColor);
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.join(QStringLiteral("Gus Guest")));
        rig.app->o_skinSettings.set(QStringLiteral("color"), "0xFF8800");
        if (viewColor)
            rig.app->o_skinSettings.set(QStringLiteral("viewColor"), "0x223344");
        rig.app->applySkin();
        rig.app->handleSwitchView(screen);
        auto *title = rig.app->navigator()->activeView()->findChild<QLabel *>(screen == u"Users" ? "Users_lbl" : "Pub_lbl");
        QVERIFY(title);
        QCOMPARE(title->palette().color(QPalette::WindowText) == QColor(0xFF8800), viewColor);
    }

    void menuButtonOpensTheMenu()
    {
        MeetingScreensRig rig;
        QVERIFY(rig.start());
        FMSEndpoint *ep = rig.join(QStringLiteral("Gus Guest"));
        QVERIFY(ep);
        rig.app->o_userSettings.set(QStringLiteral("hideNavCallout"), true); // no hint over the button
        rig.app->handleSwitchView(QStringLiteral("Users"));
        auto *users = qobject_cast<Users *>(rig.app->navigator()->activeView());
        QVERIFY(users);
        QTest::mouseClick(users->btn_Menu, Qt::LeftButton);
        QPointer<ui::Callout> callout = users->navCallout();
        QVERIFY(callout && callout->isOpen());
        auto *menu = qobject_cast<Navigation *>(callout->content());
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        QCOMPARE(menu->currentViewName, QStringLiteral("Users"));
        QCOMPARE(menu->li_Nav->currentItem()->text(), QStringLiteral("Users"));
        // The menu leaves the button free: a tap where it is reaches it.
        QWidget *window = rig.app->window();
        const QPoint onButton = users->btn_Menu->mapTo(window, users->btn_Menu->rect().center());
        QWidget *hit = window->childAt(onButton);
        QVERIFY2(hit == users->btn_Menu, qPrintable(hit ? hit->objectName() + QStringLiteral(" ") + hit->metaObject()->className() : QStringLiteral("nothing")));
        // A second tap closes it.
        QTest::mouseClick(users->btn_Menu, Qt::LeftButton);
        QTRY_VERIFY(!callout || !callout->isOpen());
        // So does a tap elsewhere on the window.
        QTest::mouseClick(users->btn_Menu, Qt::LeftButton);
        callout = users->navCallout();
        QVERIFY(callout && callout->isOpen());
        QTRY_VERIFY(qobject_cast<Navigation *>(callout->content())->isVisible());
        QWidget *below = window->childAt(window->width() / 2, window->height() - 20);
        QVERIFY(below);
        QTest::mouseClick(below, Qt::LeftButton, {}, below->mapFrom(window, QPoint(window->width() / 2, window->height() - 20)));
        QTRY_VERIFY(!callout || !callout->isOpen());
        QCOMPARE(rig.active(), QStringLiteral("Users"));

        // Chat from the menu replaces the participant screen.
        QTest::mouseClick(users->btn_Menu, Qt::LeftButton);
        callout = users->navCallout();
        QVERIFY(callout);
        menu = qobject_cast<Navigation *>(callout->content());
        QTRY_VERIFY(menu->isVisible());
        const QList<QListWidgetItem *> items = menu->li_Nav->findItems(QStringLiteral("Chat"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(menu->li_Nav->viewport(), Qt::LeftButton, {}, menu->li_Nav->visualItemRect(items.first()).center());
        QTRY_COMPARE(rig.active(), QStringLiteral("Chat"));
        QCOMPARE(rig.app->navigator()->length(), 1); // popped, then pushed
        QTRY_VERIFY(!callout || !callout->isOpen());

        // The chat screen with a line in its log, for the screenshot.
        auto *chat = qobject_cast<Chat *>(rig.app->navigator()->activeView());
        QVERIFY(chat);
        chat->chatInput_ti->setText(QStringLiteral("Good morning: can everyone hear me?"));
        chat->sendMessage();
        QTRY_VERIFY_WITH_TIMEOUT(!chat->outputWindow_ta->toPlainText().isEmpty(), 10000);
        rig.meeting->serverMessage(QStringLiteral("Recording has started."), 0);
        QTRY_VERIFY_WITH_TIMEOUT(chat->outputWindow_ta->toPlainText().contains(QStringLiteral("Recording")), 10000);
        chat->chatInput_ti->setText(QStringLiteral("Yes, loud and clear"));
        saveShot(rig.app->window(), QStringLiteral("chat.png"));
    }
};

QTEST_MAIN(TestMeetingScreens)
#include "tst_MeetingScreens.moc"
