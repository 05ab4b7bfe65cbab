/*
 * Checks how a meeting's or an account's skin becomes the colours and pictures of the screen.
 * Style sheets and XML descriptions are first parsed on their own. The load tests then serve files
 * from a local server, with TestHost in the place of the screen: the loader fills its record, has
 * the record applied to a real action bar, and hands over a background whose pieces arrive later.
 * Fetches are asynchronous, so a test that starts one waits for it before looking at record, bar
 * or pieces. The last test reads the pixels of the painted bar.
 */
#include "FileStorageServer.h"
#include "SkinFolder.h"
#include "shell/services/MeetingBackground.h"
#include "shell/services/MeetingSkinDescription.h"
#include "shell/services/SkinHost.h"
#include "shell/services/SkinLoader.h"
#include "shell/services/SkinStyleSheet.h"
#include "shell/services/SolidActionBarSkin.h"
#include "ui/ActionBar.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace shell;
using Files = QHash<QString, QByteArray>;
using Styles = QStringList; // chromeColor, chromeColorTwo, color, textShadowColor

namespace {

// Keeps what the loader hands over where a test can read it: the settings record is lent out by
// reference, so the loader writes straight into it, and the bar shows what was really applied. A
// test can therefore tell a filled record from a styled bar.
class TestHost : public SkinHost {
public:
    amf::Value record = amf::Value::record();
    ui::ActionBar bar;
    std::unique_ptr<MeetingBackground> background;
    int applied = 0;

    amf::Value &skinSettings() override { return record; }
    void applySkin() override
    {
        ++applied;
        SkinLoader::applySkin(bar, record);
    }
    // Takes ownership; a background from an earlier load is deleted here when a newer one replaces
    // it.
    void setBackground(MeetingBackground *bg) override { background.reset(bg); }

    // Reads the bar's four colours in the order of Styles, so one comparison covers them all. A
    // style that is not set comes out as an empty string.
    Styles styles() const
    {
        Styles s;
        for (const char *key : {"chromeColor", "chromeColorTwo", "color", "textShadowColor"})
            s << bar.style(QString::fromLatin1(key)).toString();
        return s;
    }
};

QByteArray png(QColor color, QSize size = {4, 4})
{
    return testpeer::SkinFolder::png(color, size.width(), size.height());
}

// Builds an expected record in one expression, so a test can compare whole records and notice
// extra members as well as wrong values.
amf::Value record(std::initializer_list<std::pair<const char *, const char *>> members)
{
    amf::Value r = amf::Value::record();
    for (const auto &[k, v] : members)
        r.set(QString::fromLatin1(k), amf::Value(QString::fromLatin1(v)));
    return r;
}

// The endings differ on purpose: .jpg and .gif occur once each, so a piece that read its
// neighbour's ending would be noticed. The element color stands under both stage and menubar, and
// menubar has three of them, of which the tests expect the first two as the bar's pair.
const QByteArray kMeetingXml = R"(<?xml version="1.0"?>
<elements>
  <stage>
    <appBackgroundType>.png</appBackgroundType><appBottomLeftType>.png</appBottomLeftType>
    <appBottomRightType>.jpg</appBottomRightType><appCenterType>.png</appCenterType>
    <appTopLeftType>.gif</appTopLeftType><appTopRightType>.png</appTopRightType>
    <label>0xFFFF00</label><color>0xEEEEEE</color>
  </stage>
  <menubar><color>0x112233</color><color>0x445566</color><color>0x778899</color></menubar>
</elements>)";

// What the bar gets when a skin is applied whose record lacks these members. It differs from the
// bar's own initial styles, which start with 0x4A4A4A, and that is how the load tests tell
// defaults applied from bar untouched.
const Styles kDefaults{"0x2F9146", "0x2F9146", "0xFFFFFF", "0x000000"};

} // namespace

class tst_SkinLoader : public QObject {
    Q_OBJECT
private slots:
    void styleSheet_data();
    void styleSheet();
    void joinSplashReadsTheLabelColour();
    void description_data();
    void description();
    void descriptionEntities_data();
    void descriptionEntities();
    void loadSkin_data();
    void loadSkin();
    void piecesShowOrHide();
    void newLoadCancelsTheOlder();
    void onlyWebSourcesAreFetched();
    void solidBarGradient();
};

