// The pure parts of the exhibit screens as data tables: the three lists'
// search and chat-group rule, the invitations' order, search and calendar
// entry, the page zoom and its pinch bound, the zoom widget, and the page
// images that are refused before decoding.
#include "entry/Invitations.h"
#include "exhibits/ExhibitList.h"
#include "exhibits/HorizontalZoomSetting.h"
#include "exhibits/PageImage.h"
#include "exhibits/PageZoom.h"
#include "ui/Slider.h"

#include <QBuffer>
#include <QCheckBox>
#include <QtEndian>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using amf::Value;
using Kind = ExhibitList::Kind;

namespace {
// A real, complete image encoded in memory, for the rows where the pixels have to match the
// header.
QByteArray png(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The checksum that PNG puts at the end of each chunk, worked out bit by bit without a table. It
// has to be right, or a reader could reject a made-up image for its checksum before looking at its
// size.
quint32 crc32(const QByteArray &data)
{
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) {
        // char may be signed; without the cast a byte from 0x80 up would be sign-extended and
        // disturb the upper 24 bits.
        c ^= quint8(ch);
        // For each bit, 0u - (c & 1u) is all ones when the low bit is set and 0 otherwise, so the
        // polynomial is applied or left out without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG that claims w x h pixels: its header and a few bytes of data, so a
// reader that decoded before measuring would try to allocate them all.
QByteArray pngClaiming(quint32 w, quint32 h)
{
    // A chunk is the length, the type, the body and the checksum. The length counts the body
    // alone, while the checksum covers type and body.
    auto chunk = [](const QByteArray &type, const QByteArray &body) {
        QByteArray out(4, 0);
        qToBigEndian(quint32(body.size()), out.data());
        const QByteArray typed = type + body;
        QByteArray crc(4, 0);
        qToBigEndian(crc32(typed), crc.data());
        return out + typed + crc;
    };
    // Width and height take the first eight bytes, big-endian. The last three bytes stay 0, which
    // PNG reads as the standard compression and filter and no interlacing.
    QByteArray ihdr(13, 0);
    qToBigEndian(w, ihdr.data());
    qToBigEndian(h, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 2; // truecolour
    // The 16 zero bytes are no valid pixel data. A reader that went on to decode would report a
    // broken image, so a "too large" verdict shows that the header was measured first.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", QByteArray(16, 0)) + chunk("IEND", {});
}

// One exhibit row. The numbers are stored as doubles, and taglist is present even when there are
// no tags.
Value record(const QString &name, int group, const QString &by = {}, const QString &groupName = {}, const QStringList &tags = {})
{
    QList<Value> taglist;
    for (const QString &t : tags)
        taglist << Value::record({{"Tag_Name", t}});
    return Value::record({{"XF_ID", 1.0}, {"XFUser_Filename", name}, {"DCG_ID", double(group)}, {"Invite_Name", by},
                          {"DCG_Name", groupName}, {"taglist", Value::list(taglist)}});
}
} // namespace

// Each screen rule is driven directly on its own object, with no window shown and no server behind
// it.
class TestExhibitViews : public QObject {
    Q_OBJECT
private slots:
    void listSearch_data();
    void listSearch();
    void badRecordsAreLeftOut();
    void invitationsNewestFirstAndSearched();
    void calendarEntry();
    void pinch_data();
    void pinch();
    void zoomWidget_data();
    void zoomWidget();
    void zoomWidgetSignals();
    void refusedImages_data();
    void refusedImages();
};

// The term is looked for in the fields joined by commas, in any letter case. For a.pdf in the
// shared list that text holds "a.pdf,Pat", so "pdf,pat" finds it across the border.
void TestExhibitViews::listSearch_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("group");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("shown");
    const QStringList all = {"a.pdf", "b.pdf", "c.png"};
    QTest::addRow("group 0 sees all shared") << int(Kind::Shared) << 0 << "" << all;
    QTest::addRow("group 2 sees its own") << int(Kind::Shared) << 2 << "" << QStringList{"b.pdf"};
    // b.pdf is the only record of group 2, yet all three stay: the group rule is not applied to
    // the submitted list.
    QTest::addRow("submitted never by group") << int(Kind::Submitted) << 2 << "" << all;
    QTest::addRow("shared by inviter, any case") << int(Kind::Shared) << 0 << "PAT" << QStringList{"a.pdf"};
    QTest::addRow("shared by group name") << int(Kind::Shared) << 0 << "defense" << QStringList{"c.png"};
    QTest::addRow("across the field border") << int(Kind::Shared) << 0 << "pdf,pat" << QStringList{"a.pdf"};
    // "pat" is the inviter of a.pdf, but this list searches file names only.
    QTest::addRow("submitted: the name alone") << int(Kind::Submitted) << 0 << "pat" << QStringList{};
    QTest::addRow("my files by tag") << int(Kind::Mine) << 0 << "exhibit 7" << QStringList{"b.pdf"};
    // Tags are joined by a comma without a blank, so "urgent" and "Exhibit 7" meet as
    // "urgent,Exhibit 7".
    QTest::addRow("my files tag border") << int(Kind::Mine) << 0 << "urgent,exh" << QStringList{"b.pdf"};
}

void TestExhibitViews::listSearch()
{
    QFETCH(int, kind);
    QFETCH(int, group);
    QFETCH(QString, term);
    QFETCH(QStringList, shown);
    // Braces are needed: with round ones this line would declare a function that takes a Kind.
    ExhibitList list{Kind(kind)};
    list.setSource(Value::list({record("a.pdf", 1, "Pat"), record("b.pdf", 2, "Lee", "Plaintiff", {"urgent", "Exhibit 7"}),
                                record("c.png", 3, "Kim", "Defense")}));
    // Group and term are set after the source, so both have to filter rows that are already
    // loaded.
    list.setChatGroup(quint32(group));
    list.setTerm(term);
    QStringList got;
    for (int i = 0; i < list.rowCount(); ++i)
        got << list.row(i).get(u"XFUser_Filename").toString();
    QCOMPARE(got, shown);
}

void TestExhibitViews::badRecordsAreLeftOut()
{
    ExhibitList list(Kind::Shared);
    list.setSource(Value(QStringLiteral("not a list")));
    QCOMPARE(list.rowCount(), 0);
    list.setSource(Value::list({Value(3.0), Value::record(), Value::record({{"taglist", "x"}})}));
    QCOMPARE(list.rowCount(), 2); // records with missing fields stay, other values go
    // The only "x" is in a taglist, which the shared list does not search. Its being a text
    // instead of a list must do no harm either.
    list.setTerm(QStringLiteral("x"));
    QCOMPARE(list.rowCount(), 0);
    list.setChatGroup(4); // no DCG_ID: not the group's
    // The term is emptied so that only the group rule can be hiding the two records.
    list.setTerm(QString());
    QCOMPARE(list.rowCount(), 0);
}

void TestExhibitViews::invitationsNewestFirstAndSearched()
{
    Invitations inv;
    // Given as January, November, May and a bare number. The number is dropped and the rest come
    // out newest first: November, May, January.
    inv.setRows(Value::list({Value::record({{"Meet_Name", "early one"}, {"Meet_ScheduledDateTime", "2026-01-02 10:00:00"}}),
                             Value::record({{"Meet_Name", "LATE ONE"}, {"Meet_ScheduledDateTime", "2026-11-20 08:00:00"}}),
                             Value::record({{"Meet_ScheduledDateTime", "2026-05-01 08:00:00"}}), Value(7.0)}));
    auto names = [&] {
        QStringList out;
        for (const Value &r : inv.shown())
            out << r.get(u"Meet_Name").toString();
        return out;
    };
    QCOMPARE(names(), QStringList({"LATE ONE", "", "early one"}));
    inv.setSearch(QStringLiteral("one"));
    QCOMPARE(names(), QStringList({"LATE ONE", "early one"})); // the order stays; a nameless row is an empty name
    inv.setSearch(QStringLiteral("EARLY"));
    QCOMPARE(names(), QStringList({"early one"}));
    // The search still says "EARLY", which would match a row left from before, so 0 shows that an
    // answer that is no list clears the rows.
    inv.setRows(Value(QStringLiteral("Error")));
    QCOMPARE(inv.shown().size(), 0);
}

void TestExhibitViews::calendarEntry()
{
    dev::CalendarEvent base;
    // The base supplies the alarms but not the calendar: the entry comes out with an empty
    // calendar id, to be checked below.
    base.calendarId = QStringLiteral("work");
    base.alarms = {-300};
    const Value row = Value::record({{"Meet_ScheduledDateTime", "2026-03-01 14:00:00"}, {"Acc_AccountName", "Acme"},
                                     {"Acc_Domain", "acme.example"}, {"Invite_ClientKey", "k9"}, {"Case_Name", "Smith v. Jones"},
                                     {"Meet_DepoWitness", "Ann Witness"}});
    const auto e = Invitations::calendarEntry(row, base);
    QVERIFY(e);
    // The row's time carries no zone and is read as UTC. The entry lasts one hour.
    QCOMPARE(e->startDate, QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc()));
    QCOMPARE(e->endDate, QDateTime(QDate(2026, 3, 1), QTime(15, 0), QTimeZone::utc()));
    // Alarms are seconds relative to the start: 14:00 less 300 seconds is 13:55.
    QCOMPARE(e->startDate.addSecs(e->alarms.value(0)), QDateTime(QDate(2026, 3, 1), QTime(13, 55), QTimeZone::utc()));
    QCOMPARE(e->calendarId, QString());
    QCOMPARE(e->title, QStringLiteral("Smith v. Jones - Ann Witness"));
    QCOMPARE(e->location, QStringLiteral("Acme"));
    QCOMPARE(e->url, QStringLiteral("http://acme.example/emaillogin/?dskey=k9"));
    QVERIFY(e->notes.endsWith(e->url));
    QVERIFY(e->notes.startsWith(QStringLiteral("In order to join the event, please use the following link: ")));
    // A time that cannot be read gives no entry at all, not one with an invalid date.
    QVERIFY(!Invitations::calendarEntry(Value::record({{"Meet_ScheduledDateTime", "soon"}}), base));
}

// A step is taken only when width times factor lies strictly between 300 and 16000. 8000 * 2.0 is
// 16000 and 600 * 0.5 is 300, so both are ignored; 600 * 0.51 is 306 and gives 51. The percentage
// is cut, not rounded: 1.999 shows as 199.
void TestExhibitViews::pinch_data()
{
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<double>>("factors");
    QTest::addColumn<int>("percent");
    QTest::addRow("fitted first jumps to 100") << true << 1000.0 << QList<double>{1.5} << 150;
    QTest::addRow("ends at 1.999") << false << 1000.0 << QList<double>{1.999} << 199;
    QTest::addRow("16000 or more ignored") << false << 8000.0 << QList<double>{2.0} << 100;
    QTest::addRow("300 or less ignored") << false << 600.0 << QList<double>{0.5} << 100;
    QTest::addRow("just inside") << false << 600.0 << QList<double>{0.51} << 51;
    // Each step is judged by the width passed in, not by the size already reached. Both see 5000 *
    // 3 = 15000 and pass, and the scale ends at 9.
    QTest::addRow("steps go past the width") << false << 5000.0 << QList<double>{3.0, 3.0} << 900;
    // Not a number, negative and zero factors must all leave the scale alone, or it could never be
    // brought back by multiplying.
    QTest::addRow("no number") << false << 1000.0 << QList<double>{qQNaN(), -2.0, 0.0} << 100;
}

void TestExhibitViews::pinch()
{
    QFETCH(bool, fitted);
    QFETCH(double, width);
    QFETCH(QList<double>, factors);
    QFETCH(int, percent);
    // A new PageZoom starts fitted, so only the other rows have to leave that mode first.
    PageZoom z;
    if (!fitted)
        z.naturalSize();
    for (double f : factors)
        z.pinch(f, width);
    QVERIFY(!z.fitted());
    QCOMPARE(z.percent(), percent);
    z.pageReady(); // another page: the mode stays, the scale is 1
    QCOMPARE(z.percent(), 100);
    QVERIFY(!z.fitted());
    z.setPercent(250);
    QCOMPARE(z.scale(), 2.5);
    z.fit();
    QVERIFY(z.fitted());
}

// Below 100 the text gets one leading blank, whether the number has two digits or one; it is not
// padded to a fixed width.
void TestExhibitViews::zoomWidget_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QString>("text");
    QTest::addRow("100") << 100 << "100%";
    QTest::addRow("250") << 250 << "250%";
    QTest::addRow("75") << 75 << " 75%";
    QTest::addRow("5") << 5 << " 5%";
}

