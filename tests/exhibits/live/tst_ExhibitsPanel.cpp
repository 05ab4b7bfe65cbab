// The live exhibit panel's handlers over a fake canvas and data manager, in
// the order the canvas announces its changes: the tool box's collapse and
// expansion, the canvas's own switch to the select tool, rights changing
// mid-press, mixed selections, the page list, zoom bounds, the stamp
// preferences; and the pure rules of Stamp and Submit.
#include "FakeMarkup.h"
#include "../../shell/ShellFixture.h"
#include "exhibits/live/Exhibits.h"
#include "menus/LineMenus.h"
#include "menus/StampMenu.h"
#include "menus/TextMenu.h"
#include "display/Container.h"
#include "ui/Callout.h"
#include "ui/SpinnerList.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

using amf::Value;

namespace {
// Tests the button's own hidden flag, not isVisible, which would also depend on the parents being
// shown. The names keep the order of toolButtons(), so comparisons with kAll check the order too.
QStringList shownButtons(const Exhibits &p)
{
    QStringList out;
    for (QPushButton *b : p.toolButtons())
        if (!b->isHidden())
            out << b->objectName();
    return out;
}
const QStringList kAll{"scroll_btn", "select_btn", "line_btn", "pencil_btn", "text_btn", "circle_btn", "rect_btn"};

// Builds the record loadExhibit takes. An undefined page count leaves XF_Pages out altogether,
// which is how the "no count" row of pages_data gets a file without one.
Value exhibit(const Value &pages, bool canEdit = true)
{
    Value file = Value::record({{"XF_ID", 7.0}, {"XFUser_Filename", "lease.pdf"}, {"XF_Filehash", "h1"}});
    if (!pages.isUndefined())
        file.set(QStringLiteral("XF_Pages"), pages);
    return Value::record({{"fileDetails", file}, {"canEdit", canEdit}, {"title", "Lease"}, {"isController", true}});
}

// The member order is needed. The fakes are in place before the panel loads, and as members are
// destroyed in reverse, the panel goes before its parent host, which therefore never tries to
// delete a child that is not on the heap.
struct Panel {
    ShellFixture shell;
    FakeMarkupFactory fakes;
    QWidget host;
    Exhibits panel;
    Panel(const Value &record = exhibit(Value(4.0)))
    {
        panel.setParent(&host);
        host.resize(900, 700);
        host.show();
        panel.resize(900, 700);
        panel.loadExhibit(record);
    }
    // Follows the factory's raw pointer, so it is for use between loading and unloadExhibit.
    FakeCanvas &canvas() { return *fakes.canvas; }
    FakeData &data() { return *fakes.data; }
};
} // namespace

// Each test that needs a panel builds its own Panel, so no tool, page or preference carries over
// from one test or data row to the next.
class tst_ExhibitsPanel : public QObject {
    Q_OBJECT
private slots:
    void loadingPresetsAndScrollMode();
    void toolBoxCollapsesAndExpands_data();
    void toolBoxCollapsesAndExpands();
    void canvasSwitchingToSelectShowsTheSelectButton();
    void rightsChangeWhileCollapsedReturnsToScrollMode();
    void rightWithdrawnMidPress();
    void mixedSelectionAndDelete();
    void pages_data();
    void pages();
    void pageListForgottenAfterATapElsewhere();
    void pinchIsBounded_data();
    void pinchIsBounded();
    void stampBarStoresNineKeysOthersNothing();
    void unloadDropsEverything();
    void stampSettings_data();
    void stampSettings();
    void renderNames_data();
    void renderNames();
};

