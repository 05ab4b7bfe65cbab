// The Text and Image tools and the picture holder, with pictures fetched
// from the loopback file peer.
#include "BoardFixture.h"

#include "FileStorageServer.h"
#include "meetingboard/editors/StandardEditor.h"
#include "meetingboard/DisplayNode.h"
#include "meetingboard/ImageFetcher.h"
#include "meetingboard/ImageHolder.h"
#include "meetingboard/RuntimeLayer.h"
#include "meetingboard/ShapeRef.h"
#include "meetingboard/TextField.h"

#include <QBuffer>
#include <QHttpServerResponse>
#include <QImage>
#include <QtTest>

using namespace meetingboard;

namespace {

using Slots = QList<std::pair<QString, Value>>;

// Builds the full slot list of a text shape with type 7, then lays extra over it. Tests name only
// the slots they vary, and the rest keep the defaults below.
Slots textShape(const QString &id, Slots extra)
{
    // By position: 0 x, 1 y, 2 depth, 3 width, 4 height, 5 colour, 6 text, 7 font, 8 size index.
    // Size index 4 is 12 points, which is why most rows of textBox expect 12.
    Slots s = {{id, 7}, {id + ".0", 10}, {id + ".1", 10}, {id + ".2", 0}, {id + ".3", 100}, {id + ".4", 40},
               {id + ".5", 0x336699}, {id + ".6", "hello"}, {id + ".7", "DejaVu Sans"}, {id + ".8", 4}};
    // An override replaces the value in place, so the slot keeps its position and is sent once.
    // Given {"t.3", 30}, the width 100 becomes 30 and no second "t.3" follows.
    for (const auto &[slot, v] : extra) {
        bool replaced = false;
        for (auto &e : s) {
            if (e.first == slot) {
                e.second = v;
                replaced = true;
            }
        }
        // Slots without a default, such as the flags "t.9" and "t.11", go to the end of the list.
        if (!replaced)
            s.append({slot, v});
    }
    return s;
}

// Slots of an image shape, type 10, with the picture's address in slot 5. A negative w or h puts
// the box left of or above (x, y), which is how the tests ask for a mirrored picture.
Slots imageShape(const QString &id, const QString &src, double x, double y, double w, double h)
{
    return {{id, 10}, {id + ".0", x}, {id + ".1", y}, {id + ".2", 0}, {id + ".3", w}, {id + ".4", h},
            {id + ".5", src}, {id + ".6", 1}, {id + ".7", 0}};
}

// A 20 by 10 picture: red on the left half, blue on the right.
QByteArray twoColourPng()
{
    // PNG is lossless, so the pure red and blue survive the round trip and the tests can compare
    // pixels exactly. The unequal sides, 2 to 1, make a lost aspect ratio visible.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 10; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Counts the commands of one kind in a path string whose commands are joined by "; ". For "M 0 0;
// L 0 40; L -50 40; L -50 0; L 0 0" it gives 1 for "M" and 4 for "L". The space in the pattern
// keeps the match to the whole command word.
int count(const QString &path, const QString &element)
{
    return int(path.split("; ").filter(QRegularExpression("^" + element + " ")).size());
}

} // namespace

class BoardTextImage : public QObject {
    Q_OBJECT
private slots:
    // Sets up the peer's addresses once for all tests. Qt Test runs this before the _data
    // functions too, so their rows can already ask for m_peer.url() and m_peer.port().
    void initTestCase()
    {
        QVERIFY(m_peer.listen());
        m_peer.addFile("/pictures/two.png", twoColourPng());
        m_peer.addFile("/pictures/broken.png", QByteArray("not a picture at all"));
        // Redirects to the same host, so following it costs a second request. The target address
        // is built when the request comes in, which is why the handler captures this.
        m_peer.addHandler("/pictures/moved.png", [this](const QHttpServerRequest &) {
            QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
            r.setHeader("Location", m_peer.url("/pictures/two.png").toUtf8());
            return r;
        });
        m_peer.addHandler("/pictures/away.png", [](const QHttpServerRequest &) {
            QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
            r.setHeader("Location", "http://localhost:1/pictures/two.png");
            return r;
        });
        // The peer sends 50 of the 200 bytes and holds the rest until finishPartial(), so a test
        // can look at a download that is stuck at 25 percent.
        m_peer.addPartialFile("/pictures/slow.png", QByteArray(200, 'x'), 50);
    }
    // Runs before each test and each data row, so every request count in the tests starts at zero.
    void init() { m_peer.clearRequests(); }

