/*
 * Drives real widgets and checks what they show: a text field with a prompt, scroll bars that fade
 * out once, the scroller skin that installs them, and a progress bar. The field tests build a Form
 * and move the focus between its two fields, since the prompt comes and goes with focus. The
 * fading tests install a VirtualTime before they make a bar, because a bar's hold starts at
 * construction, and then step the clock by hand. Focus and exposure depend on the window system,
 * so those checks wait instead of comparing at once.
 */
#include "clock/Clock.h"
#include "shell/kv3/components/ProgressBar.h"
#include "shell/mobile/uicomponents/InitialFadeScrollBar.h"
#include "shell/mobile/uicomponents/InitialFadeScrollerSkin.h"
#include "shell/mobile/uicomponents/TextInputMobile.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using mobile::uicomponents::TextInputMobile;

namespace {
// A window with the field under test and a second field to move focus to.
struct Form {
    // The layout makes both fields children of w, so w deletes them and the pointers are valid for
    // as long as the Form is.
    QWidget w;
    TextInputMobile *field;
    QLineEdit *other;
    explicit Form(const QString &prompt, const QString &early = {})
    {
        auto *col = new QVBoxLayout(&w);
        field = new TextInputMobile;
        field->setPromptMobile(prompt);
        // The default argument is a null string, which means no early text. An empty string that
        // is not null would still be set.
        if (!early.isNull())
            field->setText(early); // before the field is first shown
        other = new QLineEdit;
        col->addWidget(other); // takes the focus when the window opens
        col->addWidget(field);
        w.show();
        w.activateWindow();
        [[maybe_unused]] bool exposed = QTest::qWaitForWindowActive(&w);
    }
    void focusField() { field->setFocus(Qt::TabFocusReason); }
    void focusOther() { other->setFocus(Qt::TabFocusReason); }
    // Not the opposite of looksLikeText: each asks for both colour and slant, so a field styled
    // halfway fails both.
    bool looksLikePrompt() const
    {
        return field->textColor() == QColor(TextInputMobile::kPromptColor) && field->isItalic();
    }
    bool looksLikeText() const { return field->textColor() == QColor(TextInputMobile::kTextColor) && !field->isItalic(); }
};

// Declare it before the widgets that use the clock. Locals are destroyed in reverse order, so the
// bars are gone before the clock is uninstalled.
struct VirtualTime {
    clk::VirtualClock clock;
    VirtualTime() { clk::Clock::install(&clock); }
    ~VirtualTime() { clk::Clock::install(nullptr); }
};
} // namespace

class TestShellWidgets : public QObject {
    Q_OBJECT
private slots:
    void promptShowsWhileEmptyAndReadsEmpty()
    {
        Form f(QStringLiteral("E-mail"));
        // The qualified call reads what the line edit really displays; the field's own text()
        // hides the prompt and gives an empty string.
        QCOMPARE(f.field->QLineEdit::text(), QStringLiteral("E-mail"));
        QCOMPARE(f.field->text(), QString());
        QVERIFY(f.looksLikePrompt());
        f.focusField();
        QTRY_VERIFY(f.field->hasFocus());
        QCOMPARE(f.field->QLineEdit::text(), QString());
        QVERIFY(f.looksLikeText());
        QTest::keyClicks(f.field, QStringLiteral("a@b.c"));
        f.focusOther();
        QTRY_VERIFY(!f.field->hasFocus());
        QCOMPARE(f.field->text(), QStringLiteral("a@b.c")); // content is kept
    }

    // Taking out the last character does not matter by itself; the prompt is looked for after the
    // focus has left the empty field.
    void emptiedFieldShowsThePromptAgain()
    {
        Form f(QStringLiteral("IP address"));
        f.focusField();
        QTRY_VERIFY(f.field->hasFocus());
        QTest::keyClicks(f.field, QStringLiteral("10"));
        QTest::keyClick(f.field, Qt::Key_Backspace);
        QTest::keyClick(f.field, Qt::Key_Backspace);
        f.focusOther();
        QTRY_VERIFY(!f.field->hasFocus());
        QCOMPARE(f.field->QLineEdit::text(), QStringLiteral("IP address"));
        QVERIFY(f.looksLikePrompt());
    }

    // The field tells the prompt from content by comparing the text. Typing the prompt's own words
    // therefore counts as no input, and the next focus wipes them.
    void typedTextEqualToThePromptReadsEmptyAndClearsOnFocus()
    {
        Form f(QStringLiteral("Name"));
        f.focusField();
        QTRY_VERIFY(f.field->hasFocus());
        QTest::keyClicks(f.field, QStringLiteral("Name"));
        QCOMPARE(f.field->text(), QString());
        QVERIFY(f.looksLikeText()); // typing does not restyle
        f.focusOther();
        QTRY_VERIFY(!f.field->hasFocus());
        f.focusField();
        QTRY_VERIFY(f.field->hasFocus());
        QCOMPARE(f.field->QLineEdit::text(), QString());
    }

