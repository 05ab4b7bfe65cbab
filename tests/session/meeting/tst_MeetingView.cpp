// The standard meeting's base screen over the real application object.
#include "../../shell/ShellFixture.h"
#include "session/meeting/MeetingView.h"
#include "shell/ApplicationEvent.h"

#include <QLabel>
#include <QPushButton>

using kv3::views::MeetingView;

class tst_MeetingView : public QObject {
    Q_OBJECT
private slots:
    // Without a meeting the screen sets only its menu text and colour, and
    // its activation leaves for the first screen.
    void withoutEndpointLeaves()
    {
        ShellFixture f;
        QStringList events;
        f.app->addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), this,
                                [&events](const ApplicationEvent &e) { events << e.type(); });
        auto *view = qobject_cast<MeetingView *>(f.app->navigator()->pushView(QStringLiteral("Webcams")));
        QVERIFY(view);
        QCOMPARE(events, QStringList{QStringLiteral("ExitApp")});
        QCOMPARE(view->btn_CurLayout->text(), QStringLiteral("Menu"));
        QCOMPARE(view->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!view->navigateMessage()); // no hint on the way out
    }
};

QTEST_MAIN(tst_MeetingView)
#include "tst_MeetingView.moc"