    void textBox_data()
    {
        QTest::addColumn<Slots>("extra");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<int>("points");
        QTest::addRow("plain") << Slots() << "hello" << QSizeF(100, 40) << 12;
        QTest::addRow("empty text shows the word Text") << Slots{{"t.6", ""}} << "Text" << QSizeF(100, 40) << 12;
        // Both sides are below the minimum here: 30 becomes 45 and 12 becomes 20.
        QTest::addRow("clamped to 45 by 20") << Slots{{"t.3", 30}, {"t.4", 12}} << "hello" << QSizeF(45, 20) << 12;
        QTest::addRow("size index 13 is 36 points") << Slots{{"t.8", 13}} << "hello" << QSizeF(100, 40) << 36;
        QTest::addRow("size index 0 is 8 points") << Slots{{"t.8", 0}} << "hello" << QSizeF(100, 40) << 8;
        QTest::addRow("size index 15 is 72 points") << Slots{{"t.8", 15}} << "hello" << QSizeF(100, 40) << 72;
        // If the field read the text as rich text, toPlainText() would return only "bold" and this
        // row would fail.
        QTest::addRow("markup stays text") << Slots{{"t.6", "<b>bold</b><img src=x>"}} << "<b>bold</b><img src=x>"
                                           << QSizeF(100, 40) << 12;
    }
    // Draws one text shape per row and checks the field on its sprite against the slots sent.
    void textBox()
    {
        QFETCH(Slots, extra);
        QFETCH(QString, shown);
        QFETCH(QSizeF, box);
        QFETCH(int, points);
        BoardFixture board;
        board.syncAll(textShape("t", extra));
        ShapePtr t = board.shapes().getShape("t");
        QVERIFY(t->isDrawn);
        TextField *field = t->sprite->__txt;
        QVERIFY(field);
        QCOMPARE(field->toPlainText(), shown);
        QCOMPARE(field->box(), box);
        // The clamped width must also be in the property bag, not just in the field. In the 30 by
        // 12 row the bag has to read 45.
        QCOMPARE(t->propertyBag().getProperty("width").toDouble(), box.width());
        QCOMPARE(field->font().pointSize(), points);
        QCOMPARE(field->defaultTextColor(), QColor(0x33, 0x66, 0x99));
        QVERIFY(!field->border());
        // The word "Text" is only a placeholder in the field. The shape's own text stays empty, so
        // the placeholder can't be saved as if someone had typed it.
        if (shown == "Text")
            QCOMPARE(t->propertyBag().getProperty("text").toString(), QString());
    }

    void textFlagsAndAnUnknownSizeKeepTheOldSize()
    {
        BoardFixture board;
        // Size index 7 is 18 points. Slot 9 is bold and slot 11 underline. Slot 10, italic, is
        // left out and has to count as off.
        board.syncAll(textShape("t", {{"t.8", 7}, {"t.9", true}, {"t.11", 1}}));
        TextField *field = board.shapes().getShape("t")->sprite->__txt;
        QVERIFY(field->font().bold());
        QVERIFY(!field->font().italic());
        QVERIFY(field->font().underline());
        // Sends only the changed slots. Index 99 names no size, so the font stays at 18 points
        // while the bold flag in the same update still takes effect. The field pointer from before
        // is used again, so an update has to keep the same TextField.
        board.syncAll({{"t.8", 99}, {"t.9", false}});
        QCOMPARE(field->font().pointSize(), 18);
        QVERIFY(!field->font().bold());
    }

    // Calls the Text tool directly on a bare node and bag, with no synced shape behind them. The
    // last argument of initShape() asks for the preview, which differs from the drawn shape of
    // textBox by its border.
    void previewOfANewTextBoxHasABorderAndTheMinimumSize()
    {
        BoardFixture board;
        PropertyBag bag;
        // A 1 by 1 box is what a drag that has barely begun would give. Both sides have to be
        // raised to the minimum, so both turn up in the dirty list.
        bag.setProperty("width", 1);
        bag.setProperty("height", 1);
        DisplayNode node;
        board.toolManager()->getToolByName("Text")->initShape(&node, bag, true);
        QVERIFY(node.__txt->border());
        QCOMPARE(node.__txt->toPlainText(), "Text");
        QCOMPARE(*bag.getDirty(), QStringList({"width", "height"})); // the clamp is a local change
        QCOMPARE(bag.getProperty("height").toInt(), 20);
    }