    void textGivenBeforeThePartsExistIsReplacedByThePrompt()
    {
        Form f(QStringLiteral("Key"), QStringLiteral("early"));
        QCOMPARE(f.field->QLineEdit::text(), QStringLiteral("Key"));
        QCOMPARE(f.field->text(), QString());
    }

    void emptyPromptBehavesAsAPlainField()
    {
        // Braces are needed: with round brackets this line would declare a function instead of a
        // Form.
        Form f{QString()};
        f.field->setText(QStringLiteral("typed"));
        QCOMPARE(f.field->text(), QStringLiteral("typed"));
        f.focusField();
        QTRY_VERIFY(f.field->hasFocus());
        f.field->clear();
        f.focusOther();
        QTRY_VERIFY(!f.field->hasFocus());
        QCOMPARE(f.field->text(), QString());
        // With no prompt to show, an empty field without focus keeps the normal text style.
        QVERIFY(f.looksLikeText());
    }

    void settingThePromptTextStylesItAsThePrompt()
    {
        Form f(QStringLiteral("Prompt"));
        f.field->setText(QStringLiteral("x"));
        QVERIFY(f.looksLikeText());
        // setText() picks the style from the text it is given, unlike typing, which leaves the
        // style as it was.
        f.field->setText(QStringLiteral("Prompt"));
        QVERIFY(f.looksLikePrompt());
        QCOMPARE(f.field->text(), QString());
    }