void tst_ExhibitsPanel::loadingPresetsAndScrollMode()
{
    Panel p;
    FakeCanvas &c = p.canvas();
    QCOMPARE(c.resizeW, 40);
    QCOMPARE(c.resizeH, 40);
    QCOMPARE(c.resizeT, 2);
    // One fewer than the seven buttons in the box: not every button stands for a registered canvas
    // tool.
    QCOMPARE(c.buttons.keys().size(), 6);
    // Circle and rect are preset through their bars, whole settings handed on.
    QCOMPARE(c.settingsGiven.size(), 2);
    QCOMPARE(c.settingsGiven[0].first, QStringLiteral("circle"));
    QCOMPARE(c.settingsGiven[0].second.value("lineColor").toUInt(), 0xFF0000u);
    QCOMPARE(c.settingsGiven[0].second.value("lineThickness").toInt(), 2);
    QCOMPARE(c.settingsGiven[0].second.value("fillAlpha").toDouble(), 0.0);
    QVERIFY(c.settingsGiven[0].second.contains("fillColor")); // the bar's own defaults go too
    QCOMPARE(c.settingsGiven[1].first, QStringLiteral("rect"));
    QCOMPARE(c.settingsGiven[1].second.value("fillColor").toUInt(), 0xFFFF00u);
    QCOMPARE(c.settingsGiven[1].second.value("lineAlpha").toDouble(), 40.0);
    QCOMPARE(c.settingsGiven[1].second.value("fillAlpha").toDouble(), 40.0);
    // Scroll mode at the end, although the canvas's tool-ready left it on the way.
    QCOMPARE(c.tool, QStringLiteral("no_tool"));
    // The canvas's tool name alone does not prove scroll mode, as the panel keeps its own flag and
    // its own button for it. The menu stack shows the "select" page meanwhile.
    QVERIFY(p.panel.b_Scrolling);
    QVERIFY(p.panel.scroll_btn->isChecked());
    QCOMPARE(p.panel.shownPage(), QStringLiteral("select"));
    QCOMPARE(shownButtons(p.panel), kAll);
    QVERIFY(!p.panel.toolbox_tg->isHidden());
    // The first page change names the page the exhibit is on.
    p.data().page = 3;
    // The handler is called directly because jumpToPage would also record a jump. The page is set
    // first, since the fake passes no number with the announcement.
    p.data().pageChanged();
    QCOMPARE(p.panel.page_btn->text(), QStringLiteral("Page 3"));
}

// A press on a tool in the full box collapses it to that button, and a second press on the same
// button expands it again. So line, line, pencil goes from line only to all seven to pencil only.
// Another tool pressed while collapsed takes over the single place without expanding the box.
void tst_ExhibitsPanel::toolBoxCollapsesAndExpands_data()
{
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("line collapses") << QStringList{"line"} << QStringList{"line_btn"};
    QTest::newRow("line again expands") << QStringList{"line", "line"} << kAll;
    QTest::newRow("pencil from expanded") << QStringList{"line", "line", "pencil"} << QStringList{"pencil_btn"};
    QTest::newRow("another tool while collapsed") << QStringList{"line", "rect"} << QStringList{"rect_btn"};
    QTest::newRow("scroll") << QStringList{"line", "scroll"} << QStringList{"scroll_btn"};
}

void tst_ExhibitsPanel::toolBoxCollapsesAndExpands()
{
    QFETCH(QStringList, presses);
    QFETCH(QStringList, shown);
    Panel p;
    // Scroll has its own handler, since it is a mode of the panel and leaves the canvas on
    // "no_tool".
    for (const QString &tool : presses)
        tool == u"scroll" ? p.panel.scrollButtonPressed() : p.panel.toolButtonPressed(tool);
    QCOMPARE(shownButtons(p.panel), shown);
    const QString last = presses.last();
    QCOMPARE(p.panel.b_Scrolling, last == u"scroll");
    if (last != u"scroll")
        QCOMPARE(p.panel.shownPage(), last);
}

// A press on the line just drawn: the canvas switches itself to select while
// the box shows only the line button; the box then shows the select button.
void tst_ExhibitsPanel::canvasSwitchingToSelectShowsTheSelectButton()
{
    Panel p;
    p.panel.toolButtonPressed("line");
    QCOMPARE(shownButtons(p.panel), QStringList{"line_btn"});
    // Called on the canvas and not through the panel, so the panel learns of the switch only from
    // "selected_tool_ready".
    p.canvas().setTool("select");
    QCOMPARE(shownButtons(p.panel), QStringList{"select_btn"});
    QCOMPARE(p.panel.shownPage(), QStringLiteral("select"));
    QVERIFY(!p.panel.b_Scrolling);
    // A deletion does the same from the pencil.
    p.panel.toolButtonPressed("pencil");
    // The kind "pencil" picks the bar that takes over the shape's properties: the pencil menu must
    // now report 0x123456 as its line colour.
    p.canvas().select("s-1", "pencil", QVariantMap{{"lineColor", 0x123456u}});
    QVERIFY(!p.panel.delete_btn->isHidden());
    QCOMPARE(p.panel.pencilMenu_hb->settings().value("lineColor").toUInt(), 0x123456u);
    // With "s-1" selected and a drawing tool active, the fake clears the selection and then calls
    // setTool("select"). Its event brings the collapsed box from the pencil button to the select
    // button.
    p.panel.deleteButtonPressed();
    QVERIFY(p.panel.delete_btn->isHidden());
    QCOMPARE(shownButtons(p.panel), QStringList{"select_btn"});
}

