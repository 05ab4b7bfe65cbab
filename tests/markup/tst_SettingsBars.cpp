// The setting pickers and the tool settings bars, offscreen: values set by
// code never announce, the user's choices do; the bars' settings reads and
// partial writes; the pop-overs; and the owner wiring them to a canvas
// (loading a selected shape, restyling selected shapes, "stampSettings").
#include "CanvasFixture.h"
#include "menus/FontSettings.h"
#include "menus/HorizontalArrowList.h"
#include "menus/HorizontalColorList.h"
#include "menus/HorizontalOpacitySetting.h"
#include "menus/HorizontalThicknessList.h"
#include "menus/StampSettings.h"
#include "menus/ToolSettingsBars.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace markup;
using markup::testing::Fixture;

namespace {
// Entries are addressed by position. For colours the position follows
// HorizontalColorList::colors(), so 1 is red and 3 is blue; an index past the end is a test error.
QToolButton *entry(SwatchStrip &s, int i) { return s.entryButtons().at(i); }
// Acts as the user does: the click on the current swatch opens the strip, and the click on an
// entry chooses it and closes the strip again.
void pickColor(HorizontalColorList *c, int i)
{
    c->currentSwatch()->click();
    entry(*c, i)->click();
}
} // namespace

class TestSettingsBars : public QObject {
    Q_OBJECT
private slots:
    void codeNeverAnnouncesUsersDo()
    {
        HorizontalColorList color;
        HorizontalThicknessList thick;
        HorizontalArrowList arrows;
        HorizontalOpacitySetting opacity;
        QSignalSpy c(&color, &HorizontalColorList::colorChanged), t(&thick, &HorizontalThicknessList::thicknessChanged),
            a(&arrows, &HorizontalArrowList::arrowsChanged), o(&opacity, &HorizontalOpacitySetting::opacityChanged);
        // This colour is not among the seven offered, and the picker must hold it all the same,
        // since a loaded shape can have any colour.
        color.setSelectedColor(0x123456);
        thick.setSelectedThickness(2); // no entry: kept as set
        arrows.setArrows(2);
        opacity.setSelectedOpacity(40);
        opacity.show();
        QCOMPARE(opacity.slider()->value(), 40);
        // The four counts are added up, so one stray signal from any of the pickers fails the
        // line.
        QCOMPARE(c.count() + t.count() + a.count() + o.count(), 0);
        QCOMPARE(color.selectedColor(), 0x123456u);
        QCOMPARE(thick.selectedThickness(), 2);
        QCOMPARE(arrows.arrows(), 2);

        // The user's choice, even of the value already held, announces.
        color.currentSwatch()->click();
        // Opening the strip is not yet a choice, so nothing has been announced at this point.
        QVERIFY(color.isExpanded() && c.isEmpty());
        entry(color, 1)->click();
        QVERIFY(!color.isExpanded());
        QCOMPARE(color.selectedColor(), 0xFF0000u);
        // Red is already held, yet picking it counts as a second announcement. Shapes selected
        // together may differ in colour, and such a pick can still change some of them.
        pickColor(&color, 1);
        QCOMPARE(c.count(), 2);
        // The order matters as well as the values, because these tests pick colours by index.
        QCOMPARE(HorizontalColorList::colors(), QList<uint32_t>({0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFFFFFF, 0xAEDFEE}));
        thick.currentSwatch()->click();
        entry(thick, 3)->click();
        QCOMPARE(thick.selectedThickness(), 8);
        QCOMPARE(t.count(), 1);

        // The first tap on the arrows only opens them.
        arrows.button(0)->click();
        // The tapped button stands for another value, but while the list is closed a tap only
        // shows the buttons, so the held 2 stays.
        QVERIFY(arrows.showAll() && a.isEmpty());
        QCOMPARE(arrows.arrows(), 2);
        arrows.button(1)->click();
        QCOMPARE(arrows.arrows(), 1);
        QCOMPARE(a.count(), 1);
        // After the choice the list closes again and just the button of the chosen value remains
        // visible.
        QVERIFY(!arrows.showAll() && arrows.button(0)->isHidden() && !arrows.button(1)->isHidden());

        // The slider: a tap shows it, the user's slide sets, letting go hides it.
        opacity.toggle()->click();
        QVERIFY(!opacity.slider()->isHidden());
        // triggerAction raises the slider's action signal as a user's step would, which a plain
        // setValue does not.
        opacity.slider()->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(o.count(), 1);
        // The picker is compared with the slider itself, so the test does not depend on the size
        // of a page step.
        QCOMPARE(opacity.selectedOpacity(), opacity.slider()->value());
        // No mouse is dragging the slider here, so the signal for letting go is raised by hand.
        emit opacity.slider()->sliderReleased();
        QVERIFY(opacity.slider()->isHidden());
    }