void tst_SkinLoader::styleSheet_data()
{
    // The expected lists always hold two items or none: a single colour is padded with an empty
    // string, so callers can take the pair without checking its length.
    QTest::addColumn<QString>("css");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("colors"); // empty: no color property
    QTest::addRow("a pair of colours") << ".menuBar { color: 0x112233,0x445566; }" << ".menuBar"
                                       << QStringList{"0x112233", "0x445566"};
    QTest::addRow("blanks around items are dropped") << ".label{color: #FFFFFF , #000000 ;font-size:12}" << ".label"
                                                     << QStringList{"#FFFFFF", "#000000"};
    QTest::addRow("one colour leaves the second empty") << ".label { color: 0xFFFFFF }" << ".label"
                                                        << QStringList{"0xFFFFFF", ""};
    QTest::addRow("selector lists share a block") << ".a, .menuBar { color: 0x1,0x2 }" << ".menuBar"
                                                  << QStringList{"0x1", "0x2"};
    QTest::addRow("comments are skipped") << "/* .menuBar { color: 0x9,0x9 } */ .menuBar { color: 0x1,0x2 }"
                                          << ".menuBar" << QStringList{"0x1", "0x2"};
    QTest::addRow("the later declaration wins") << ".label { color: 0x1 } .label { color: 0x2,0x3 }" << ".label"
                                                << QStringList{"0x2", "0x3"};
    QTest::addRow("a class without color") << ".menuBar { background: 0x1 }" << ".menuBar" << QStringList{};
}

void tst_SkinLoader::styleSheet()
{
    QFETCH(QString, css);
    QFETCH(QString, selector);
    QFETCH(QStringList, colors);
    const auto sheet = SkinStyleSheet::parse(css);
    QVERIFY2(sheet.ok(), qPrintable(sheet.ok() ? QString() : sheet.error()));
    // A selector that exists but has no color property must answer false, just like one that is
    // absent. The list is compared only when the property is there.
    QCOMPARE(sheet->has(selector, "color"), !colors.isEmpty());
    if (!colors.isEmpty())
        QCOMPARE(sheet->list(selector, "color"), colors);
}

void tst_SkinLoader::joinSplashReadsTheLabelColour()
{
    const auto sheet = SkinStyleSheet::parse(u".menuBarLabel { color: 0x00FF00 } .label { color: 0x1,0x2 }");
    QVERIFY(sheet.ok());
    amf::Value splash = amf::Value::record();
    // The third argument asks for the .menuBarLabel colour as well. The second call leaves it out
    // and starts from a fresh record, so the member cannot be left over from this one.
    SkinLoader::readAccountStyleSheet(*sheet, splash, true);
    QCOMPARE(splash, record({{"color", "0x1"}, {"textShadowColor", "0x2"}, {"menuBarLabelColor", "0x00FF00"}}));
    amf::Value account = amf::Value::record();
    SkinLoader::readAccountStyleSheet(*sheet, account);
    QVERIFY(!account.contains(u"menuBarLabelColor"));
}

void tst_SkinLoader::description_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("error"); // part of the error text; empty: reads
    QTest::addRow("the full description") << kMeetingXml << "";
    QTest::addRow("not well-formed") << QByteArray("<elements><stage></elements>") << "line 1";
    QTest::addRow("another root") << QByteArray("<skin/>") << "root element";
    QTest::addRow("empty body") << QByteArray() << "root element";
    // Nested 58,000 deep inside a field: refused at the depth limit, with no
    // call per level (the reader's own text gathering recursed and crashed).
    const QByteArray deep = "<elements><stage><label>" + QByteArray("<a>").repeated(58000) + "x"
                            + QByteArray("</a>").repeated(58000) + "</label></stage></elements>";
    // At 7 bytes for each pair of tags this is about 406,000 bytes, well below 1 MiB, so it is the
    // depth limit that refuses it and not the size limit.
    QTest::addRow("nested 58,000 deep") << deep << "nested deeper than 32 at line 1";
    // The padding is blanks after the root element, which XML allows. The document stays
    // well-formed, and only its size can be the reason for the refusal.
    QTest::addRow("past 1 MiB") << QByteArray(kMeetingXml).append(QByteArray(1 << 20, ' ')) << "past the limit";
    // Children's text counts as the field's, as it always did.
    QByteArray nested = kMeetingXml;
    // 0xFF from the child and FF00 after it join to 0xFFFF00, the same value as before, so this
    // row passes the same checks as the plain description.
    nested.replace("<label>0xFFFF00</label>", "<label><b>0xFF</b>FF00</label>");
    QTest::addRow("a field's text gathered from its children") << nested << "";
}