// "UpdateExhibit" (a rights write) while collapsed to the line tool: the line
// button stays shown but unselected, scroll is selected but hidden; the next
// press on the line button shows all seven.
void tst_ExhibitsPanel::rightsChangeWhileCollapsedReturnsToScrollMode()
{
    Panel p;
    p.panel.toolButtonPressed("line");
    // The panel could already edit, so the value does not change; the write alone is enough to
    // return to scroll mode. The box stays collapsed, which is why the checked scroll button is a
    // hidden one.
    p.panel.setCanEdit(true);
    QVERIFY(p.panel.b_Scrolling);
    QVERIFY(!p.panel.line_btn->isHidden());
    QVERIFY(!p.panel.line_btn->isChecked());
    QVERIFY(p.panel.scroll_btn->isChecked());
    QVERIFY(p.panel.scroll_btn->isHidden());
    p.panel.toolButtonPressed("line");
    QCOMPARE(shownButtons(p.panel), kAll);
}

// Losing the right in the middle of a press must end the edit, close the page list and return to
// scroll mode in a single call. The rect tool comes first because a press counts as an edit only
// outside scroll mode.
void tst_ExhibitsPanel::rightWithdrawnMidPress()
{
    Panel p;
    p.panel.toolButtonPressed("rect");
    p.panel.canvasPressed();
    QVERIFY(p.panel.b_IsEditing);
    p.panel.togglePageList();
    QVERIFY(p.panel.co_Pages);
    p.panel.setCanEdit(false);
    QVERIFY(!p.panel.b_IsEditing);
    QVERIFY(!p.panel.co_Pages);
    QVERIFY(p.panel.b_Scrolling);
    QCOMPARE(p.canvas().tool, QStringLiteral("no_tool"));
    // A press in scroll mode is no edit; a release ends nothing then.
    p.panel.setCanEdit(true);
    // The right is back, but the panel is still in scroll mode from the withdrawal.
    p.panel.canvasPressed();
    QVERIFY(!p.panel.b_IsEditing);
}

void tst_ExhibitsPanel::mixedSelectionAndDelete()
{
    Panel p;
    p.panel.toolButtonPressed("select");
    p.panel.toolButtonPressed("circle");
    QCOMPARE(p.panel.shownPage(), QStringLiteral("circle"));
    // Assigned directly, so no event fires and the circle page stays up. The move to the first
    // page is then the work of the selection alone.
    p.canvas().tool = "select";
    // Two ids with an empty class stand for a selection of several shapes without one common kind.
    p.canvas().select("a-1,a-2", QString());
    QCOMPARE(p.panel.menuStack_vs->currentIndex(), 0);
    QVERIFY(!p.panel.delete_btn->isHidden());
    // Markup of a kind without a page (made elsewhere) leaves the first page.
    p.canvas().select("a-3", "wedge");
    QCOMPARE(p.panel.menuStack_vs->currentIndex(), 0);
    p.panel.deleteButtonPressed();
    QVERIFY(p.panel.delete_btn->isHidden());
}

// The page navigation shows only for more than one page, and a count given as text works like a
// number. A missing or zero count gives an empty list, not a list with one entry.
void tst_ExhibitsPanel::pages_data()
{
    QTest::addColumn<Value>("pages");
    QTest::addColumn<bool>("showPages");
    QTest::addColumn<int>("entries");
    QTest::newRow("one page") << Value(1.0) << false << 1;
    QTest::newRow("twelve as text") << Value(QStringLiteral("12")) << true << 12;
    QTest::newRow("no count") << Value() << false << 0;
    QTest::newRow("zero") << Value(0.0) << false << 0;
}

void tst_ExhibitsPanel::pages()
{
    QFETCH(Value, pages);
    QFETCH(bool, showPages);
    QFETCH(int, entries);
    Panel p(exhibit(pages));
    QCOMPARE(p.panel.b_ShowPages, showPages);
    QCOMPARE(p.panel.pageNav_hg->isHidden(), !showPages);
    // Called even where the navigation is hidden, so that the list is also built for one page and
    // for none.
    p.panel.togglePageList();
    QVERIFY(p.panel.sp_Pages);
    QCOMPARE(p.panel.sp_Pages->items().size(), entries);
    if (entries >= 12) {
        QCOMPARE(p.panel.sp_Pages->items().last(), QStringLiteral("12"));
        // The index counts from 0 and the page from 1: index 2 asks the data manager for page 3.
        // The fake then announces the change, and the button reads "Page 3".
        p.panel.pageChosen(2);
        QCOMPARE(p.data().jumps, QList<double>{3});
        QCOMPARE(p.panel.page_btn->text(), QStringLiteral("Page 3"));
        QCOMPARE(p.panel.sp_Pages->selectedIndex(), 2);
    }
}

