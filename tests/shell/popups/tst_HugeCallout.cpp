// The full-screen pop-over takes the application's active screen, also when
// it is anchored inside a pane that has a screen stack of its own.
#include "../ShellFixture.h"
#include "shell/mobile/uicomponents/HugeCallout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

class TestHugeCallout : public QObject {
    Q_OBJECT
private slots:
    void coversTheActiveScreenFromANestedPane()
    {
        ShellFixture f;
        ui::ViewRegistry::instance().add(QStringLiteral("test.Pane"), [] { return new ui::View(QStringLiteral("test.Pane")); });
        // A pane with its own small screen stack, as the deposition screen's
        // transcript pane has, and a small button in it.
        auto *pane = new ui::ViewNavigator(f.screen);
        pane->setGeometry(20, 20, 300, 200);
        ui::View *inner = pane->pushView(QStringLiteral("test.Pane"));
        auto *button = new QPushButton(QStringLiteral("Report"), inner);
        button->setGeometry(0, 0, 40, 20);
        pane->show();
        QCoreApplication::processEvents();

        auto *huge = new mobile::uicomponents::HugeCallout;
        huge->setContent(new QLabel(QStringLiteral("report")));
        huge->open(button);
        QCOMPARE(huge->objectName(), QString("mobile.uicomponents.HugeCallout"));
        ui::View *active = f.app->navigator()->activeView();
        QCOMPARE(active, f.screen);
        QCOMPARE(huge->size(), active->size());
        QCOMPARE(huge->mapToGlobal(QPoint(0, 0)), active->mapToGlobal(QPoint(0, 0)));
        QVERIFY(huge->width() > pane->width());

        // Turned: the next measure takes the screen's new size.
        f.window()->resize(800, 1280);
        QTRY_COMPARE(huge->size(), active->size());
        QCOMPARE(active->width() < active->height(), true);
        huge->close();
    }
};

QTEST_MAIN(TestHugeCallout)
#include "tst_HugeCallout.moc"