void tst_SkinLoader::description()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, error);
    const auto d = MeetingSkinDescription::parse(xml);
    QCOMPARE(d.ok(), error.isEmpty());
    if (!d.ok()) {
        // Compares only a part of the error text, so the wording around it may change without
        // breaking the rows.
        QVERIFY2(d.error().contains(error), qPrintable(d.error()));
        return;
    }
    QCOMPARE(d->ending("appBottomRight"), ".jpg");
    QCOMPARE(d->ending("appTopLeft"), ".gif");
    QCOMPARE(d->labelColor(), "0xFFFF00");
    QCOMPARE(d->viewColor(), "0xEEEEEE");
    QCOMPARE(d->menuBarColor(), "0x112233");
    QCOMPARE(d->menuBarColorTwo(), "0x445566");
}

void tst_SkinLoader::descriptionEntities_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addRow("an external entity is not read")
        << QByteArray("<!DOCTYPE elements [<!ENTITY x SYSTEM \"file://" TELL_SOURCE_DIR "/tests/shell/services/CMakeLists.txt\">]>"
                      "<elements><stage><label>&x;</label></stage></elements>");
    // Each entity from b to j is ten references to the one before it: b holds a ten times, c a
    // hundred times, and j a thousand million times. Expanded in full, the 12 characters of a
    // would become 12 thousand million.
    QByteArray bomb = "<!DOCTYPE elements [<!ENTITY a \"0x1234567890\">";
    for (char c = 'b'; c <= 'j'; ++c)
        bomb += QByteArray("<!ENTITY ") + c + " \"" + QByteArray(10, '&').replace("&", QByteArray("&") + char(c - 1) + ";") + "\">";
    bomb += "]><elements><stage><label>&j;</label></stage></elements>";
    QTest::addRow("nested entities are not expanded a billion times") << bomb;
}

void tst_SkinLoader::descriptionEntities()
{
    QFETCH(QByteArray, xml);
    const auto d = MeetingSkinDescription::parse(xml);
    // Refusing the document and reading it without the expansion are both accepted. Only a label
    // that is very long, or that holds text from the file named by the entity, fails.
    if (d.ok())
        QVERIFY2(d->labelColor().size() < 1000 && !d->labelColor().contains("tell_add_test"), qPrintable(d->labelColor().left(200)));
}

void tst_SkinLoader::loadSkin_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("meetingFolder");
    QTest::addColumn<QString>("accountFolder");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<amf::Value>("expected");
    QTest::addColumn<Styles>("styles");
    QTest::addColumn<QStringList>("requested");

    const QByteArray css = ".menuBar { color: 0x112233,0x445566 } .label { color: 0xFFFF00,0x333333 }";
    // With nothing to fetch, the load ends inside the call and sends neither signal. The record is
    // still emptied and applied, which is why the bar shows the defaults here.
    QTest::addRow("no folder at all: empty record, default bar")
        << Files{} << "" << "" << false << amf::Value::record() << kDefaults << QStringList{};
    // Both skins exist on the server, but only the meeting's description is asked for. It carries
    // no shadow colour, so the shadow falls back to the default 0x000000 and not to the account's
    // 0x333333.
    QTest::addRow("meeting skin wins over the account skin")
        << Files{{"/m/customSkin.xml", kMeetingXml}, {"/a/customSkin.css", css}} << "/m/" << "/a/" << true
        << record({{"chromeColor", "0x112233"}, {"chromeColorTwo", "0x445566"}, {"color", "0xFFFF00"},
                   {"viewColor", "0xEEEEEE"}})
        << Styles{"0x112233", "0x445566", "0xFFFF00", "0x000000"} << QStringList{"/m/customSkin.xml"};
    QTest::addRow("account skin: gradient pair, text and shadow")
        << Files{{"/a/customSkin.css", css}} << "" << "/a/" << true
        << record({{"chromeColor", "0x112233"}, {"chromeColorTwo", "0x445566"}, {"color", "0xFFFF00"},
                   {"textShadowColor", "0x333333"}})
        << Styles{"0x112233", "0x445566", "0xFFFF00", "0x333333"} << QStringList{"/a/customSkin.css"};
    QTest::addRow("style sheet without .label: text and shadow default")
        << Files{{"/a/customSkin.css", ".menuBar { color: 0x112233,0x445566 }"}} << "" << "/a/" << true
        << record({{"chromeColor", "0x112233"}, {"chromeColorTwo", "0x445566"}})
        << Styles{"0x112233", "0x445566", "0xFFFFFF", "0x000000"} << QStringList{"/a/customSkin.css"};
    // Present but empty is not the same as absent: the empty second colour reaches the bar as it
    // is, where a missing member would have been replaced by 0x2F9146.
    QTest::addRow("a one-colour list keeps the second present but empty")
        << Files{{"/a/customSkin.css", ".menuBar { color: 0x112233 }"}} << "" << "/a/" << true
        << record({{"chromeColor", "0x112233"}, {"chromeColorTwo", ""}})
        << Styles{"0x112233", "", "0xFFFFFF", "0x000000"} << QStringList{"/a/customSkin.css"};
    // A failed load empties the record but does not apply it, so the bar keeps the styles it was
    // created with.
    QTest::addRow("missing style sheet: record empty, bar untouched")
        << Files{} << "" << "/a/" << false << amf::Value::record() << Styles{"0x4A4A4A", "", "0xFFFFFF", ""}
        << QStringList{"/a/customSkin.css"};
    QTest::addRow("a 1.4 MB deep description: refused at the fetch's cap")
        << Files{{"/m/customSkin.xml", "<elements><stage><label>" + QByteArray("<a>").repeated(240000)
                                           + QByteArray("</a>").repeated(240000) + "</label></stage></elements>"}}
        << "/m/" << "" << false << amf::Value::record() << Styles{"0x4A4A4A", "", "0xFFFFFF", ""}
        << QStringList{"/m/customSkin.xml"};
    QTest::addRow("broken description: record empty, bar untouched")
        << Files{{"/m/customSkin.xml", "<elements><stage>"}} << "/m/" << "" << false << amf::Value::record()
        << Styles{"0x4A4A4A", "", "0xFFFFFF", ""} << QStringList{"/m/customSkin.xml"};
}