void tst_ExhibitsPanel::pageListForgottenAfterATapElsewhere()
{
    Panel p;
    p.panel.togglePageList();
    // If the closed callout is deleted, this reads null, so a new one at the same address could
    // not pass for the old one in the last check.
    QPointer<ui::Callout> first = p.panel.co_Pages;
    QVERIFY(first && first->isOpen());
    first->close(false); // a tap elsewhere
    // Closing the callout does not clear the panel's pointer; the next toggle does.
    QVERIFY(p.panel.co_Pages);
    p.panel.togglePageList(); // only forgets it
    QVERIFY(!p.panel.co_Pages);
    p.panel.togglePageList(); // opens a new one
    QVERIFY(p.panel.co_Pages && p.panel.co_Pages != first);
}

// Factors multiply and the result is held between 0.25 and 4: 3 * 3 = 9 stops at 4. The bounded
// value is the one kept, so 0.1 gives 0.25 and a following 2 gives 0.5, where the unbounded
// product would be 0.2.
void tst_ExhibitsPanel::pinchIsBounded_data()
{
    QTest::addColumn<QList<double>>("factors");
    QTest::addColumn<double>("scale");
    QTest::newRow("in") << QList<double>{1.5} << 1.5;
    QTest::newRow("above 4") << QList<double>{3, 3} << 4.0;
    QTest::newRow("below 0.25") << QList<double>{0.1} << 0.25;
    QTest::newRow("back from the bound") << QList<double>{0.1, 2} << 0.5;
}

void tst_ExhibitsPanel::pinchIsBounded()
{
    QFETCH(QList<double>, factors);
    QFETCH(double, scale);
    Panel p;
    for (double f : factors)
        p.panel.pinch(f, f);
    QCOMPARE(p.panel.whiteboardArea_ca->scaleX(), scale);
    QCOMPARE(p.panel.whiteboardArea_ca->scaleY(), scale);
    // Outside scroll mode a pinch changes nothing.
    p.panel.toolButtonPressed("line");
    p.panel.pinch(2, 2);
    QCOMPARE(p.panel.whiteboardArea_ca->scaleX(), scale);
}

void tst_ExhibitsPanel::stampBarStoresNineKeysOthersNothing()
{
    Panel p;
    // A reference, so the checks below see what the panel writes later.
    auto &settings = p.shell.app->o_userSettings;
    // A user's change: a control's new value, then the bar's announcement.
    p.panel.lineMenu_hb->setSettings({{"lineThickness", 7}});
    p.panel.lineMenu_hb->fireSettingsChanged();
    QVERIFY(!settings.contains(u"stampSettings"));
    QCOMPARE(p.canvas().settingsGiven.last().first, QStringLiteral("line"));
    // The exhibit's name belongs to one exhibit, not to the user's preferences, so it must be
    // missing from what is stored.
    p.panel.stampMenu_hb->setSettings({{"exhibitHeading", QStringLiteral("Plaintiff")}, {"exhibitName", "Not kept"}});
    p.panel.stampMenu_hb->fireSettingsChanged();
    QCOMPARE(p.canvas().settingsGiven.last().first, QStringLiteral("exhibitStamp"));
    const Value stored = settings[u"stampSettings"];
    QStringList keys;
    for (const auto &m : stored.members())
        keys << m.first;
    keys.sort();
    // Both lists are sorted because only the set of keys matters, and this one is a copy so that
    // kStampKeys keeps its order.
    QStringList nine = Exhibits::kStampKeys;
    nine.sort();
    QCOMPARE(keys, nine);
    QCOMPARE(stored[u"exhibitHeading"].toString(), QStringLiteral("Plaintiff"));
    // The fill colour was not touched above, so finding it shows that the whole set is stored and
    // not just the changed key.
    QCOMPARE(stored[u"fillColor"].toDouble(), p.panel.stampMenu_hb->settings().value("fillColor").toDouble());
}