    void imageFromThePeerIsMirrored()
    {
        BoardFixture board;
        // The host has to be listed before the sync, because drawing the shape already starts the
        // fetch and an unlisted host is refused without a request.
        board.policy.setHosts({"127.0.0.1"});
        // At (100, 10) with width -50: mirrored left to right, well inside the board.
        board.syncAll(imageShape("i", m_peer.url("/pictures/two.png"), 100, 10, -50, 40));
        ShapePtr shape = board.shapes().getShape("i");
        QVERIFY(shape->isDrawn);
        ImageHolder *holder = shape->sprite->__img;
        QVERIFY(holder);
        QCOMPARE(holder->DRAW_MODE, ImageHolder::DRAW_MODE_HORIZONTAL);
        // The box runs from x 50 to x 100 and the node sits at x 100, so the picture starts 50 to
        // the left of the node. The size handed to the holder is positive, since the mirroring is
        // kept in DRAW_MODE.
        QCOMPARE(holder->pos(), QPointF(-50, 0));
        QCOMPARE(holder->requestedSize(), QSizeF(50, 40));
        QCOMPARE(holder->frame().toLines().first(), "stroke 1 #cccccc 1");
        // The fetch needs the event loop, so the state is polled. The picture's aspect and pixels
        // below mean something only after this.
        QTRY_COMPARE(holder->state(), ImageHolder::State::Loaded);
        QVERIFY(holder->_loaded);
        QVERIFY(!holder->labelVisible());
        QCOMPARE(holder->getAspect(), QSizeF(20, 10));
        const QImage shown = holder->rendered();
        QCOMPARE(shown.size(), QSize(50, 40));
        // The 20 pixels of the source are stretched to 50. Column 5 falls on source column 2,
        // which mirroring turns into 17, in the blue half. Column 45 falls on 18, mirrored to 1,
        // in the red half.
        QCOMPARE(QColor(shown.pixel(5, 20)), QColor(Qt::blue)); // the right half now on the left
        QCOMPARE(QColor(shown.pixel(45, 20)), QColor(Qt::red));
        QCOMPARE(m_peer.requests(), QStringList({"/pictures/two.png"}));
        // The same address again fetches nothing.
        board.syncAll({{"i.3", -60}});
        // A request that must not happen can't be waited for, so the test gives a wrong one 50 ms
        // to reach the peer before it counts.
        QTest::qWait(50);
        QCOMPARE(m_peer.requests().size(), 1);
        QCOMPARE(holder->requestedSize(), QSizeF(60, 40));
    }

    // The picture editor: Shift squares the box until the picture has loaded,
    // then keeps its aspect ratio (20 by 10); the glow only once loaded.
    void imageEditorKeepsThePicturesAspectWithShift()
    {
        BoardFixture board;
        board.policy.setHosts({"127.0.0.1"});
        board.syncAll(imageShape("i", m_peer.url("/pictures/two.png"), 100, 100, 50, 40));
        const ShapePtr shape = board.shapes().getShape("i");
        auto *editor = dynamic_cast<StandardEditor *>(board.getEditor("imageEditor"));
        QVERIFY(editor);
        // Shift stays down for the whole test, so the differing results below come from the state
        // of the picture alone.
        board.keysDown.insert(Qt::Key_Shift);
        // Plays one drag of the right bottom corner with the box fixed at (100, 100): select,
        // grab, move, release. The size is read from the bag after onMouseUp(), so it is the
        // committed one. The pointer has to move after dragHook(), or there would be no drag to
        // measure.
        auto dragCorner = [&](QPointF to) {
            editor->onSelect(shape);
            editor->setPos(100, 100);
            editor->setVisible(true);
            editor->dragHook(StandardEditor::RightBottom);
            board.pointer = to;
            editor->onMouseUp();
            return QSizeF(value::number(shape->propertyBag().getProperty("width")),
                          value::number(shape->propertyBag().getProperty("height")));
        };
        // Holds only because no event loop has run since the sync. A wait above this line could
        // let the picture finish loading, and the squaring case would be lost.
        QCOMPARE(shape->sprite->__img->state(), ImageHolder::State::Loading);
        QVERIFY(!shape->sprite->graphicsEffect());
        // The pointer is 80 to the right and 30 below the origin. Without a known aspect the
        // longer side wins, giving 80 by 80.
        QCOMPARE(dragCorner({180, 130}), QSizeF(80, 80));
        editor->onDeselect();
        QTRY_COMPARE(shape->sprite->__img->state(), ImageHolder::State::Loaded);
        // The same drag with the aspect 20 by 10 known: the width 80 is kept and the height
        // becomes 80 * 10 / 20 = 40, whatever the pointer's 30 says.
        QCOMPARE(dragCorner({180, 130}), QSizeF(80, 40));
        QVERIFY(shape->sprite->graphicsEffect());
        QCOMPARE(dragCorner({180, 60}), QSizeF(80, -40)); // above the origin: negated
    }