void tst_SkinLoader::loadSkin()
{
    QFETCH(Files, files);
    QFETCH(QString, meetingFolder);
    QFETCH(QString, accountFolder);
    QFETCH(bool, loads);
    QFETCH(amf::Value, expected);
    QFETCH(Styles, styles);
    QFETCH(QStringList, requested);

    testpeer::FileStorageServer server;
    QVERIFY(server.listen());
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        server.addFile(it.key(), it.value());
    TestHost host;
    host.record.set("chromeColor", amf::Value("0xABCDEF")); // emptied by the load
    SkinLoader loader(host);
    QSignalSpy loaded(&loader, &SkinLoader::loaded);
    QSignalSpy failed(&loader, &SkinLoader::failed);
    // An empty folder stays empty, because that is how the loader is told there is no skin of that
    // kind; turning it into a server address would start a fetch.
    const auto folder = [&](const QString &f) { return f.isEmpty() ? f : server.url(f); };
    loader.loadSkin(folder(meetingFolder), folder(accountFolder));
    if (!requested.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(!loader.busy(), 5000);
    QCOMPARE(loaded.size(), loads ? 1 : 0);
    // Exactly one signal is expected for a load that fetches something: loaded or failed, never
    // both. The row without folders expects neither.
    QCOMPARE(failed.size(), (loads || requested.isEmpty()) ? 0 : 1);
    QCOMPARE(host.record, expected);
    QCOMPARE(host.styles(), styles);
    // Compares only the first requests. The background's pictures are fetched too and may follow
    // in the server's list, and they are not part of this check.
    QCOMPARE(server.requests().mid(0, requested.size()), requested);
}

void tst_SkinLoader::piecesShowOrHide()
{
    // An account skin with only two of its six pieces on the server.
    testpeer::FileStorageServer server;
    QVERIFY(server.listen());
    server.addFile("/a/customSkin.css", ".menuBar { color: 0x112233,0x445566 }");
    server.addFile("/a/appBackground.png", png(Qt::blue, {8, 8}));
    server.addFile("/a/appTopRight.png", png(Qt::red));
    // This piece is delivered without an error but cannot be decoded, so it must end up hidden
    // like the pieces the server does not have.
    server.addFile("/a/appCenter.png", "not a picture");
    QWidget screen; // outlives the host, which owns the background
    TestHost host;
    SkinLoader loader(host);
    loader.loadSkin(QString(), server.url("/a/"));
    // The background is handed over during the call itself, before the style sheet has arrived, so
    // no wait is needed here.
    QVERIFY(host.background);
    MeetingBackground &bg = *host.background;
    QCOMPARE(bg.source("appTopLeft"), server.url("/a/appTopLeft.png"));
    // Counts down as pieces finish, whether they succeed or fail. Reading visibility before it
    // reaches 0 could catch a piece that is still on its way.
    QTRY_COMPARE_WITH_TIMEOUT(bg.pending(), 0, 5000);

    screen.resize(100, 60);
    bg.setParent(&screen); // fills its parent from now on
    screen.show();
    QHash<QString, bool> shown;
    // isHidden() reads the piece's own state, so the result does not depend on whether the window
    // is really on screen.
    for (const QString &piece : MeetingBackground::pieceNames())
        shown.insert(MeetingBackground::viewName(piece), !bg.piece(piece)->isHidden());
    const QHash<QString, bool> expected{{"bg_sl", true},  {"br_sl", false}, {"tr_sl", true},
                                        {"bl_sl", false}, {"tl_sl", false}, {"c_sl", false}};
    QCOMPARE(shown, expected);
    // The 8 by 8 picture is stretched over the whole parent, while the corner piece keeps its 4 by
    // 4 size and is moved to the right edge: 100 - 4 = 96.
    QCOMPARE(bg.piece("appBackground")->geometry(), QRect(0, 0, 100, 60));
    QCOMPARE(bg.piece("appTopRight")->geometry(), QRect(96, 0, 4, 4));
}

void tst_SkinLoader::newLoadCancelsTheOlder()
{
    // The first load's address fails; once a second load has started, that
    // failure must not reach the loader.
    testpeer::FileStorageServer fast;
    QVERIFY(fast.listen());
    fast.addFile("/b/customSkin.css", ".menuBar { color: 0x010203,0x040506 }");
    TestHost host;
    SkinLoader loader(host);
    QSignalSpy loaded(&loader, &SkinLoader::loaded);
    QSignalSpy failed(&loader, &SkinLoader::failed);
    loader.loadSkin(QString(), "http://127.0.0.1:1/a/");
    loader.loadSkin(QString(), fast.url("/b/"));
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 5000);
    // Gives a late failure of the first load time to arrive; without this wait the count below
    // could be 0 merely because it was read too early.
    QTest::qWait(50);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(host.record["chromeColor"].toString(), "0x010203");
    QCOMPARE(host.background->source("appCenter"), fast.url("/b/appCenter.png"));
}