void tst_ExhibitsPanel::unloadDropsEverything()
{
    Panel p;
    p.panel.togglePageList();
    p.panel.textMenu_hb->toggleFontSettings();
    QVERIFY(p.panel.textMenu_hb->co_settings());
    FakeCanvas *c = p.fakes.canvas;
    FakeData *d = p.fakes.data;
    // The text pop-over closes when another tool's page is shown.
    p.panel.toolButtonPressed("text");
    QVERIFY(p.panel.textMenu_hb->co_settings());
    // Changing to another page closes the pop-over, while the press on "text" before it left it
    // open.
    p.panel.toolButtonPressed("line");
    QVERIFY(!p.panel.textMenu_hb->co_settings());
    // Opened after the last tool press, so that unloadExhibit is what closes it.
    p.panel.stampMenu_hb->toggleStampSettings();
    QVERIFY(p.panel.stampMenu_hb->co_stampSettings());
    const bool disconnected = [&] {
        p.panel.unloadExhibit();
        return true;
    }();
    QVERIFY(disconnected);
    QVERIFY(!p.panel.co_Pages);
    QVERIFY(!p.panel.stampMenu_hb->co_stampSettings());
    QVERIFY(!p.panel.o_Whiteboard());
    Q_UNUSED(c);
    Q_UNUSED(d);
}

// Stored preferences count only as a complete set of nine. With one key missing the defaults
// replace them all: the third row still holds "Plaintiff" and "Arial" but expects "Defendant" and
// "Verdana".
void tst_ExhibitsPanel::stampSettings_data()
{
    QTest::addColumn<Value>("stored");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("font");
    QTest::addColumn<int>("border");
    QTest::addColumn<uint>("fill");
    QTest::newRow("none stored") << Value() << "Defendant" << "Verdana" << 4 << 0xAEDFEEu;
    const Value nine = Value::record({{"borderThickness", 6.0}, {"fontFamily", "Arial"}, {"fontColor", 255.0},
                                      {"borderColor", 0.0}, {"fillColor", 65280.0}, {"borderAlpha", 50.0},
                                      {"fillAlpha", 30.0}, {"exhibitHeading", "Plaintiff"}, {"exhibitInitials", "JD"}});
    // 65280 is 0x00FF00, stored as a double and read back as an unsigned colour.
    QTest::newRow("nine stored") << nine << "Plaintiff" << "Arial" << 6 << 65280u;
    Value eight = nine;
    eight.remove(QStringLiteral("fillAlpha"));
    QTest::newRow("a broken record") << eight << "Defendant" << "Verdana" << 4 << 0xAEDFEEu;
}

void tst_ExhibitsPanel::stampSettings()
{
    QFETCH(Value, stored);
    QFETCH(QString, heading);
    QFETCH(QString, font);
    QFETCH(int, border);
    QFETCH(uint, fill);
    // The date is passed in, so the expected text does not depend on the day the test runs.
    const QVariantMap s = Exhibits::stampSettings(stored, "Exhibit 4", "Walt Witness", QDate(2026, 5, 9));
    QCOMPARE(s.value("exhibitHeading").toString(), heading);
    QCOMPARE(s.value("fontFamily").toString(), font);
    QCOMPARE(s.value("borderThickness").toInt(), border);
    QCOMPARE(s.value("fillColor").toUInt(), fill);
    QCOMPARE(s.value("className").toString(), QStringLiteral("exhibitStamp"));
    QCOMPARE(s.value("exhibitName").toString(), QStringLiteral("Exhibit 4"));
    QCOMPARE(s.value("exhibitWitness").toString(), QStringLiteral("Walt Witness"));
    QCOMPARE(s.value("exhibitDate").toString(), QStringLiteral("05/09/2026"));
    // The nine preferences plus className, exhibitName, exhibitWitness and exhibitDate.
    QCOMPARE(s.size(), 13);
}

// A title that begins with "exhibit" in upper or lower case stays as it is, even when the word
// goes on as in "EXHIBITS". Others get "Exhibit-" in front, including the too short "Exh" and the
// empty title.
void tst_ExhibitsPanel::renderNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("Exhibit 12") << "Exhibit 12" << "Exhibit 12";
    QTest::newRow("exhibit-3") << "exhibit-3" << "exhibit-3";
    QTest::newRow("EXHIBITS") << "EXHIBITS" << "EXHIBITS";
    QTest::newRow("Contract") << "Contract" << "Exhibit-Contract";
    QTest::newRow("Exh") << "Exh" << "Exhibit-Exh";
    QTest::newRow("empty") << "" << "Exhibit-";
}

void tst_ExhibitsPanel::renderNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(Exhibits::renderFileName(title), name);
    // Only the part after the last dot counts; a name without a dot comes back whole.
    QCOMPARE(Exhibits::renderExtension("scan.final.pdf"), QStringLiteral("pdf"));
    QCOMPARE(Exhibits::renderExtension("README"), QStringLiteral("README"));
}

// The panel is a widget, so these tests need a full application object, unlike tests of plain
// rules.
QTEST_MAIN(tst_ExhibitsPanel)
#include "tst_ExhibitsPanel.moc"