void TestExhibitViews::zoomWidget()
{
    QFETCH(int, zoom);
    QFETCH(QString, text);
    HorizontalZoomSetting w;
    w.setSelectedZoom(zoom);
    // The padded text is for display only; the number read back is the one that was set.
    QCOMPARE(w.s_Zoom(), text);
    QCOMPARE(w.selectedZoom(), zoom);
}

void TestExhibitViews::zoomWidgetSignals()
{
    HorizontalZoomSetting w;
    // The spies are attached before the first action, so a signal sent too early would be counted
    // as well.
    QSignalSpy changed(&w, &HorizontalZoomSetting::zoomChanged);
    QSignalSpy fit(&w, &HorizontalZoomSetting::fitToArea);
    w.toggle();
    QVERIFY(w.sliderShown());
    w.fitClicked(true);
    w.sliderMoved(87.6); // clears the fit box
    // 87.6 is cut to 87, where rounding would give 88. It is the first zoomChanged on record, so
    // neither toggle() nor the fit click sent one.
    QCOMPARE(changed.takeFirst().value(0).toInt(), 87);
    QCOMPARE(w.selectedZoom(), 87);
    QVERIFY(!w.fit_chk->isChecked());
    w.fitClicked(false);
    w.fitClicked(true);
    QCOMPARE(fit.size(), 2); // selected, cleared, selected: twice
    w.toggle();
    QVERIFY(!w.sliderShown());
}

