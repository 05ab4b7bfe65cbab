/*
 * Drives the widgets as a user would, with synthetic mouse, key, wheel and touch events, and
 * checks the values, signals and pixels that result. Many cases are tables, where a _data slot
 * fills rows and the slot of the same name runs once for each row. Geometry is mostly worked out
 * from the widget or its style, so that clicks land where they should under different platform
 * styles. Tests that depend on real painting or layout wait until the window is exposed. Colour
 * parsing, the first window size and the filter on web addresses are checked by plain calls
 * without showing a widget.
 */
#include "clock/Clock.h"
#include "ui/BarButton.h"
#include "ui/BusyIndicator.h"
#include "ui/GestureFilter.h"
#include "ui/List.h"
#include "ui/MainWindow.h"
#include "ui/ScrollBar.h"
#include "ui/Slider.h"
#include "ui/SpinnerList.h"
#include "ui/StyleValue.h"
#include "ui/SystemBrowser.h"
#include "ui/ToggleSwitch.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QtTest>

namespace {
// Counts how often the list asks it for a row's size.
class CountingRenderer : public QStyledItemDelegate {
public:
    // Mutable because sizeHint() is const in the base class.
    mutable int sizeQueries = 0;
    int height = 30;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &i) const override
    {
        ++sizeQueries;
        // Heights go round in threes, so with the default base rows 0, 1 and 2 are 30, 40 and 50
        // high and row 3 is 30 again. Uneven rows show whether the list really asked.
        return {100, height + (i.row() % 3) * 10};
    }
};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot known to the meta-object system, because QDesktopServices calls it by its
    // name.
    void open(const QUrl &u) { opened << u; }
};
} // namespace

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    // The banded bar draws the pixels of the stock bar in the same state,
    // tall or short, under a style sheet or not.
    void scrollBarLooksAsTheStockOne_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("sheet");
        QTest::addRow("tall, at the start") << 700 << 1000 << 0 << false;
        QTest::addRow("tall, in the middle") << 700 << 1000 << 431 << false;
        QTest::addRow("tall, at the end") << 700 << 1000 << 1000 << false;
        QTest::addRow("tall, nothing to scroll") << 700 << 0 << 0 << false;
        // The handle takes page step over range plus page step, here 10 of 13, so it covers more
        // than three quarters of the groove. With a maximum of 1000 the share is about one
        // hundredth, and the style's smallest handle applies.
        QTest::addRow("tall, a large handle") << 701 << 3 << 1 << false;
        QTest::addRow("short") << 60 << 100 << 50 << false;
        QTest::addRow("tall, under a style sheet") << 700 << 1000 << 431 << true;
    }
    void scrollBarLooksAsTheStockOne()
    {
        QFETCH(int, height);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(bool, sheet);
        QWidget parent;
        // The rule matches only the parent, but a sheet on an ancestor also makes Qt draw the
        // children through its style sheet style, and that is the case this row is after.
        if (sheet)
            parent.setStyleSheet(QStringLiteral("QWidget#host { background: #FFFFFF; border: 1px solid #666666; }"));
        parent.setObjectName(QStringLiteral("host"));
        ui::ScrollBar banded(Qt::Vertical, &parent);
        QScrollBar stock(Qt::Vertical, &parent);
        // The cast gives both list elements one type, which the initializer list needs. The two
        // bars then go through the same calls in the same order.
        for (QScrollBar *bar : {static_cast<QScrollBar *>(&banded), &stock}) {
            bar->resize(16, height);
            // The range comes before the value, because a value is clamped to the range in force.
            // With the default maximum of 99, a value of 431 would be cut.
            bar->setRange(0, maximum);
            bar->setPageStep(10);
            bar->setValue(value);
        }
        // grab() renders the widget into a pixmap without it being shown, so the result does not
        // depend on a screen or on other windows.
        const QImage a = banded.grab().toImage();
        QCOMPARE(a.size(), QSize(16, height));
        QVERIFY(a == stock.grab().toImage());
    }

    // A bar that follows the end stays there as its range grows, in one
    // change of value; anywhere else, or not following, it keeps its value.
    void scrollBarFollowsTheEnd_data()
    {
        QTest::addColumn<bool>("follows");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // The bar stands at 100 of 100. When the maximum becomes 150 it moves on to 150, while a
        // bar at 60 stays at 60.
        QTest::addRow("at the end, following") << true << 100 << 150;
        QTest::addRow("short of the end, following") << true << 60 << 60;
        QTest::addRow("at the end, not following") << false << 100 << 100;
    }
    void scrollBarFollowsTheEnd()
    {
        QFETCH(bool, follows);
        QFETCH(int, value);
        QFETCH(int, expected);
        ui::ScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setValue(value);
        // Switched on only after the value is set, so whether the bar is at its end is already
        // settled when the range grows.
        bar.setFollowsEnd(follows);
        QSignalSpy moved(&bar, &QScrollBar::valueChanged);
        bar.setRange(0, 150);
        QCOMPARE(bar.value(), expected);
        // Jumping to the new end must be one step from 100 to 150, with no signal for a value in
        // between.
        QCOMPARE(moved.size(), expected == value ? 0 : 1);
        // A shrinking range clamps the value whether the bar follows or not, so 150, 60 and 100
        // all end at 40.
        bar.setRange(0, 40);
        QCOMPARE(bar.value(), 40);
    }

    // The bar repaints when its handle moves or changes size, not when a
    // longer range leaves the handle where it was; it still scrolls.
    void scrollBarRepaintsOnlyWhatChanged()
    {
        QWidget window;
        window.resize(40, 700);
        ui::ScrollBar bar(Qt::Vertical, &window);
        bar.setGeometry(0, 0, 16, 700);
        // With a range this long the handle is at its smallest size. One more unit moves it by far
        // less than a pixel.
        bar.setRange(0, 100000);
        bar.setPageStep(10);
        bar.setValue(100000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(bar.paints() > 0);
        QCoreApplication::processEvents();
        // The baseline is taken after the first paint and the pending events, so that paints
        // caused by showing the window are not counted.
        int paints = bar.paints();
        for (int i = 1; i <= 3; ++i) {
            bar.setRange(0, 100000 + i);
            // The value goes along with the maximum, so the handle stays at the bottom and no
            // repaint is due, although range and value have both changed.
            bar.setValue(bar.maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(bar.paints(), paints);
        bar.setValue(0);
        QTRY_COMPARE(bar.paints(), paints + 1);
        paints = bar.paints();
        // A page of 10 in a range of 20 makes the handle about a third of the groove, so its new
        // size calls for a repaint even though the value stays 0.
        bar.setRange(0, 20);
        QTRY_COMPARE(bar.paints(), paints + 1);
        // A press below the handle pages down.
        QSignalSpy moved(&bar, &QScrollBar::valueChanged);
        // The handle now fills roughly the top third of 700 pixels, so a press at 600 is well
        // below it and adds one page step, from 0 to 10.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(8, 600));
        QCOMPARE(bar.value(), 10);
        QCOMPARE(moved.size(), 1);
        QTRY_VERIFY(bar.paints() > paints + 1);
    }

    // A bar button shows its picture, not its text; the text names it, and
    // the picture follows a change of state.
    void barButtonShowsThePictureOfItsState()
    {
        QWidget bar;
        bar.setStyleSheet(QStringLiteral("QPushButton { color: #FFFFFF; background: #1F2A36; border: none; }"));
        // The function turns the button's text into a picture name. Any text other than "Mic on"
        // gives mic-off.
        ui::BarButton mic(QStringLiteral("Mic off"), [](const QString &t) { return t == u"Mic on" ? QStringLiteral("mic") : QStringLiteral("mic-off"); }, &bar);
        bar.resize(100, 60);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCOMPARE(mic.pictureName(), QStringLiteral("mic-off"));
        // The text is not painted, so assistive tools have to get it through the accessible name.
        QCOMPARE(QAccessible::queryAccessibleInterface(&mic)->text(QAccessible::Name), QStringLiteral("Mic off"));
        const QImage off = mic.grab().toImage();
        // Changing the text is all a caller does; the button asks the function again and takes the
        // new picture.
        mic.setText(QStringLiteral("Mic on"));
        QCOMPARE(mic.pictureName(), QStringLiteral("mic"));
        const QImage on = mic.grab().toImage();
        QVERIFY(off != on);
        // The slash of "off" is red; "on" has none.
        const auto reds = [](const QImage &img) {
            int n = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    // Adds 1 for a strongly red pixel. White fails on green and blue, and the dark
                    // background fails on red, so only the slash is counted.
                    n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
                }
            return n;
        };
        // A lower bound instead of an exact number, since the smoothed edges of the slash vary
        // with size and scale.
        QVERIFY(reds(off) > 10);
        QCOMPARE(reds(on), 0);
        QVERIFY(mic.sizeHint().width() < QFontMetrics(mic.font()).horizontalAdvance(QStringLiteral("Mic off")) + 30);
    }

    // The first window fits the screen's free area, never above the default.
    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("first");
        QTest::addRow("a large screen: the default") << QSize(1920, 1080) << QSize(1280, 800);
        // The rows agree with taking 16 off the width and 48 off the height, then keeping the
        // result between 320 and 1280 by 800. Here 728 less 48 gives 680, while 1350 is capped at
        // 1280.
        QTest::addRow("a small laptop") << QSize(1366, 728) << QSize(1280, 680);
        // 800 less 16 gives 784, and the height of 1232 is capped at 800, so each side is limited
        // by itself.
        QTest::addRow("portrait") << QSize(800, 1280) << QSize(784, 800);
        QTest::addRow("tiny: the smallest window") << QSize(300, 200) << QSize(320, 320);
        // A default QSize is invalid, with both sides at -1, and must not be taken for a tiny
        // screen that would give 320 by 320.
        QTest::addRow("unknown: the default") << QSize() << QSize(1280, 800);
    }
    void firstWindowFitsTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, first);
        QCOMPARE(ui::MainWindow::firstSize(available), first);
    }

    void colorFromValue_data()
    {
        QTest::addColumn<amf::Value>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QRgb>("rgb");
        QTest::addRow("0x text") << amf::Value("0xFF8800") << true << QRgb(0xFF8800);
        QTest::addRow("0x text lower case") << amf::Value("0x00aa11") << true << QRgb(0x00AA11);
        QTest::addRow("# text") << amf::Value("#123456") << true << QRgb(0x123456);
        // 16711680 is 255 times 65536, that is 0xFF0000, so a plain number is read as packed red,
        // green and blue.
        QTest::addRow("number") << amf::Value(16711680) << true << QRgb(0xFF0000);
        QTest::addRow("double number") << amf::Value(255.0) << true << QRgb(0x0000FF);
        // Text without a prefix is decimal: "255" gives 0x0000FF and not 0x000255.
        QTest::addRow("decimal text") << amf::Value("255") << true << QRgb(0x0000FF);
        QTest::addRow("empty text is no colour") << amf::Value("") << false << QRgb(0);
        QTest::addRow("garbage is no colour") << amf::Value("0xZZ") << false << QRgb(0);
        // This is one more than 0xFFFFFF, the largest colour, and it is refused instead of being
        // cut down to 24 bits.
        QTest::addRow("out of range is no colour") << amf::Value(double(0x1000000)) << false << QRgb(0);
        QTest::addRow("negative is no colour") << amf::Value(-1) << false << QRgb(0);
        QTest::addRow("undefined is no colour") << amf::Value() << false << QRgb(0);
    }
    void colorFromValue()
    {
        QFETCH(amf::Value, value);
        QFETCH(bool, valid);
        QFETCH(QRgb, rgb);
        const auto c = ui::colorFromValue(value);
        QCOMPARE(c.has_value(), valid);
        // The guard keeps an empty optional from being read. The mask drops the alpha byte, which
        // rgb() sets to 0xFF while the expected values leave it at zero.
        if (valid)
            QCOMPARE(c->rgb() & 0xFFFFFF, rgb);
    }

    void fixedRowHeightListAsksForOneRowSizeOnly()
    {
        QStringList rows;
        for (int i = 0; i < 100000; ++i)
            rows << QString::number(i);
        QStringListModel model(rows);
        ui::List list;
        list.resize(300, 400);
        auto *renderer = new CountingRenderer;
        list.setRowRenderer(renderer);
        // The fixed height must win over the renderer, whose own answers of 30, 40 and 50 would
        // differ from row to row.
        list.setFixedRowHeight(40);
        list.setModel(&model);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Reaching the end needs the position of the last row. With equal heights that is one
        // multiplication, otherwise all 100000 rows would have to be measured.
        list.scrollToBottom();
        QCoreApplication::processEvents();
        QVERIFY(list.uniformItemSizes());
        QCOMPARE(list.visualRect(model.index(99999)).height(), 40);
        // The limit leaves room for queries about the rows on screen, yet is far below one query
        // for each row.
        QVERIFY2(renderer->sizeQueries < 1000, qPrintable(QString::number(renderer->sizeQueries)));
    }

    void variableRowsTakeTheirRenderersHeight()
    {
        QStringListModel model({"a", "b", "c"});
        ui::List list;
        list.resize(300, 400);
        // No fixed height is set here, so the renderer decides: row 0 gets 30 and row 2 gets 30
        // plus 2 times 10.
        list.setRowRenderer(new CountingRenderer);
        list.setModel(&model);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.visualRect(model.index(0)).height(), 30);
        QCOMPARE(list.visualRect(model.index(2)).height(), 50);
    }

    void tappingARowReportsIt()
    {
        QStringListModel model({"a", "b", "c"});
        ui::List list;
        list.resize(300, 400);
        list.setFixedRowHeight(40);
        list.setModel(&model);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy tapped(&list, &ui::List::rowTapped);
        // The click goes to the viewport, which receives the mouse events of an item view and in
        // whose coordinates visualRect() answers.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(model.index(1)).center());
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(tapped.first().first().toInt(), 1);
    }

    void spinnerListTapWheelAndWrap()
    {
        ui::SpinnerList s;
        s.setItems({"Jan", "Feb", "Mar", "Apr", "May", "Jun"});
        s.resize(120, s.sizeHint().height());
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.selectedItem(), QStringLiteral("Jan"));
        // Row 0 lies two rows above the middle one, so with index 0 selected it shows index -2,
        // which wraps to 4 among six items.
        QCOMPARE(s.indexAtRow(0), 4); // wraps: May and Jun above Jan
        QSignalSpy changed(&s, &ui::SpinnerList::selectedIndexChanged);
        // The rows are centred in the height, so half of what is left over lies above row 0. Row 3
        // is the one just below the middle.
        const int top = (s.height() - s.rowHeight() * ui::SpinnerList::kVisibleRows) / 2;
        // A tap on the row below the middle one selects the next value.
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(60, top + s.rowHeight() * 3 + s.rowHeight() / 2));
        QCOMPARE(s.selectedItem(), QStringLiteral("Feb"));
        QTest::keyClick(&s, Qt::Key_Up);
        // The first key press goes from Feb back to Jan, and the second wraps from Jan to Jun.
        // With the tap before them that makes three changes.
        QTest::keyClick(&s, Qt::Key_Up);
        QCOMPARE(s.selectedItem(), QStringLiteral("Jun"));
        QCOMPARE(changed.count(), 3);
        s.setWrap(false);
        s.setSelectedIndex(0);
        s.stepBy(-1);
        QCOMPARE(s.selectedIndex(), 0); // stops at the end
        // Without wrapping nothing lies above the first item, and -1 marks a row that is empty.
        QCOMPARE(s.indexAtRow(0), -1);
    }

    void toggleSwitchClick()
    {
        ui::ToggleSwitch t;
        t.show();
        QSignalSpy toggled(&t, &ui::ToggleSwitch::toggled);
        QTest::mouseClick(&t, Qt::LeftButton);
        QVERIFY(t.isChecked());
        QTest::mouseClick(&t, Qt::LeftButton);
        QVERIFY(!t.isChecked());
        QCOMPARE(toggled.count(), 2);
        // A disabled switch ignores the click, so it stays in the off state that the second click
        // left.
        t.setEnabled(false);
        QTest::mouseClick(&t, Qt::LeftButton);
        QVERIFY(!t.isChecked());
    }

    void sliderTapJumpsAndSnaps_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("snap");
        QTest::addColumn<double>("fraction"); // where along the track the tap lands
        QTest::addColumn<double>("expected");
        QTest::addRow("gain 0 to 100 in steps of 1, tap at three quarters") << 0.0 << 100.0 << 1.0 << 0.75 << 75.0;
        // The raw value is 43, and 45 is nearer to it than 40.
        QTest::addRow("steps of 5 snap the tap") << 0.0 << 100.0 << 5.0 << 0.43 << 45.0;
        // A quarter of the way from -1 to 1 is -1 plus 0.25 times 2, so -0.5. The minimum has to
        // be added back after scaling.
        QTest::addRow("a range off zero") << -1.0 << 1.0 << 0.5 << 0.25 << -0.5;
        QTest::addRow("no snap: a fine range") << 0.0 << 1.0 << 0.0 << 0.5 << 0.5;
        // Steps of 3 from 0 reach only 9, but the far end must still give the real maximum of 10.
        QTest::addRow("tap at the far end gives the maximum") << 0.0 << 10.0 << 3.0 << 1.0 << 10.0;
    }
    void sliderTapJumpsAndSnaps()
    {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, snap);
        QFETCH(double, fraction);
        QFETCH(double, expected);
        ui::Slider s;
        s.setRange(minimum, maximum, snap);
        s.setRealValue(minimum);
        s.resize(400, 40);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QSignalSpy changed(&s, &ui::Slider::changed);
        QSignalSpy ends(&s, &ui::Slider::changeEnd);
        // The track's usable length: the thumb's centre runs from half a thumb in to half a thumb from the end.
        QStyleOptionSlider opt;
        // The option is filled by hand because initStyleOption() is protected in Qt's sliders. The
        // style needs these fields to place the groove and the handle.
        opt.initFrom(&s);
        opt.orientation = Qt::Horizontal;
        opt.minimum = s.minimum();
        opt.maximum = s.maximum();
        opt.sliderPosition = s.sliderPosition();
        const QRect groove = s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, &s);
        const int thumb = s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &s).width();
        // With a groove of 400 from x 0 and a thumb of 20, a fraction of 0.75 lands on 10 plus
        // 0.75 times 380, which is 295.
        const int x = groove.x() + thumb / 2 + int(fraction * (groove.width() - thumb));
        QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(x, s.height() / 2));
        // A snapped value has to match apart from rounding in the doubles. Without a snap the tap
        // can only hit whole pixels, and one pixel in a track of nearly 400 is about 0.003 of this
        // range.
        const double tolerance = snap > 0 ? 1e-9 : 0.01;
        QVERIFY2(qAbs(s.realValue() - expected) <= tolerance, qPrintable(QString::number(s.realValue())));
        QVERIFY(changed.count() >= 1);
        // A tap is a complete change, so it ends exactly once and reports the value after
        // snapping.
        QCOMPARE(ends.count(), 1);
        QVERIFY(qAbs(ends.first().at(0).toDouble() - expected) <= tolerance);
    }

    void sliderClampsAndKeysEndAChange()
    {
        ui::Slider s;
        s.setRange(0, 100, 1);
        QSignalSpy changed(&s, &ui::Slider::changed);
        s.setRealValue(250);
        QCOMPARE(s.realValue(), 100.0);
        s.setRealValue(-3);
        QCOMPARE(s.realValue(), 0.0);
        QCOMPARE(changed.count(), 0); // set by code, not by the user
        s.setRange(10, 5); // a maximum below the minimum
        // The maximum is raised to the minimum, so the range becomes 10 to 10 instead of running
        // backwards.
        QCOMPARE(s.maximumValue(), 10.0);
        // A usable range is set again, since the key presses below need room to move.
        s.setRange(0, 100, 1);
        s.setRealValue(50);
        s.show();
        QSignalSpy ends(&s, &ui::Slider::changeEnd);
        QTest::keyClick(&s, Qt::Key_Right);
        // One press of the right arrow adds one step of 1 to 50, and each key press counts as a
        // finished change.
        QCOMPARE(s.realValue(), 51.0);
        QCOMPARE(ends.count(), 1);
        QCOMPARE(ends.first().at(0).toDouble(), 51.0);
        QTest::keyClick(&s, Qt::Key_Home);
        QTest::keyClick(&s, Qt::Key_Home); // already there: nothing ends
        // The arrow key and the first Home each end a change. The second Home finds the value
        // already at 0 and adds none.
        QCOMPARE(ends.count(), 2);
    }

    void busyIndicatorSpinsOnlyWhileShown()
    {
        clk::VirtualClock clock;
        // Installed before the indicator is made, so that its steps follow the virtual time from
        // the start.
        clk::Clock::install(&clock);
        {
            // The block destroys the parent, and the indicator with it, while the virtual clock
            // still exists.
            QWidget parent;
            auto *b = new ui::BusyIndicator(&parent);
            QVERIFY(!b->isSpinning());
            parent.show();
            // Showing the parent also shows its child, and that alone starts the spinning.
            QVERIFY(b->isSpinning());
            clock.advance(ui::BusyIndicator::kStepMs * 3);
            QCOMPARE(b->step(), 3);
            b->hide();
            QVERIFY(!b->isSpinning());
            // A thousand milliseconds pass while it is hidden, and the step must still be 3.
            clock.advance(1000);
            QCOMPARE(b->step(), 3);
        }
        clk::Clock::install(nullptr);
    }

    void ctrlWheelPinches()
    {
        QWidget w;
        w.resize(200, 200);
        ui::GestureFilter g(&w);
        QSignalSpy pinched(&g, &ui::GestureFilter::pinched);
        auto wheel = [&w](int dy, Qt::KeyboardModifiers mods) {
            // Only the angle delta is filled and the pixel delta stays empty, as with an ordinary
            // mouse wheel. One notch is 120 units.
            QWheelEvent e(QPointF(50, 50), w.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, dy), Qt::NoButton, mods,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&w, &e);
        };
        wheel(120, Qt::NoModifier); // a plain wheel is a scroll, not a zoom
        QCOMPARE(pinched.count(), 0);
        wheel(120, Qt::ControlModifier);
        wheel(-240, Qt::ControlModifier);
        QCOMPARE(pinched.count(), 2);
        QCOMPARE(pinched.at(0).at(0).toDouble(), ui::GestureFilter::kWheelStep);
        // Two notches down divide by the step twice, so as many notches up bring the zoom back to
        // where it was. The comparison is fuzzy because the factor is a computed double.
        QVERIFY(qFuzzyCompare(pinched.at(1).at(0).toDouble(), 1.0 / (ui::GestureFilter::kWheelStep * ui::GestureFilter::kWheelStep)));
    }

    void touchPinchReportsTheSpanRatio()
    {
        QWidget w;
        w.resize(400, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::GestureFilter g(&w);
        QSignalSpy pinched(&g, &ui::GestureFilter::pinched);
        QSignalSpy finished(&g, &ui::GestureFilter::pinchFinished);
        QPointingDevice *touch = QTest::createTouchDevice();
        // The fingers start 100 pixels apart and move to 200 apart, which gives the ratio 2.0.
        QTest::touchEvent(&w, touch).press(0, QPoint(150, 200)).press(1, QPoint(250, 200));
        QTest::touchEvent(&w, touch).move(0, QPoint(100, 200)).move(1, QPoint(300, 200));
        QTest::touchEvent(&w, touch).release(0, QPoint(100, 200)).release(1, QPoint(300, 200));
        // Only the move reports a ratio, so neither putting the fingers down nor lifting them adds
        // another.
        QCOMPARE(pinched.count(), 1);
        QVERIFY(qFuzzyCompare(pinched.first().at(0).toDouble(), 2.0));
        // Both fingers are lifted in one event, and the pinch ends once, not once for each finger.
        QCOMPARE(finished.count(), 1);
    }

    void swipes_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<int>("direction"); // -1: none
        // The path goes 200 pixels to the left and 10 down. A small drift to the side is allowed
        // as long as one direction clearly leads.
        QTest::addRow("left") << QPoint(300, 200) << QPoint(100, 210) << int(ui::GestureFilter::Direction::Left);
        QTest::addRow("right") << QPoint(100, 200) << QPoint(300, 190) << int(ui::GestureFilter::Direction::Right);
        QTest::addRow("up") << QPoint(200, 300) << QPoint(205, 100) << int(ui::GestureFilter::Direction::Up);
        QTest::addRow("too short is no swipe") << QPoint(200, 200) << QPoint(230, 200) << -1;
        // 100 pixels each way is long enough, but neither direction leads, so the movement is left
        // without a swipe.
        QTest::addRow("diagonal is no swipe") << QPoint(100, 100) << QPoint(200, 200) << -1;
    }
    void swipes()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(int, direction);
        QWidget w;
        w.resize(400, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::GestureFilter g(&w);
        QSignalSpy swiped(&g, &ui::GestureFilter::swiped);
        // The same path is made first with the mouse and then by touch, to show that both kinds of
        // input are judged alike.
        QTest::mousePress(&w, Qt::LeftButton, {}, from);
        QTest::mouseMove(&w, to);
        QTest::mouseRelease(&w, Qt::LeftButton, {}, to);
        QPointingDevice *touch = QTest::createTouchDevice();
        QTest::touchEvent(&w, touch).press(0, from);
        QTest::touchEvent(&w, touch).move(0, to);
        QTest::touchEvent(&w, touch).release(0, to);
        // No direction is expected in these rows, so neither the mouse nor the touch may have
        // reported anything.
        if (direction < 0) {
            QCOMPARE(swiped.count(), 0);
        } else {
            QCOMPARE(swiped.count(), 2); // once by mouse, once by touch
            QCOMPARE(int(swiped.at(0).at(0).value<ui::GestureFilter::Direction>()), direction);
            QCOMPARE(int(swiped.at(1).at(0).value<ui::GestureFilter::Direction>()), direction);
        }
    }

    void systemBrowserOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::addRow("https") << "https://example.com/exit" << true;
        QTest::addRow("http") << "http://example.com/" << true;
        QTest::addRow("file is refused") << "file:///etc/passwd" << false;
        QTest::addRow("other scheme is refused") << "javascript:alert(1)" << false;
        // The scheme is accepted but there is no host to go to, so the scheme alone does not
        // decide.
        QTest::addRow("no host is refused") << "http://" << false;
    }
    void systemBrowserOpensOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        UrlCatcher catcher;
        // The refused schemes get a handler too, so an address that slipped through would be
        // counted by the catcher and not handed to the desktop.
        for (const char *s : {"http", "https", "file", "javascript"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(s), &catcher, "open");
        QCOMPARE(ui::SystemBrowser::open(QUrl(url)), opened);
        // The return value and the real effect are checked separately: a refused address must also
        // never reach a handler.
        QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
        // The handlers are process-wide and refer to the local catcher, so they are removed before
        // it goes out of scope.
        for (const char *s : {"http", "https", "file", "javascript"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(s));
    }
};

QTEST_MAIN(TestWidgets)
#include "tst_Widgets.moc"
