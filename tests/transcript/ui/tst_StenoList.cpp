// The transcript list (font size from its width, taps that mark rows, one
// marking flag per list) and the tool row (stamp picker, notices, font
// group, save and full-screen buttons).
#include "ControlFixture.h"
#include "../ScreenPixels.h"
#include "transcript/ui/ChatLineItem.h"
#include "transcript/ui/ChatText.h"
#include "transcript/ui/HorizontalFormattingList.h"
#include "transcript/ui/StenoLineItem.h"
#include "transcript/ui/StenoNotice.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"

#include "ui/ScrollBar.h"

#include <QPainter>
#include <QStyleOptionViewItem>

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {
// The stamp mode is static and shared by all rows in the program, so a test that changes it would
// change the tests after it. The destructor also runs when a failed check returns early. It sets
// the time mode, not the mode found before.
struct ModeGuard {
    ~ModeGuard() { MobileLineObject::setMode(MobileLineObject::MODE_TIME); }
};
// Leaves n finished rows and the live row, n + 1 in all, whatever the control held before.
void fill(Steno &s, int n)
{
    s.clearStenoText();
    for (int i = 0; i < n; ++i) {
        s.lineAdd(ControlFixture::line(QStringLiteral("line %1").arg(i), 1));
    }
}
// The control shown at `size` with `n` lines, the list caught up and
// painted; false when the window never showed.
bool showFilled(ControlFixture &f, QSize size, int n)
{
    // The result is returned rather than checked here, because a failing QVERIFY in a helper
    // returns from the helper alone and the test would carry on.
    f.steno.resize(size);
    f.steno.show();
    if (!QTest::qWaitForWindowExposed(&f.steno))
        return false;
    fill(f.steno, n);
    // Lets the list's delayed work run on the virtual clock and then delivers the paints it asked
    // for. Tests that count paints start from here with none outstanding.
    f.clock.advance(1000);
    QCoreApplication::processEvents();
    return true;
}
MobileLineObject chatRow(const QString &text, const QString &time = QStringLiteral("10:00:00"))
{
    // The text gets a line break at its end, which does not show in the row's label. No page or
    // line is set, and that matters for the page stamps.
    return MobileLineObject(amf::Value::record({{"timestamp", time}, {"buffer", text + u'\n'}}));
}
} // namespace