void tst_SkinLoader::onlyWebSourcesAreFetched()
{
    MeetingBackground bg;
    QSignalSpy finished(&bg, &MeetingBackground::pieceFinished);
    // The refusal is immediate: the signal has already been sent when setSource() returns, with
    // false as its second argument, and nothing is left pending.
    bg.setSource("appCenter", "file:///etc/hosts");
    QCOMPARE(bg.pending(), 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished[0][1].toBool(), false);
    QVERIFY(bg.piece("appCenter")->isHidden());
}

void tst_SkinLoader::solidBarGradient()
{
    ui::ActionBar bar;
    bar.resize(200, 57);
    SkinLoader::applySkin(bar, record({{"chromeColor", "0xFF0000"}, {"chromeColorTwo", "0x0000FF"}}));
    SolidActionBarSkin::attach(&bar);
    const QImage image = bar.grab().toImage();
    const int inset = SolidActionBarSkin::inset(SolidActionBarSkin::kApplicationDpi);
    QCOMPARE(inset, 2);
    // The gradient box starts at 0 (not at the inset) with the filled height:
    // its second stop lies at 80/255 of (57 - 4) = 16.6 pixels, and
    // everything below is blue.
    const QColor top = image.pixelColor(5, inset);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QCOMPARE(image.pixelColor(5, 18), QColor(Qt::blue));
    // Row 54 is the last filled one, just above the lower inset.
    QCOMPARE(image.pixelColor(5, 57 - inset - 1), QColor(Qt::blue));
    const QColor between = image.pixelColor(5, 9);
    QVERIFY2(between.red() > 0 && between.blue() > 0, qPrintable(between.name()));

    // Starts fully transparent, so any alpha found afterwards was put there by paint().
    QImage half(10, 20, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    QPainter p(&half);
    // Both colours are the same, which takes the gradient out of the check and leaves opacity and
    // inset: half of 255 rounds to 128, and rows 4 to 15 of the 20 are filled.
    SolidActionBarSkin::paint(p, half.size(), Qt::green, Qt::green, 0.5, 640);
    p.end();
    QCOMPARE(half.pixelColor(0, 3).alpha(), 0); // inset band of 4 at 640 dpi
    QCOMPARE(half.pixelColor(0, 4).alpha(), 128);
    QCOMPARE(half.pixelColor(0, 16).alpha(), 0);
}

QTEST_MAIN(tst_SkinLoader)
#include "tst_SkinLoader.moc"