    void panels()
    {
        FontSettings font;
        QSignalSpy changed(&font, &FontSettings::fontChanged);
        font.show();
        // Showing the panel marks the entries that match the values it holds, here the defaults 12
        // and Verdana.
        QCOMPARE(font.sizeList()->currentItem()->text(), QString("12"));
        QCOMPARE(font.familyList()->currentItem()->text(), QString("Verdana"));
        QCOMPARE(font.familyList()->count(), 11);
        QCOMPARE(font.sizeList()->count(), 15);
        font.sizeList()->setCurrentRow(5); // "14"
        QCOMPARE(changed.count(), 1);
        QCOMPARE(font.fontSize(), 14);
        QCOMPARE(font.fontFamily(), QString("Verdana"));
        // A held size that is no entry selects nothing and survives a family change.
        font.hide();
        // The size is set while the panel is hidden, so the next show has to fill the lists from a
        // value that matches none of them.
        font.setFontSize(13);
        font.show();
        QCOMPARE(font.sizeList()->currentRow(), -1);
        // With no size row selected, a family change must leave the held 13 alone. Reading both
        // lists back at this moment would lose it.
        font.familyList()->setCurrentRow(0);
        QCOMPARE(font.fontSize(), 13);
        QCOMPARE(font.fontFamily(), QString("_sans"));

        StampSettings stamp;
        // The texts are set before the panel is shown, and showing it must not reset them.
        stamp.setWitness("Jo");
        stamp.setHeading("Respondent");
        QSignalSpy witness(&stamp, &StampSettings::witnessChanged);
        stamp.show();
        QCOMPARE(stamp.witness(), QString("Jo"));
        QCOMPARE(stamp.heading(), QString("Respondent"));
        QStringList seen;
        // The witness is read inside the signal handler, which proves that the new text is already
        // in place when the signal arrives.
        connect(&stamp, &StampSettings::witnessChanged, this, [&] { seen << stamp.witness(); });
        stamp.witnessField()->setFocus();
        QTest::keyClicks(stamp.witnessField(), "abc");
        // Typing appends to the "Jo" set before, and there is one announcement per key, not one at
        // the end of the entry.
        QCOMPARE(seen, QStringList({"Joa", "Joab", "Joabc"}));
    }