class TestStenoList : public QObject {
    Q_OBJECT

private slots:
    void autoFontSize_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("size");
        // A stamp takes room in the row, so the text must be smaller to fit the same width: 27
        // with either kind of stamp against 31 without.
        QTest::addRow("1280 with time stamps") << 1280 << MobileLineObject::MODE_TIME << 27;
        QTest::addRow("1280 with page stamps") << 1280 << MobileLineObject::MODE_PAGE << 27;
        QTest::addRow("1280 without stamps") << 1280 << MobileLineObject::MODE_NONE << 31;
        QTest::addRow("800 with stamps") << 800 << MobileLineObject::MODE_TIME << 17;
        QTest::addRow("800 without stamps") << 800 << MobileLineObject::MODE_NONE << 19;
    }
    void autoFontSize()
    {
        QFETCH(int, width);
        QFETCH(QString, mode);
        QFETCH(int, size);
        // Declared before the mode is set, so the mode is put back however the test ends.
        ModeGuard guard;
        MobileLineObject::setMode(mode);
        StenoText list;
        // Qt holds back the resize event of a hidden widget until it is shown, so the list is
        // shown first and the resize below takes effect when events are processed.
        list.show();
        QSignalSpy resized(&list, &StenoText::resizeSteno);
        list.resize(width, 600);
        QApplication::processEvents();
        QCOMPARE(list.fontSize(), size);
        QCOMPARE(list.font().pixelSize(), size);
        // Showing and resizing may each raise the signal, so the last one is read. Its first
        // argument is the width.
        QCOMPARE(resized.last().first().toInt(), width);
    }

    void handSetSizes()
    {
        StenoText list;
        list.show();
        list.resize(1280, 600);
        QApplication::processEvents();
        QSignalSpy resized(&list, &StenoText::resizeSteno);
        // Setting the size the list already has must not count as a choice by hand, or automatic
        // sizing would end without any visible change.
        list.setFontSize(list.fontSize()); // the size it has: nothing at all
        QVERIFY(list.autoSize());
        QCOMPARE(resized.count(), 0);
        list.setFontSize(40);
        QVERIFY(!list.autoSize());
        QCOMPARE(resized.count(), 1);
        // With a size set by hand a new width no longer changes the font, so 40 stays where 800
        // would give 17.
        list.resize(800, 600);
        QApplication::processEvents();
        QCOMPARE(list.fontSize(), 40);
        // Zero means automatic again, and the size is worked out at once from the present width of
        // 800 without waiting for a resize. The 17 expected below is the size with stamps, so this
        // test needs the stamp mode that the guards in other tests restore.
        list.setFontSize(0);
        QVERIFY(list.autoSize());
        QCOMPARE(list.fontSize(), 17);
    }

    void tapsMarkRowsWhileTheListAllowsIt()
    {
        ControlFixture f;
        fill(f.steno, 3);
        f.steno.resize(800, 600);
        f.steno.show();
        QApplication::processEvents();
        StenoText *list = f.steno.st_Main;
        QSignalSpy tapped(list, &StenoText::rowTapped);
        // The middle of row 1, used for all the taps on this list. It stays valid because marking
        // a row does not move it.
        const QPoint at = list->visualRect(list->rows()->index(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(list->rows()->at(1).marked());
        // A second tap on the same row takes the mark off again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(!list->rows()->at(1).marked());
        QCOMPARE(tapped.count(), 2);
        // A chat list never marks its rows, and leaves this one marking.
        ChatText chat;
        chat.resize(400, 300);
        chat.show();
        chat.lineAdd(chatRow(QStringLiteral("Ann: hi")));
        QApplication::processEvents();
        QTest::mouseClick(chat.viewport(), Qt::LeftButton, {}, chat.visualRect(chat.rows()->index(0)).center());
        QVERIFY(!chat.rows()->at(0).marked());
        // The chat list has been created and tapped by now. This list must still react, which
        // shows that the permission belongs to each list and is not shared.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(list->rows()->at(1).marked());
        list->setAllowMarkup(false);
        // With marking off a tap changes nothing: the mark from the tap before stays, and
        // rowTapped is not raised, so its count stays at 3.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(list->rows()->at(1).marked());
        QCOMPARE(tapped.count(), 3);
    }

    // Chat rows wrap: each row is as high as its text, and the rows' places,
    // taps and scrolling follow those heights.
    void chatRowsWrapToTheirText()
    {
        // The control is not used here. The fixture is needed for its virtual clock, which runs
        // the chat list's delayed scrolling further down, and it must outlive the chat list.
        ControlFixture f;
        ChatText chat;
        chat.setFontSize(12); // by hand: the width alone changes below
        chat.resize(400, 600);
        chat.show();
        QApplication::processEvents();
        QString words;
        while (words.size() < 400)
            words += QStringLiteral("objection to the form of the question ");
        chat.lineAdd(chatRow(QStringLiteral("Ann: short")));
        chat.lineAdd(chatRow(QStringLiteral("Bob: ") + words));
        chat.lineAdd(chatRow(QStringLiteral("Ann: after")));
        const QRect shortRow = chat.visualRect(chat.rows()->index(0));
        const QRect longRow = chat.visualRect(chat.rows()->index(1));
        QVERIFY(qAbs(shortRow.height() - chat.rowHeight()) <= 1); // one line, as a transcript row
        // Three lines of text or more, between the same margins.
        const int margins = StenoLineItem::kTop + StenoLineItem::kBottom;
        // The margins come once per row however many lines it holds, so they are taken off both
        // heights before comparing. What is left is the height of the text alone.
        QVERIFY2(longRow.height() - margins >= 3 * (shortRow.height() - margins), qPrintable(QString::number(longRow.height())));
        // QRect::bottom() is the last pixel inside the rectangle, so the next row starts one below
        // it, with no gap and no overlap.
        QCOMPARE(longRow.top(), shortRow.bottom() + 1);
        QCOMPARE(chat.visualRect(chat.rows()->index(2)).top(), longRow.bottom() + 1);
        // A point near the lower edge of the long row must still find row 1. A list that reckoned
        // with equal heights would find a later row there.
        QCOMPARE(chat.indexAt(QPoint(20, longRow.bottom() - 4)).row(), 1);
        // Wider, the long row needs fewer lines.
        chat.resize(1200, 600);
        QApplication::processEvents();
        // longRow is a copy of the rectangle measured at a width of 400, so it can be compared
        // with the new layout.
        QVERIFY(chat.visualRect(chat.rows()->index(1)).height() < longRow.height());
        // Many rows: the end is in view after each append.
        for (int i = 0; i < 60; ++i)
            chat.lineAdd(chatRow(QStringLiteral("Ann: %1 ").arg(i) + words.left(i * 5)));
        // The clock is run twice without moving it, so work that the first run itself puts off to
        // a further turn is done too.
        f.clock.runDue();
        f.clock.runDue();
        const QRect last = chat.visualRect(chat.rows()->index(chat.rows()->length() - 1));
        QVERIFY(chat.viewport()->rect().contains(last.bottomLeft()));
        // The drawn rows hold text.
        const QImage shot = chat.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Counts dark pixels on every second column of every second line, a quarter of the
        // picture. The limit of 200 asks for real text and not just a few stray pixels.
        int inked = 0;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2)
                inked += qGray(shot.pixel(x, y)) < 128;
        }
        QVERIFY2(inked > 200, qPrintable(QString::number(inked)));
    }

    void chatNameIsTheTextBeforeTheFirstColon_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // In time mode the label is the stamp "9:05:07", two blanks, the text.
        QTest::addRow("chat line") << QStringLiteral("Ann Lee: hi") << 9 << 8;
        // A colon typed by the sender arrives as an escape and must not be taken for the end of
        // the name. The range ends at the first real one, after "Ann:".
        QTest::addRow("sent colon escaped") << QStringLiteral("Ann: a&#58; b") << 9 << 4;
        QTest::addRow("alert without a name") << QStringLiteral("Recording started") << 0 << 0;
        // There is nothing before the colon, so there is no name and the range is empty.
        QTest::addRow("text starting with a colon") << QStringLiteral(": odd") << 0 << 0;
    }
    void chatNameIsTheTextBeforeTheFirstColon()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        const MobileLineObject row = chatRow(text, QStringLiteral("9:05:07"));
        const auto range = ChatLineItem::nameRange(row.stampAndText(), row.text());
        QCOMPARE(range.first, start);
        QCOMPARE(range.second, length);
        // The range is a place in the label, not in the text. Cutting it out of the label must
        // give the start of the text, which proves that the stamp's width was added correctly.
        if (length > 0)
            QCOMPARE(row.stampAndText().mid(start, length), text.left(length));
    }

    // A chat row's stamp: the transcript's stamp mode, or with own times the
    // row's own time in every mode.
    void chatRowStamps_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("modeLabel");
        QTest::addRow("time stamps") << MobileLineObject::MODE_TIME << QStringLiteral("9:05:07  Ann: hi");
        // The row has neither page nor line, and the page stamp prints that as blanks and 00. This
        // is what setOwnTimes avoids for chat.
        QTest::addRow("page stamps") << MobileLineObject::MODE_PAGE << QStringLiteral("      00  Ann: hi");
        // Without a stamp the two blanks that separate it from the text remain.
        QTest::addRow("no stamps") << MobileLineObject::MODE_NONE << QStringLiteral("  Ann: hi");
    }
    void chatRowStamps()
    {
        QFETCH(QString, mode);
        QFETCH(QString, modeLabel);
        ModeGuard guard;
        MobileLineObject::setMode(mode);
        StenoLineModel rows;
        rows.append(chatRow(QStringLiteral("Ann: hi"), QStringLiteral("9:05:07")));
        ChatLineItem item;
        QCOMPARE(item.label(rows.index(0)), modeLabel);
        // From here the row's own time is used, so the expected label is the same for all three
        // modes.
        item.setOwnTimes(true);
        QCOMPARE(item.label(rows.index(0)), QStringLiteral("9:05:07  Ann: hi"));
    }

    void rowColours()
    {
        QCOMPARE(StenoLineItem::background(false, false), StenoLineItem::kWhite);
        QCOMPARE(StenoLineItem::background(false, true), StenoLineItem::kLocation);
        // When both conditions hold the mark's colour wins over the location's.
        QCOMPARE(StenoLineItem::background(true, true), StenoLineItem::kMarked);
    }

    // A row's text is drawn as a one-line text centred in the row less its
    // margins, whatever its length, letters or line breaks.
    void rowTextAsAOneLineText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        QTest::addRow("plain") << "Q. And where were you on the night of March 3rd?" << 47 << 1264;
        QTest::addRow("accents and a small size") << QStringLiteral("A. \u00C9lodie, \u00E7a va, na\u00EFve \u00D1") << 21 << 700;
        QTest::addRow("longer than the row") << QString(QStringLiteral("wide words ")).repeated(30) << 33 << 500;
        QTest::addRow("an odd size") << "Q. Yes. 12" << 35 << 640;
        QTest::addRow("a line break and a tab inside") << "first\nsecond\tthird" << 47 << 900;
    }
    void rowTextAsAOneLineText()
    {
        QFETCH(QString, text);
        QFETCH(int, size);
        QFETCH(int, width);
        StenoLineModel rows;
        rows.append(MobileLineObject(amf::Value::record({{"timestamp", "10:00:00"}, {"buffer", text}})));
        StenoLineItem item;
        QStyleOptionViewItem option;
        option.font = QFont(QStringLiteral("DejaVu Sans"));
        option.font.setPixelSize(size);
        // The height comes from the item's own size hint for this font, asked with an empty index,
        // so it does not depend on the row's text.
        option.rect = QRect(0, 0, width, item.sizeHint(option, QModelIndex()).height());
        QImage drawn(option.rect.size(), QImage::Format_RGB32);
        // Red appears nowhere in the expected picture, so a pixel that paint() leaves out shows up
        // as a difference.
        drawn.fill(Qt::red);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // image is compared.
            QPainter p(&drawn);
            item.paint(&p, option, rows.index(0));
        }
        QImage expected(option.rect.size(), QImage::Format_RGB32);
        {
            QPainter p(&expected);
            p.fillRect(option.rect, Qt::white);
            p.setFont(option.font);
            p.setPen(Qt::black);
            // Draws the reference straight through QPainter, in the row less its margins.
            // TextSingleLine makes Qt treat the line break as a blank, which the item has to match
            // for the text with "\n" in it.
            p.drawText(option.rect.adjusted(StenoLineItem::kLeft, StenoLineItem::kTop, -StenoLineItem::kRight, -StenoLineItem::kBottom),
                       Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, rows.index(0).data(Qt::DisplayRole).toString());
        }
        QVERIFY(drawn != QImage(drawn.size(), QImage::Format_RGB32));
        QVERIFY(drawn == expected);
    }

    void stampPicker()
    {
        ModeGuard guard;
        ControlFixture f;
        fill(f.steno, 2);
        f.steno.resize(1280, 700);
        f.steno.show();
        QApplication::processEvents();
        StenoToolRow *row = f.steno.connBtn_hb;
        HorizontalFormattingList *picker = row->hfl_Format;
        QStringList events;
        connect(picker, &HorizontalFormattingList::listOpened, this, [&](const QString &v) { events << "opened " + v; });
        connect(picker, &HorizontalFormattingList::listClosed, this, [&](const QString &v) { events << "closed " + v; });
        connect(picker, &HorizontalFormattingList::formatChanged, this, [&](const QString &v) { events << "changed " + v; });
        // The size with stamps at this width, to compare with the size after the stamps are gone
        // and after they come back.
        const int withStamps = f.steno.st_Main->fontSize();
        // The closed picker shows the current choice, and a click on it opens the list. While it
        // is open the row does not show all its other tools.
        QTest::mouseClick(picker->Times_btn, Qt::LeftButton);
        QVERIFY(picker->isOpen());
        QVERIFY(!row->showsAllTools());
        QVERIFY(picker->None_btn->isVisible());
        QTest::mouseClick(picker->None_btn, Qt::LeftButton);
        // The picker reports closing with the old choice before it reports the new one, so a
        // listener for closing still sees "Times".
        QCOMPARE(events, (QStringList{"opened Times", "closed Times", "changed None"}));
        QVERIFY(row->showsAllTools());
        QCOMPARE(MobileLineObject::mode(), MobileLineObject::MODE_NONE);
        QVERIFY(f.steno.rows()->data(f.steno.rows()->index(0)).toString().startsWith(u"  line"));
        // Dropping the stamps leaves more room for text, so the automatic size must grow at once,
        // without a resize of the list.
        QVERIFY(f.steno.st_Main->fontSize() > withStamps);
        // The first click opens the picker again from its present choice, and the second picks the
        // page stamps.
        QTest::mouseClick(picker->None_btn, Qt::LeftButton);
        QTest::mouseClick(picker->Numbers_btn, Qt::LeftButton);
        QCOMPARE(MobileLineObject::mode(), MobileLineObject::MODE_PAGE);
        QCOMPARE(f.steno.st_Main->fontSize(), withStamps);
    }

    void notices()
    {
        ControlFixture f;
        f.steno.resize(1280, 700);
        f.steno.show();
        QApplication::processEvents();
        StenoToolRow *row = f.steno.connBtn_hb;
        // Opens a first notice, which 3000 ms later is replaced by the second. If the first one's
        // 5000 ms still counted, the notice would close 2000 ms after the change, and the check at
        // 4999 ms would fail.
        row->setAutoScroll(false);
        f.clock.advance(3000);
        row->setAutoScroll(true);
        QCOMPARE(row->scrollNotice()->text(), QStringLiteral("Auto scroll: ON"));
        // A single label serves both messages. A new label for each change would leave two in the
        // window.
        QCOMPARE(f.steno.window()->findChildren<QLabel *>(QStringLiteral("stenoNotice")).size(), 1);
        f.clock.advance(4999);
        QVERIFY(row->scrollNotice()->isOpen());
        f.clock.advance(1);
        QVERIFY(!row->scrollNotice()->isOpen());
        // A swipe turns auto scroll off with its notice; a swipe while off
        // shows nothing.
        emit f.steno.st_Main->swiped();
        QVERIFY(!row->autoScroll());
        QCOMPARE(row->scrollNotice()->text(), QStringLiteral("Auto scroll: OFF"));
        // Lets the "OFF" notice run out, so a notice seen after the next swipe could come from
        // that swipe alone.
        f.clock.advance(5000);
        emit f.steno.st_Main->swiped();
        QVERIFY(!row->scrollNotice()->isOpen());
        f.steno.showSaveNotice();
        QCOMPARE(row->saveNotice()->text(), QStringLiteral("Transcript saved."));
    }

    void saveAndFullScreenButtons()
    {
        ControlFixture f;
        int saves = 0;
        int fullScreens = 0;
        f.steno.connBtn_hb->onSave = [&] { ++saves; };
        f.steno.connBtn_hb->onFullscreen = [&] { ++fullScreens; };
        f.steno.show();
        QTest::mouseClick(f.steno.connBtn_hb->save_btn, Qt::LeftButton);
        QCOMPARE(saves, 1);
        // The button must not stay pressed in after a click, since saving is an action and not a
        // state.
        QVERIFY(!f.steno.connBtn_hb->save_btn->isChecked());
        QTest::mouseClick(f.steno.connBtn_hb->fullScreen_btn, Qt::LeftButton);
        QCOMPARE(fullScreens, 1);
    }

    void fontGroup()
    {
        ControlFixture f;
        f.steno.resize(1280, 700);
        f.steno.show();
        QApplication::processEvents();
        StenoToolRow *row = f.steno.connBtn_hb;
        // Swaps the ordinary tools for the font tools: the slider appears and the save button
        // goes. The slider starts at the list's present size, 27 for this width with time stamps.
        row->toggleFontGroup();
        QVERIFY(row->fontSlider_hb->isVisible());
        QVERIFY(!row->save_btn->isVisible());
        QCOMPARE(row->fontSize_hs->value(), 27);
        // Moving the slider counts as setting the size by hand. It clears the automatic box, so
        // the narrower window below does not change the font.
        row->fontSize_hs->setValue(35);
        QVERIFY(!row->autoFontSize_chk->isChecked());
        QCOMPARE(f.steno.st_Main->fontSize(), 35);
        f.steno.resize(900, 700);
        QApplication::processEvents();
        QCOMPARE(f.steno.st_Main->fontSize(), 35);
        // Goes back to the size for the list's present width. The slider follows, and its movement
        // must not be taken for a choice by hand, which would switch automatic off again.
        row->autoFontSize_chk->setChecked(true);
        QCOMPARE(f.steno.st_Main->fontSize(), StenoText::autoFontSize(f.steno.st_Main->width()));
        QCOMPARE(row->fontSize_hs->value(), f.steno.st_Main->fontSize());
        row->toggleFontGroup();
        QVERIFY(row->save_btn->isVisible());
    }

    void autoScrollKeepsTheEndInView()
    {
        ControlFixture f;
        f.steno.resize(800, 400);
        f.steno.show();
        fill(f.steno, 200);
        f.clock.runDue();
        f.clock.runDue();
        StenoText *list = f.steno.st_Main;
        QVERIFY(list->viewport()->rect().intersects(list->visualRect(list->rows()->index(list->rows()->length() - 1))));
        // Moved up with auto scroll still on (not by a swipe): the next line
        // brings the end back.
        QScrollBar *bar = list->verticalScrollBar();
        // Moving the bar from code raises no swipe, so auto scroll stays on.
        bar->setValue(bar->maximum() / 2);
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("one more"), 2));
        f.clock.runDue();
        f.clock.runDue();
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The list moves what is on screen and paints only the rows that change:
    // after each step the screen shows what a fresh paint shows.
    void theScreenShowsTheRowsAfterEachStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("autoScroll");
        QTest::addRow("a finished line at the end") << "line" << true;
        QTest::addRow("the live row typed, then finished") << "typed" << true;
        QTest::addRow("a line withdrawn") << "withdrawn" << true;
        QTest::addRow("a line while scrolled up") << "line" << false;
        QTest::addRow("a line withdrawn while scrolled up") << "withdrawn" << false;
        QTest::addRow("a row above marked with a line") << "marked" << true;
        QTest::addRow("the row above the live row marked with a line") << "marked next" << true;
        // What moves is as wide as the rows' ink: rows wider and narrower
        // than those they move over, and a marked row (coloured the whole
        // width) moving up.
        QTest::addRow("long lines after short ones") << "long" << true;
        QTest::addRow("short lines after long ones") << "short" << true;
        QTest::addRow("a marked row moving up") << "marked earlier" << true;
    }
    void theScreenShowsTheRowsAfterEachStep()
    {
        QFETCH(QString, step);
        QFETCH(bool, autoScroll);
        ControlFixture f;
        f.steno.resize(800, 500);
        f.steno.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.steno));
        fill(f.steno, 40);
        const QString wide = QStringLiteral("a line as wide as the list and wider still, wider than the list is");
        if (step == u"short") {
            // Puts twelve long rows at the end first, so that the short lines added later move
            // over places where wide text was painted.
            for (int i = 0; i < 12; ++i)
                f.steno.lineAdd(ControlFixture::line(wide, 2));
        }
        f.clock.runDue();
        f.clock.runDue();
        StenoText *list = f.steno.st_Main;
        if (step == u"marked earlier") {
            QCoreApplication::processEvents();
            // Two rows above the live row. It is marked and painted before the steps begin, so the
            // steps have to move a row that is coloured over its whole width.
            list->rows()->update(list->rows()->length() - 3, [](MobileLineObject &r) { r.setMarked(true); });
        }
        if (!autoScroll) {
            f.steno.connBtn_hb->setAutoScroll(false);
            // Leaves the list in the middle, where rows added or withdrawn at the end must not
            // disturb what is shown.
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
            // The notice that says so goes.
            f.clock.advance(10000);
        }
        QCoreApplication::processEvents();
        for (int i = 0; i < 4; ++i) {
            if (step == u"typed") {
                // The first text is painted by itself. The second is still waiting for its paint
                // when the line below finishes the row, so both changes have to come out right
                // together.
                f.steno.updateLineData(QStringLiteral("typed %1").arg(i));
                QCoreApplication::processEvents();
                f.steno.updateLineData(QStringLiteral("typed %1 and more").arg(i));
            }
            if (step.startsWith(u"marked")) {
                // In the same step as the line, so both wait for one paint.
                const int row = list->rows()->length() - (step == u"marked" ? 3 : 2);
                // The list grows by one row in each round, so this reaches a row that has not been
                // marked by an earlier round.
                list->rows()->update(row, [](MobileLineObject &r) { r.setMarked(!r.marked()); });
            }
            if (step == u"withdrawn")
                f.steno.lineRmv();
            else if (step == u"long")
                f.steno.lineAdd(ControlFixture::line(i % 2 ? wide : wide.left(30), 2));
            else
                f.steno.lineAdd(ControlFixture::line(QStringLiteral("new line %1").arg(i), 2));
            // Each step after the list's last catch-up.
            f.clock.advance(StenoText::kCatchUpMs);
            QCoreApplication::processEvents();
            // The picture of the screen is taken and kept before the fresh paint is made, so it
            // holds what the step itself left there.
            const QImage shown = screenpixels::shown(list->viewport());
            QVERIFY2(shown == screenpixels::fresh(list->viewport()), qPrintable(QStringLiteral("step %1").arg(i)));
        }
    }

    // Lines that come faster than the list catches up: the first after a
    // quiet spell shows on the next turn; those after it wait for the next
    // catch-up, then move and are painted together, in one paint, and the
    // screen shows what a fresh paint shows.
    void quickLinesAreShownTogether()
    {
        ControlFixture f;
        QVERIFY(showFilled(f, {800, 700}, 300));
        StenoText *list = f.steno.st_Main;
        QScrollBar *bar = list->verticalScrollBar();
        screenpixels::PaintedRows painted;
        // Installed after the window has been filled and painted, so the counts cover just what
        // the lines below cause.
        list->viewport()->installEventFilter(&painted);

        // showFilled has let 1000 ms pass since its last line, so this line counts as coming after
        // a quiet spell and needs no further time to show.
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("after a quiet spell"), 2));
        f.steno.updateLineData(QStringLiteral("half typed"));
        f.clock.runDue();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        // The finished line and the half-typed text are two changes to the rows but must cost a
        // single paint.
        QCOMPARE(painted.events, 1);
        QVERIFY(screenpixels::shown(list->viewport()) == screenpixels::fresh(list->viewport()));

        const int before = bar->value();
        painted.events = 0; // the fresh paint above is one
        // The two quick lines come 30 and 50 ms after the last catch-up, both before the next one
        // is due.
        f.clock.advance(30);
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("quick one"), 2));
        f.clock.advance(20);
        f.steno.lineAdd(ControlFixture::line(QStringLiteral("quick two"), 2));
        f.steno.updateLineData(QStringLiteral("typed"));
        QCoreApplication::processEvents();
        // Not yet: the list shows its rows as they were.
        QCOMPARE(bar->value(), before);
        QCOMPARE(painted.events, 0);
        // 50 ms have gone by already, so this reaches kCatchUpMs after the last catch-up exactly.
        f.clock.advance(StenoText::kCatchUpMs - 50);
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), bar->maximum());
        // Two lines were finished, so the end lies two row heights further down. The typed text
        // changes the live row in place and adds no height.
        QCOMPARE(bar->value(), before + 2 * list->rowHeight());
        QCOMPARE(painted.events, 1);
        QVERIFY(screenpixels::shown(list->viewport()) == screenpixels::fresh(list->viewport()));
        QCOMPARE(f.texts().mid(f.texts().size() - 4),
                 (QStringList{QStringLiteral("after a quiet spell"), QStringLiteral("quick one"), QStringLiteral("quick two"),
                              QStringLiteral("typed")}));
    }

    // The frame and the scroll bar look as they did while a style sheet drew
    // the frame: a 1-pixel #666666 line, the bar as its own style draws it.
    void frameAndBarAsTheSheetDrewThem_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("at");
        // An empty list has nothing to scroll, and its bar must still be there and look the same.
        QTest::addRow("empty") << 0 << 0.0;
        QTest::addRow("a few rows") << 3 << 0.0;
        QTest::addRow("many rows, at the end") << 200 << 1.0;
        QTest::addRow("many rows, in the middle") << 200 << 0.5;
    }
    void frameAndBarAsTheSheetDrewThem()
    {
        QFETCH(int, rows);
        QFETCH(double, at);
        StenoText list;
        for (int i = 0; i < rows; ++i)
            list.rows()->append(MobileLineObject(amf::Value::record({{"timestamp", "10:00:00"}, {"buffer", QStringLiteral("row %1").arg(i)}})));
        list.resize(700, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QScrollBar *bar = list.verticalScrollBar();
        bar->setValue(int(bar->maximum() * at));
        // A plain scroll area with the style sheet serves as the reference. It gets the same kind
        // of scroll bar and the same size, so what can differ is the way the frame is drawn.
        QAbstractScrollArea sheet;
        sheet.setVerticalScrollBar(new ui::ScrollBar(Qt::Vertical));
        sheet.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        sheet.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        sheet.setFrameShape(QFrame::Box);
        sheet.setStyleSheet(QStringLiteral("QAbstractScrollArea { border: 1px solid #666666; background: #FFFFFF; }"));
        sheet.resize(list.size());
        // Copies the range, page step and value, since the handle's length and place depend on
        // them. The range goes first, because a slider cuts a value to the range it has at that
        // moment.
        sheet.verticalScrollBar()->setRange(bar->minimum(), bar->maximum());
        sheet.verticalScrollBar()->setPageStep(bar->pageStep());
        sheet.verticalScrollBar()->setValue(bar->value());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // The frame must also take the same room, or the rows and the bar would sit a pixel off
        // even with the right colour.
        QCOMPARE(list.viewport()->geometry(), sheet.viewport()->geometry());
        QCOMPARE(bar->geometry(), sheet.verticalScrollBar()->geometry());
        // The rows aside: the viewport painted over in both.
        auto outside = [](QAbstractScrollArea &a) {
            QImage shot = screenpixels::fresh(&a);
            QPainter p(&shot);
            // Blackens the viewport in both pictures. The reference has no rows, so what remains
            // to compare is the frame and the scroll bar.
            p.fillRect(a.viewport()->geometry(), Qt::black);
            return shot;
        };
        const QImage drawn = outside(list);
        QVERIFY(drawn == outside(sheet));
        // Checks the colour itself at the top left corner and on the right edge, so two pictures
        // that were wrong in the same way would not pass.
        QCOMPARE(drawn.pixel(0, 0), qRgb(0x66, 0x66, 0x66));
        QCOMPARE(drawn.pixel(drawn.width() - 1, drawn.height() / 2), qRgb(0x66, 0x66, 0x66));
    }

    // A line at the end, the list following it: the rows on screen move up
    // and only the new rows are painted; the scroll bar, whose handle is at
    // its smallest and at the end, is not painted at all.
    void aLineAtTheEndPaintsOnlyTheNewRows()
    {
        ControlFixture f;
        QVERIFY(showFilled(f, {800, 700}, 300));
        StenoText *list = f.steno.st_Main;
        auto *bar = qobject_cast<ui::ScrollBar *>(list->verticalScrollBar());
        // The count of bar paints comes from ui::ScrollBar, so the list must really use that class
        // and not a plain QScrollBar.
        QVERIFY(bar);
        screenpixels::PaintedRows painted;
        list->viewport()->installEventFilter(&painted);
        // The bar has been painted already while the window was filled, so its count is compared
        // with this value and not with zero.
        const int barPaints = bar->paints();
        for (int i = 0; i < 5; ++i) {
            f.steno.lineAdd(ControlFixture::line(QStringLiteral("new line %1").arg(i), 2));
            // A full catch-up passes after each line, so every line is shown by itself and none
            // are gathered into one paint.
            f.clock.advance(StenoText::kCatchUpMs);
            QCoreApplication::processEvents();
        }
        QCOMPARE(bar->value(), bar->maximum());
        // Each line may cost two rows, the one just finished and the new live row, so 5 lines
        // allow 10 row heights. More than zero is asked for as well, since a filter that saw no
        // paint at all would also stay below the limit.
        QVERIFY2(painted.rows > 0 && painted.rows <= 5 * 2 * list->rowHeight(),
                 qPrintable(QStringLiteral("%1 pixel rows painted for 5 lines of %2").arg(painted.rows).arg(list->rowHeight())));
        QCOMPARE(bar->paints(), barPaints);
    }
};

int main(int argc, char **argv)
{
    // As widgets and fonts need it, the application object is created before the tests and lives
    // until they have all run.
    QApplication app(argc, argv);
    TestStenoList t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_StenoList.moc"