    // Syncs five kinds of shape in one batch. Slots may arrive before the type that gives them
    // meaning, so they have to be kept until the type is there.
    void aPageOfEveryKindIsDrawnInAnyOrder()
    {
        BoardFixture board;
        board.policy.setHosts({"127.0.0.1"});
        Slots page = {
            // A rectangle whose x, y and width come before its type, at depth 3.
            {"r.0", 10}, {"r.1", 10}, {"r.3", 50}, {"r", 2}, {"r.2", 3}, {"r.4", 20}, {"r.5", 1}, {"r.6", 0}, {"r.7", 0xFFCC00},
            // A polygon at depth 1, its type last.
            {"p.0", 100}, {"p.1", 10}, {"p.2", 1}, {"p.3", 60}, {"p.4", 60}, {"p.5", 2}, {"p.6", 0}, {"p.7", -1}, {"p.8", 6}, {"p", 5},
            // A line with two heads at depth 5.
            {"l", 1}, {"l.0", 0}, {"l.1", 200}, {"l.2", 5}, {"l.3", 100}, {"l.4", 0}, {"l.5", 2}, {"l.6", 0}, {"l.7", 2},
        };
        page += textShape("t", {{"t.2", 0}, {"t.3", 30}, {"t.4", 12}});
        page += imageShape("i", m_peer.url("/pictures/two.png"), 300, 300, 80, 40);
        page.last().second = 0; // the image's line colour: black
        // imageShape() sets depth 0, which the text already takes. Moving the image to 7 also
        // leaves a gap below it.
        for (auto &e : page) {
            if (e.first == "i.2")
                e.second = 7;
        }
        board.syncAll(page);
        QStringList layer;
        for (int d = 0; d < board.runtime()->childCount(); ++d) {
            DisplayNode *n = board.runtime()->childAt(d);
            layer << (n ? n->shape->sID : "_");
        }
        QCOMPARE(layer.join(' '), "t p _ r _ l _ i");
        for (const QString &id : {"r", "p", "l", "t", "i"})
            QVERIFY2(board.shapes().getShape(id)->isDrawn, qPrintable(id));
        QCOMPARE(count(board.shapes().getShape("l")->sprite->graphics().pathString(), "M"), 5);
        // Six line commands match the 6 in slot "p.8".
        QCOMPARE(count(board.shapes().getShape("p")->sprite->graphics().pathString(), "L"), 6);
        QCOMPARE(board.shapes().getShape("t")->sprite->__txt->box(), QSizeF(45, 20));
        QTRY_COMPARE(board.shapes().getShape("i")->sprite->__img->state(), ImageHolder::State::Loaded);
    }