// An empty error means the image is accepted. The two kinds of refusal are kept apart: bytes that
// make no image, and an image that is too big whatever its pixels hold.
void TestExhibitViews::refusedImages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addRow("html") << QByteArray("<html><body>Not found</body></html>") << PageImage::NOT_AN_IMAGE;
    QTest::addRow("empty") << QByteArray() << PageImage::NOT_AN_IMAGE;
    // 60 bytes cover the 8 of the signature and the 25 of the header chunk. The size can be read
    // and is small, so it is the decoding that has to notice the cut.
    QTest::addRow("png cut short") << png(50, 50, Qt::red).left(60) << PageImage::NOT_AN_IMAGE;
    QTest::addRow("20000 x 20000") << pngClaiming(20000, 20000) << PageImage::TOO_LARGE;
    // Only 20000 pixels in all, so a limit on the pixel count alone would let it through; the
    // width is bounded by itself.
    QTest::addRow("too wide") << png(20000, 1, Qt::white) << PageImage::TOO_LARGE;
    QTest::addRow("9000 x 9000 claimed") << pngClaiming(9000, 9000) << PageImage::TOO_LARGE;
    QTest::addRow("whole") << png(40, 30, Qt::blue) << QString();
}

void TestExhibitViews::refusedImages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QString why;
    const QImage image = PageImage::decode(bytes, &why);
    QCOMPARE(why, error);
    // The null image and the error text have to agree: a caller may test either one.
    QCOMPARE(image.isNull(), !error.isEmpty());
}

// Widgets such as HorizontalZoomSetting need a full application object, even when they are not
// shown.
QTEST_MAIN(TestExhibitViews)
#include "tst_ExhibitViews.moc"