    void fadingBars_data()
    {
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<double>("lastAlpha");
        QTest::addRow("horizontal holds 1000 ms and fades to 0") << false << 1000 << 0.0;
        QTest::addRow("vertical holds 1500 ms and fades to 0.1") << true << 1500 << 0.1;
    }
    void fadingBars()
    {
        QFETCH(bool, vertical);
        QFETCH(int, holdMs);
        QFETCH(double, lastAlpha);
        VirtualTime time;
        QWidget parent;
        mobile::uicomponents::InitialFadeScrollBar *bar = nullptr;
        if (vertical)
            bar = new mobile::uicomponents::InitialFadeVScrollBar(&parent);
        else
            bar = new mobile::uicomponents::InitialFadeHScrollBar(&parent);
        parent.show();
        // Held: hiding and shrinking are ignored.
        bar->setVisible(false);
        // While keepScrollBars is set the setters drop their values; they are not saved up, so the
        // bar still reads 1 and visible below.
        bar->setAlpha(0.3);
        bar->setScaleX(0);
        bar->setIncludeInLayout(false);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->alpha(), 1.0);
        QCOMPARE(bar->scaleX(), 1.0);
        QVERIFY(bar->includeInLayout());
        // Pins the end of the hold to the millisecond: the horizontal bar is still held at 999 and
        // starts fading at 1000.
        time.clock.advance(holdMs - 1);
        QVERIFY(bar->keepScrollBars);
        time.clock.advance(1);
        QVERIFY(!bar->keepScrollBars);
        QVERIFY(bar->fading());
        time.clock.advance(400);
        QVERIFY(bar->alpha() < 1.0 && bar->alpha() > lastAlpha);
        // The last frame of the animation stands at the end alpha.
        double seenLast = -1;
        // The alpha is read before each step because it drops to 0 as soon as the fade ends and
        // the last frame can't be read afterwards. The limit of 400 ms keeps an endless fade from
        // hanging the test.
        for (int t = 0; t < 400 && bar->fading(); t += mobile::uicomponents::InitialFadeScrollBar::kFadeStepMs) {
            seenLast = bar->alpha();
            time.clock.advance(mobile::uicomponents::InitialFadeScrollBar::kFadeStepMs);
        }
        QVERIFY(!bar->fading());
        QVERIFY(seenLast >= lastAlpha);
        // Once the animation has ended: alpha 0, hidden, out of the layout, scale 0.
        QCOMPARE(bar->alpha(), 0.0);
        QVERIFY(!bar->isVisible());
        QVERIFY(!bar->includeInLayout());
        QCOMPARE(bar->scaleX(), 0.0);
        QCOMPARE(bar->scaleY(), 0.0);
        // Released: an ordinary bar again.
        bar->setScaleX(1);
        bar->setScaleY(1);
        bar->setAlpha(1);
        bar->setVisible(true);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->alpha(), 1.0);
    }

    void verticalBarShowsPointOneAtTheEndOfItsAnimation()
    {
        VirtualTime time;
        QWidget parent;
        auto *bar = new mobile::uicomponents::InitialFadeVScrollBar(&parent);
        QList<double> alphas;
        time.clock.advance(1500);
        // Sampling every millisecond catches the last frame whatever the step of the animation is.
        while (bar->fading()) {
            alphas << bar->alpha();
            time.clock.advance(1);
        }
        QVERIFY(!alphas.isEmpty());
        QVERIFY(qFuzzyCompare(alphas.last(), 0.1) || alphas.last() > 0.1);
        // Sorted when read backwards means never rising when read forwards; equal neighbours pass.
        QVERIFY(std::is_sorted(alphas.rbegin(), alphas.rend())); // falling all the way
        QCOMPARE(bar->alpha(), 0.0);
    }

    void barsFadeFromConstructionNotFromFirstDisplay()
    {
        VirtualTime time;
        QScrollArea area;
        mobile::uicomponents::InitialFadeScrollerSkin skin(&area);
        // Building the skin is enough to replace both bars of the area with its own.
        QCOMPARE(area.verticalScrollBar(), skin.verticalScrollBar);
        QCOMPARE(area.horizontalScrollBar(), skin.horizontalScrollBar);
        // Longer than the vertical hold of 1500 ms and the fade after it, so both bars have
        // finished before anyone could see them.
        time.clock.advance(5000); // made long before it is shown
        area.show();
        QVERIFY(!skin.verticalScrollBar->keepScrollBars);
        QCOMPARE(skin.verticalScrollBar->alpha(), 0.0);
        QCOMPARE(skin.horizontalScrollBar->alpha(), 0.0);
    }

    void highlightCaptureFillsTheAreaBlack()
    {
        QScrollArea area;
        auto *content = new QWidget;
        content->setAutoFillBackground(true);
        QPalette p = content->palette();
        p.setColor(QPalette::Window, Qt::white);
        content->setPalette(p);
        // Larger than the area's 200 by 150, so the middle pixel shows the white content and not
        // the area's own background.
        content->setMinimumSize(300, 300);
        area.setWidget(content);
        mobile::uicomponents::InitialFadeScrollerSkin skin(&area);
        area.resize(200, 150);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Grabbing renders the area with its children. The middle is taken from the image's own
        // size, so it is right at any pixel ratio.
        const auto middle = [&area] {
            const QImage shot = area.grab().toImage();
            return shot.pixelColor(shot.width() / 2, shot.height() / 2);
        };
        QCOMPARE(middle(), QColor(Qt::white));
        skin.beginHighlightCapture();
        QVERIFY(skin.capturingHighlight());
        QCOMPARE(middle(), QColor(Qt::black));
        area.resize(260, 180); // the fill follows the area
        // The fill is found by its object name, which the skin has to keep for this check.
        QCOMPARE(area.findChild<QWidget *>(QStringLiteral("highlightFill"))->size(), area.size());
        skin.endHighlightCapture();
        QVERIFY(!skin.capturingHighlight());
        QCOMPARE(middle(), QColor(Qt::white));
    }

    void progressBar_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("total");
        // The width follows 200 * current / total: 50 of 100 gives 100, and 150 of 100 gives 300,
        // wider than the bar itself.
        QTest::addColumn<int>("innerWidth"); // of a 200 wide bar
        QTest::addRow("half") << 50.0 << 100.0 << 100;
        QTest::addRow("nothing yet") << 0.0 << 100.0 << 0;
        QTest::addRow("current equal to total fills it") << 7.0 << 7.0 << 200;
        // A total of 0 can't be divided by, so it counts as complete whatever the current value
        // is.
        QTest::addRow("total of 0 fills it") << 3.0 << 0.0 << 200;
        QTest::addRow("not clamped past the total") << 150.0 << 100.0 << 300;
    }
    void progressBar()
    {
        QFETCH(double, current);
        QFETCH(double, total);
        QFETCH(int, innerWidth);
        kv3::components::ProgressBar bar;
        QCOMPARE(bar.size(), QSize(200, 58));
        QCOMPARE(bar.barColor(), QStringLiteral("0x000000"));
        bar.setProgress(current, total);
        QCOMPARE(bar.rect_Inner->width(), innerWidth);
        QCOMPARE(bar.rect_Outer->width(), 200);
        // The bar has to be visible first: Qt holds back the resize event of a hidden widget until
        // it is shown, and the inner width would not follow yet.
        bar.show();
        bar.resize(400, 58); // a percentage of the bar's width
        QCOMPARE(bar.rect_Inner->width(), innerWidth * 2);
    }

    void progressBarColour()
    {
        kv3::components::ProgressBar bar;
        bar.setBarColor(QStringLiteral("0x33AA55"));
        QCOMPARE(bar.barColor(), QStringLiteral("0x33AA55"));
        // The text is read as hexadecimal red, green and blue, while barColor() gives it back as
        // it was set.
        QCOMPARE(bar.rect_Inner->palette().color(QPalette::Window), QColor(0x33, 0xAA, 0x55));
    }
};

QTEST_MAIN(TestShellWidgets)
#include "tst_ShellWidgets.moc"