    void imageIsSqueezedOntoTheBoard()
    {
        BoardFixture board;
        board.policy.setHosts({"127.0.0.1"});
        // At x 20 with width -50: 30 units past the left edge.
        board.syncAll(imageShape("i", m_peer.url("/pictures/two.png"), 20, 10, -50, 40));
        DisplayNode *node = board.shapes().getShape("i")->sprite;
        // The box spans x -30 to 20, of which only 0 to 20 is on the board. The picture therefore
        // starts 20 left of the node and is 20 wide, squeezed rather than cropped.
        QCOMPARE(node->__img->pos(), QPointF(-20, 0));
        QCOMPARE(node->__img->requestedSize(), QSizeF(20, 40));
        QCOMPARE(node->graphics().pathString(), "M 0 0; L 0 40; L -50 40; L -50 0; L 0 0"); // the frame spans all 50
        // In the fixed mode, a bottom edge past the board's height is cut back to it.
        board.fixedMode = true;
        board.syncAll(imageShape("j", m_peer.url("/pictures/two.png"), 10, 580, 30, 50));
        // The box runs from y 580 to y 630 and the board ends at 600, which leaves 20 of the 50.
        QCOMPARE(board.shapes().getShape("j")->sprite->__img->requestedSize(), QSizeF(30, 20));
        QCOMPARE(board.shapes().getShape("j")->sprite->__img->DRAW_MODE, ImageHolder::DRAW_MODE_NORMAL);
    }

    // Each row gives an address, the error label to expect and the number of requests that reach
    // the peer. An empty label stands for success.
    void fetchOutcomes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("requests");
        QTest::addRow("404") << m_peer.url("/pictures/none.png") << ImageHolder::HTTP_ERROR << 1;
        QTest::addRow("not a picture") << m_peer.url("/pictures/broken.png") << ImageHolder::IO_ERROR << 1;
        // Two requests: the redirect itself and the picture it leads to.
        QTest::addRow("a redirect within the peer") << m_peer.url("/pictures/moved.png") << QString() << 2;
        // One request: the redirect is fetched, but its target is checked against the host list
        // again and refused.
        QTest::addRow("a redirect to another host") << m_peer.url("/pictures/away.png") << ImageHolder::IO_ERROR << 1;
        // This is the peer's own port under another name, so a request would succeed if it were
        // sent. Zero requests show that the list is checked before anything goes out.
        QTest::addRow("a host off the list") << QString("http://localhost:%1/pictures/two.png").arg(m_peer.port())
                                             << ImageHolder::IO_ERROR << 0;
        QTest::addRow("a file address") << "file:///etc/passwd" << ImageHolder::IO_ERROR << 0;
        QTest::addRow("no address") << QString() << ImageHolder::IO_ERROR << 0;
    }
    // Drives an ImageHolder without a board, so the outcome depends only on the policy and the
    // peer's answer.
    void fetchOutcomes()
    {
        QFETCH(QString, address);
        QFETCH(QString, label);
        QFETCH(int, requests);
        ImageHolder holder(ImageSourcePolicy({"127.0.0.1"}));
        holder.load(address);
        // The size comes after load(), so a label that is already there has to be centred anew
        // when the size changes.
        holder.setSize(80, 60);
        QTRY_VERIFY(holder.state() == ImageHolder::State::Failed || holder.state() == ImageHolder::State::Loaded);
        QCOMPARE(label.isEmpty() ? ImageHolder::State::Loaded : ImageHolder::State::Failed, holder.state());
        if (!label.isEmpty()) {
            QCOMPARE(holder.labelText(), label);
            QVERIFY(holder.labelVisible());
            // The label is centred in the requested size.
            QCOMPARE(holder.labelPos().x(), 40 - holder.childItems().first()->boundingRect().width() / 2);
            QCOMPARE(holder.frame().pathString(), "M 0 0; L 0 60; L 80 60; L 80 0; L 0 0");
        }
        QCOMPARE(m_peer.requests().size(), requests);
        // After a failure, the same address is not fetched again.
        holder.load(address);
        QTest::qWait(30);
        QCOMPARE(m_peer.requests().size(), requests);
    }

    void progressShowsLoadingPercent()
    {
        ImageHolder holder(ImageSourcePolicy({"127.0.0.1"}));
        holder.setSize(100, 100);
        holder.load(m_peer.url("/pictures/slow.png"));
        // 50 of 200 bytes have arrived, which is 25 percent. The peer sends no more until it is
        // told to, so the label can't run past this value before it is checked.
        QTRY_COMPARE(holder.labelText(), "loading 25%");
        QCOMPARE(holder.state(), ImageHolder::State::Loading);
        m_peer.finishPartial();
        QTRY_COMPARE(holder.labelText(), ImageHolder::IO_ERROR); // 200 bytes of 'x' are no picture
        // A new address starts over.
        holder.load(m_peer.url("/pictures/two.png"));
        QTRY_COMPARE(holder.state(), ImageHolder::State::Loaded);
    }

