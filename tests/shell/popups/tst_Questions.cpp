/*
 * Questions are put to the user in two ways here. A QuestionPopup sits inside a callout and closes
 * it with the answer as data, so the asking screen acts in its handler for the closed signal. A
 * CalloutQuestion instead calls methods of a target by name and stays open until its owner closes
 * it. The tests click the buttons and count what reaches the asker or the target.
 */
#include "../ShellFixture.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/mobile/uicomponents/CalloutQuestion.h"
#include "ui/Callout.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {
// An asking screen as the screens use QuestionPopup: one callout at a time,
// the action only on "Yes".
class Asker : public QObject {
public:
    // Guarded, because a callout may be deleted after it has closed while the asker lives on.
    QPointer<ui::Callout> callout;
    QPointer<brevaxis::overlays::QuestionPopup> question;
    // Counts the "Yes" answers, while the counter below it counts the questions that were really
    // put up, so a tap that was ignored shows in neither.
    int actions = 0;
    int asked = 0;

    void ask(QWidget *button)
    {
        // Both halves are needed: the pointer is null before the first question and after a
        // deletion, and a callout that has closed may still exist for a while.
        if (callout && callout->isOpen())
            return; // a second tap asks nothing new
        ++asked;
        callout = new ui::Callout;
        // Connected before the callout opens, so no answer can be missed. A callout closed without
        // an answer carries no "Yes" and falls through without an action.
        connect(callout, &ui::Popup::closed, this, [this](bool, const amf::Value &data) {
            if (data.toString() == QLatin1String("Yes"))
                ++actions;
        });
        question = new brevaxis::overlays::QuestionPopup;
        question->lbl_Message->setText(QStringLiteral("Leave the deposition?"));
        // The question needs to know its callout, since that is what its buttons close with the
        // answer.
        question->setCaller(callout);
        callout->setContent(question);
        callout->setHorizontalPosition(ui::CalloutPosition::Middle);
        callout->setVerticalPosition(ui::CalloutPosition::Before);
        callout->open(button, false);
    }
};

// The slots are looked up by name at run time, so they must stay slots of a Q_OBJECT class. The
// class name also appears in the debug line that one test expects.
class Target : public QObject {
    Q_OBJECT
public:
    int yes = 0;
    QList<bool> no;
public slots:
    void onYes() { ++yes; }
    void onNo(bool neverAsk) { no << neverAsk; }
};
} // namespace

class TestQuestions : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("actions");
        QTest::addRow("Yes performs the action") << "btn_Yes" << 1;
        QTest::addRow("No performs nothing") << "btn_No" << 0;
    }
    void answers()
    {
        QFETCH(QString, button);
        QFETCH(int, actions);
        ShellFixture f;
        auto *exit = new QPushButton(QStringLiteral("Exit"), f.screen);
        exit->setGeometry(500, 500, 100, 40);
        exit->show();
        Asker asker;
        asker.ask(exit);
        QCOMPARE(asker.question->lbl_Message->text(), QStringLiteral("Leave the deposition?"));
        // Inside a callout the question takes the window's width less 60, and it does so after
        // opening, hence the retry.
        QTRY_COMPARE(asker.question->i_ScreenWidth, f.window()->width() - 60);
        // The callout was asked to stand before the button vertically, that is above it; its lower
        // edge may reach into the button but not to its middle.
        QVERIFY(asker.callout->geometry().bottom() < exit->mapTo(f.window(), exit->rect().center()).y());
        asker.ask(exit); // second tap while open
        QCOMPARE(asker.asked, 1);
        QSignalSpy closed(asker.callout.data(), &ui::Popup::closed);
        QTest::mouseClick(asker.question->findChild<QPushButton *>(button), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        // Yes and No both commit, so the flag only separates an answer from a plain close; the
        // choice itself is in the data.
        QCOMPARE(closed.first().at(0).toBool(), true);
        QCOMPARE(closed.first().at(1).value<amf::Value>().toString(), button == QLatin1String("btn_Yes") ? "Yes" : "No");
        QCOMPARE(asker.actions, actions);
        asker.ask(exit); // answered: a new question may be asked
        QCOMPARE(asker.asked, 2);
    }

    void questionClosedByItsScreenPerformsNothing()
    {
        ShellFixture f;
        auto *exit = new QPushButton(QStringLiteral("Exit"), f.screen);
        exit->show();
        Asker asker;
        asker.ask(exit);
        // close() without arguments brings no answer, so the handler runs but must not count an
        // action.
        asker.callout->close(); // the screen closes its callouts on leaving
        QCOMPARE(asker.actions, 0);
    }

    void calloutQuestionCallsTheNamedMethods()
    {
        ShellFixture f;
        auto *anchor = new QPushButton(QStringLiteral("Clear"), f.screen);
        anchor->setGeometry(600, 300, 80, 40);
        anchor->show();
        Target target;
        auto *q = new mobile::uicomponents::CalloutQuestion;
        q->label->setText(QStringLiteral("Clear all?"));
        q->setYesFunction(&target, QStringLiteral("onYes"));
        q->setNoFunction(&target, QStringLiteral("onNo"));
        q->open(anchor);
        // The callout stands to the left of its anchor, with up to 12 pixels of overlap allowed.
        QVERIFY(q->geometry().right() <= anchor->mapTo(f.window(), QPoint(0, 0)).x() + 12); // placed before it
        QTest::mouseClick(q->btn_Yes, Qt::LeftButton);
        QCOMPARE(target.yes, 1);
        QTest::mouseClick(q->btn_No, Qt::LeftButton);
        // The box is read at the moment of the click: the first No passed false, and the second
        // passes true.
        q->chk_NeverAsk->setChecked(true);
        QTest::mouseClick(q->btn_No, Qt::LeftButton);
        QCOMPARE(target.no, QList<bool>({false, true}));
        QVERIFY(q->isOpen()); // neither button closes it
        q->close();
    }

    void calloutQuestionWithoutTheMethodWritesTheDebugLine()
    {
        ShellFixture f;
        auto *anchor = new QPushButton(QStringLiteral("Clear"), f.screen);
        anchor->show();
        Target target;
        auto *q = new mobile::uicomponents::CalloutQuestion;
        q->setYesFunction(&target, QStringLiteral("missing"));
        // A matching name is not enough; the method must also accept the flag. Were onYes called
        // all the same, the count checked at the end would be 1.
        q->setNoFunction(&target, QStringLiteral("onYes")); // exists, but takes no flag
        q->open(anchor);
        // The expected line has to be announced before the click that writes it, and the test
        // fails if it does not come.
        QTest::ignoreMessage(QtDebugMsg, "CalloutQuestion - Function does not exist in Target");
        QTest::mouseClick(q->btn_Yes, Qt::LeftButton);
        QTest::ignoreMessage(QtDebugMsg, "CalloutQuestion - Function does not exist in Target");
        QTest::mouseClick(q->btn_No, Qt::LeftButton);
        QCOMPARE(target.yes, 0);
        QVERIFY(q->isOpen());
        q->close();
    }
};

QTEST_MAIN(TestQuestions)
#include "tst_Questions.moc"