    void barSettings_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QVariantMap>("written");
        QTest::addColumn<QVariantMap>("read"); // the keys to check
        // Keys that were not written keep their defaults, such as lineAlpha 100. The written
        // fillAlpha of 0 must be kept as a real value and not be taken for a missing one.
        QTest::addRow("a partial write into a fresh circle bar")
            << "circle" << QVariantMap{{"lineColor", 0xFF0000u}, {"lineThickness", 2}, {"fillAlpha", 0}}
            << QVariantMap{{"lineColor", 0xFF0000u}, {"fillColor", 0u}, {"lineThickness", 2}, {"lineAlpha", 100}, {"fillAlpha", 0}};
        // A thickness is cut down, so 7.9 becomes 7, while the opacities in the next rows are
        // rounded. The id, class and x must not turn up among the bar's settings.
        QTest::addRow("a shape's whole record: only the bar's keys")
            << "line" << QVariantMap{{"id", "x-1"}, {"className", "line"}, {"x", 5}, {"arrows", 2}, {"lineThickness", 7.9}}
            << QVariantMap{{"arrows", 2}, {"lineThickness", 7}, {"lineColor", 0u}, {"lineAlpha", 100}};
        // Cutting this off would give 28, so a percentage that went through a fraction and back
        // would lose one point.
        QTest::addRow("opacities round to the nearest percent")
            << "pencil" << QVariantMap{{"lineAlpha", 28.999999999999996}} << QVariantMap{{"lineAlpha", 29}};
        // A number written as text is read as a number, here "40" as 40.
        QTest::addRow("28.99 is 29 too") << "rect" << QVariantMap{{"fillAlpha", 28.99}, {"lineAlpha", "40"}}
                                          << QVariantMap{{"fillAlpha", 29}, {"lineAlpha", 40}};
        // A text counts as true when it is not empty, so "false" turns the underline on and ""
        // leaves italic off.
        QTest::addRow("text flags by the truth rule")
            << "text" << QVariantMap{{"bold", 1}, {"italic", ""}, {"underline", "false"}, {"fontSize", "18"}}
            << QVariantMap{{"bold", true}, {"italic", false}, {"underline", true}, {"fontSize", 18}, {"fontFamily", "Verdana"}};
        // The witness is not written and reads back as an empty text, so the key is present even
        // without a value.
        QTest::addRow("stamp texts as written")
            << "exhibitStamp" << QVariantMap{{"exhibitName", "Ex 4"}, {"exhibitDate", "d"}, {"fontFamily", "Georgia"}}
            << QVariantMap{{"exhibitName", "Ex 4"}, {"exhibitDate", "d"}, {"fontFamily", "Georgia"}, {"exhibitWitness", ""}};
    }
    void barSettings()
    {
        QFETCH(QString, tool);
        QFETCH(QVariantMap, written);
        QFETCH(QVariantMap, read);
        // The bars are made without a canvas, so reading and writing their settings must not need
        // one.
        ToolSettingsBars bars(nullptr);
        SettingsBar *bar = bars.bar(tool);
        QVERIFY(bar);
        QSignalSpy changed(bar, &SettingsBar::settingsChanged);
        bar->setSettings(written);
        // Loading settings is silent. If it announced, filling a bar from a selected shape would
        // look like a user's change to that shape.
        QCOMPARE(changed.count(), 0);
        const QVariantMap got = bar->settings();
        // Only the keys named by the row are compared; the loop below then makes sure that the bar
        // returns no key unknown to the tool.
        for (auto it = read.constBegin(); it != read.constEnd(); ++it)
            QVERIFY2(got.value(it.key()) == it.value(), qPrintable(it.key() + " = " + got.value(it.key()).toString()));
        // The bar's keys are the tool's settings keys.
        const QVariantMap defaults = ShapeProps().getShapeProperties(tool);
        for (const QString &k : got.keys())
            QVERIFY2(defaults.contains(k), qPrintable(k));
    }

    void popOvers()
    {
        ToolSettingsBars bars(nullptr);
        StampMenu *stamp = bars.stampMenu();
        // The texts are written while no pop-over exists, so they have to reach the panel when one
        // is opened later.
        stamp->setSettings({{"exhibitWitness", "Al"}, {"exhibitHeading", "Applicant"}, {"fontFamily", "Times"},
                            {"exhibitName", "Ex 1"}});
        QVERIFY(!stamp->co_stampSettings());
        stamp->stampButton()->click();
        QVERIFY(stamp->co_stampSettings() && stamp->stampButton()->isChecked());
        // Each opening makes a new pop-over; the panel is the bar's one panel.
        const QPointer<QWidget> first = stamp->co_stampSettings();
        stamp->toggleStampSettings();
        QVERIFY(!stamp->co_stampSettings());
        // The menu forgets the pop-over at once, but the widget itself may be destroyed later by
        // the event loop, so this check waits for it.
        QTRY_VERIFY(!first); // closed and dropped
        stamp->toggleStampSettings();
        // The panel now sits in the new window, so it must have survived the destruction of the
        // first one.
        QVERIFY(stamp->co_stampSettings() && stamp->stampPanel()->parentWidget()->window() == stamp->co_stampSettings());
        QCOMPARE(stamp->stampPanel()->witness(), QString("Al"));
        QCOMPARE(stamp->stampPanel()->heading(), QString("Applicant"));
        QCOMPARE(stamp->stampPanel()->fontFamily(), QString("Times"));
        QStringList witnesses;
        // The handler reads the bar, not the panel, so each entry shows that the text had reached
        // the bar before the bar announced it.
        connect(stamp, &SettingsBar::settingsChanged, this, [&] { witnesses << stamp->settings()["exhibitWitness"].toString(); });
        QTest::keyClicks(stamp->stampPanel()->witnessField(), "an");
        QCOMPARE(witnesses, QStringList({"Ala", "Alan"}));
        // An edit in the panel is merged into the bar's settings, and the exhibit name, written
        // before, stays as it was.
        QCOMPARE(stamp->settings()["exhibitName"].toString(), QString("Ex 1"));
        stamp->toggleStampSettings();
        QVERIFY(!stamp->co_stampSettings() && !stamp->stampButton()->isChecked());
        // Closed, the panel's edits no longer reach the bar.
        stamp->stampPanel()->witnessField()->setText("x");
        // The signal is raised by hand, so the count would grow to 3 if the closed panel were
        // still connected to the bar.
        emit stamp->stampPanel()->witnessChanged();
        QCOMPARE(witnesses.size(), 2);

        TextMenu *text = bars.textMenu();
        text->setSettings({{"fontFamily", "Arial"}, {"fontSize", 24}});
        text->toggleFontSettings();
        QVERIFY(text->co_settings());
        QCOMPARE(text->fontPanel()->familyList()->currentItem()->text(), QString("Arial"));
        QSignalSpy changed(text, &SettingsBar::settingsChanged);
        text->fontPanel()->familyList()->setCurrentRow(7); // "Georgia"
        // Choosing a family announces once, and the size of 24 written earlier is kept beside it.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(text->settings()["fontFamily"].toString(), QString("Georgia"));
        QCOMPARE(text->settings()["fontSize"].toInt(), 24);
        text->fontButton()->click();
        QVERIFY(!text->co_settings());
        // Bold is a button on the bar itself, so it works and announces with the pop-over closed.
        text->findChild<QToolButton *>("fontBold_btn")->click();
        QCOMPARE(changed.count(), 2);
        QCOMPARE(text->settings()["bold"].toBool(), true);
    }

    void ownerWiresTheCanvas()
    {
        Fixture f;
        ToolSettingsBars bars(f.board.get());
        QVariantMap saved;
        int saves = 0;
        // The store is a pair of functions, one to read and one to write. It starts with an empty
        // map, so the first read finds nothing saved.
        bars.setStampStore({[&] { return saved; }, [&](const QVariantMap &m) { saved = m; ++saves; }});
        // Loading gives the tools their starting settings and puts them both on the canvas and in
        // the bars; the checks below look at each side.
        bars.exhibitLoaded();
        QCOMPARE(f.board->getToolSettings("circle")["lineThickness"].toInt(), 2);
        QCOMPARE(f.board->getToolSettings("rect")["fillColor"].toUInt(), 0xFFFF00u);
        QCOMPARE(bars.circleMenu()->settings()["lineColor"].toUInt(), 0xFF0000u);
        QCOMPARE(bars.rectMenu()->settings()["lineColor"].toUInt(), 0xFFFF00u); // separate instances

        *f.board->createShape(QVariantMap{{"id", "r-1"}, {"className", "rect"}, {"x", 10}, {"y", 10}, {"width", 50},
                                          {"height", 40}, {"lineColor", 0x00FF00u}, {"lineThickness", 3}});
        f.board->setTool("select");
        // Selecting one shape brings up the bar of its class and fills it from the shape: green
        // and 3 thick instead of the rectangle tool's own settings.
        f.board->selectShapeByID("r-1");
        QCOMPARE(bars.shownContainer(), QString("rect"));
        QCOMPARE(bars.rectMenu()->settings()["lineColor"].toUInt(), 0x00FF00u);
        QCOMPARE(bars.rectMenu()->settings()["lineThickness"].toInt(), 3);
        // Cleared here so that the filter below counts the announcements of this one colour pick.
        f.takeLog();
        pickColor(bars.rectMenu()->findChild<HorizontalColorList *>("lineColor_hcl"), 3);
        QCOMPARE(f.board->getShapePropertiesByID("r-1")->value("lineColor").toUInt(), 0x0000FFu);
        // The pick of entry 3, blue, changes the line colour alone; the thickness of 3 is still
        // the shape's own.
        QCOMPARE(f.board->getShapePropertiesByID("r-1")->value("lineThickness").toInt(), 3);
        QCOMPARE(f.log.filter("ShapePropsChanged"), QStringList{"ShapePropsChanged:r-1"});

        // Two stamps: the fill reaches both, each keeps its own texts.
        for (const QString &id : {"s-1", "s-2"})
            f.board->createShape(QVariantMap{{"id", id}, {"className", "exhibitStamp"}, {"x", 100}, {"y", 100},
                                             {"width", 150}, {"height", 100}, {"exhibitName", "Name " + id},
                                             {"exhibitWitness", "W " + id}, {"exhibitDate", "D " + id}});
        f.board->selectShapeByID("s-1");
        // Selecting "s-1" alone first fills the bar with its texts. If a later pick wrote the
        // whole bar to both stamps, "s-2" would end up with the name of "s-1".
        f.board->selectShapeByID("s-1,s-2");
        QCOMPARE(bars.shownContainer(), QString("exhibitStamp"));
        pickColor(bars.stampMenu()->findChild<HorizontalColorList *>("fillColor_hcl"), 2);
        for (const QString &id : {"s-1", "s-2"}) {
            const QVariantMap p = *f.board->getShapePropertiesByID(id);
            QCOMPARE(p["fillColor"].toUInt(), 0x00FF00u);
            QCOMPARE(p["exhibitName"].toString(), "Name " + id);
            QCOMPARE(p["exhibitWitness"].toString(), "W " + id);
        }
        // Saved without the stamp's own texts; read back for the next stamp.
        QCOMPARE(saves, 1);
        QCOMPARE(QSet<QString>(saved.keyBegin(), saved.keyEnd()),
                 QSet<QString>(ToolSettingsBars::savedStampKeys().begin(), ToolSettingsBars::savedStampKeys().end()));
        // The stored map is changed behind the bar's back, so a 9 on the canvas and in the bar
        // proves that choosing the stamp tool reads the store again.
        saved["borderThickness"] = 9;
        f.board->setTool("exhibitStamp");
        QCOMPARE(bars.shownContainer(), QString("exhibitStamp"));
        QCOMPARE(f.board->getToolSettings("exhibitStamp")["borderThickness"].toInt(), 9);
        QCOMPARE(bars.stampMenu()->settings()["borderThickness"].toInt(), 9);

        // After the tool filled the bar with its own settings, a fill change on
        // two stamps still leaves their texts alone.
        f.board->setTool("select");
        // The bar still holds the tool's settings from above, and the two stamps are now selected
        // straight away, without one of them being loaded first.
        f.board->selectShapeByID("s-1,s-2");
        pickColor(bars.stampMenu()->findChild<HorizontalColorList *>("fillColor_hcl"), 4);
        for (const QString &id : {"s-1", "s-2"}) {
            const QVariantMap p = *f.board->getShapePropertiesByID(id);
            QCOMPARE(p["fillColor"].toUInt(), 0xFFFF00u);
            QCOMPARE(p["exhibitName"].toString(), "Name " + id);
            QCOMPARE(p["exhibitDate"].toString(), "D " + id);
        }

        // Mixed classes show the first container; another tool closes the pop-overs.
        f.board->setTool("select");
        f.board->selectShapeByID("r-1,s-1");
        // A rectangle and a stamp share no bar, so the container for the select tool is shown
        // instead of the bar of either class.
        QCOMPARE(bars.shownContainer(), QString("select"));
        // The font pop-over is opened although the text bar is not the one shown, so the tool
        // change has to close it for a hidden bar too.
        bars.textMenu()->toggleFontSettings();
        f.board->setTool("line");
        QVERIFY(!bars.textMenu()->co_settings());
        QCOMPARE(bars.shownContainer(), QString("line"));
    }
};

QTEST_MAIN(TestSettingsBars)

#include "tst_SettingsBars.moc"