    void aSlowPeerRunsIntoTheTimeLimit()
    {
        ImageSourcePolicy policy({"127.0.0.1"});
        // Short enough for a quick test, yet long enough for the first 50 bytes to arrive, which
        // the first wait below relies on.
        policy.timeoutMs = 200;
        ImageHolder holder(policy);
        holder.load(m_peer.url("/pictures/slow.png"));
        QTRY_COMPARE(holder.labelText(), "loading 25%");
        QTRY_COMPARE(holder.labelText(), ImageHolder::IO_ERROR);
        // The time limit and a broken picture share the same label, so the failure text is what
        // tells them apart.
        QVERIFY(holder.fetcher()->failure().contains("200 ms"));
        // Lets go of the response that the peer still holds, since later tests use the same peer.
        m_peer.finishPartial();
    }

    void aBodyPastTheCapIsRefused()
    {
        ImageSourcePolicy policy({"127.0.0.1"});
        // The same picture loads in other tests under the default cap, so the failure here comes
        // from the 100 bytes alone.
        policy.maxBytes = 100;
        ImageHolder holder(policy);
        holder.load(m_peer.url("/pictures/two.png"));
        QTRY_COMPARE(holder.labelText(), ImageHolder::IO_ERROR);
    }

    // The allowed hosts come from three places: the meeting's domain, the file server's address
    // and the setting. There are rows for each of them, and the others are near misses.
    void policyAllowsOnlyListedWebHosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::addRow("meeting domain") << "https://meet.example.org/wb/a.png" << true;
        // The file server is given as https with port 8443, yet plain http on the default port
        // passes. Only the host counts, and its case does not.
        QTest::addRow("case of the host") << "http://FILES.example.org/a.png" << true;
        QTest::addRow("setting's host") << "https://cdn.example.net/a.png" << true;
        QTest::addRow("other host") << "https://evil.example.com/a.png" << false;
        // The listed host is just the beginning of this one, so a comparison by prefix would let
        // it through.
        QTest::addRow("suffix is not the host") << "https://meet.example.org.evil.com/a.png" << false;
        // The host itself is listed; the user name and password in the address are enough to
        // refuse it.
        QTest::addRow("user info") << "https://user:pw@meet.example.org/a.png" << false;
        QTest::addRow("ftp") << "ftp://meet.example.org/a.png" << false;
        QTest::addRow("data") << "data:image/png;base64,AAAA" << false;
        QTest::addRow("relative") << "/a.png" << false;
    }
    void policyAllowsOnlyListedWebHosts()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QSettings settings(QDir::temp().filePath("tst_board_policy.ini"), QSettings::IniFormat);
        // The trailing comma leaves a blank entry. It must not become an empty host, which would
        // match addresses that have none, such as the "data" and "relative" rows.
        settings.setValue("meetingboard/imageHosts", "cdn.example.net, ");
        const ImageSourcePolicy policy = ImageSourcePolicy::load(settings, "meet.example.org", "https://files.example.org:8443");
        QCOMPARE(policy.allows(QUrl(address)), allowed);
    }

    // Takes a real 1 by 1 bitmap and overwrites its declared size, so the file stays tiny while
    // the picture it announces has 10,000,000,000 pixels. At 4 bytes each that would be 40 GB.
    void decodingHasAPixelLimit()
    {
        // A bitmap header that declares 100000 by 100000 pixels.
        QImage small(1, 1, QImage::Format_RGB32);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "BMP");
        // A bitmap's header holds the width at byte 18 and the height at byte 22, both as
        // little-endian 32-bit numbers.
        qToLittleEndian<qint32>(100000, bytes.data() + 18);
        qToLittleEndian<qint32>(100000, bytes.data() + 22);
        QString why;
        QVERIFY(ImageFetcher::decode(bytes, &why).isNull());
        QVERIFY(!why.isEmpty());
    }

private:
    // One peer serves all tests. Its addresses are set up once, and only its request log is
    // cleared in between.
    testpeer::FileStorageServer m_peer;
};

QTEST_MAIN(BoardTextImage)
#include "tst_BoardTextImage.moc"
