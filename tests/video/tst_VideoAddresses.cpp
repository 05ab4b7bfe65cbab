// The address rules of the web video players: the normaliser's corrections,
// the safe forms (schemes that may reach a player, video ids of the service's
// own form), the MP3 and FLV tests, the split of a media-server address and
// the length's stream name, and the play-time text.
#include "video/player/FileUtils.h"
#include "video/player/VODNetLoader.h"
#include "video/player/VideoStreamURL.h"
#include "video/screens/VTL.h"
#include "video/screens/WVP.h"

#include <QtTest>

namespace {
// The expected pages are built from the class's own suffix, so these tests follow a change to it
// and do not check its text.
const QString kSuffix = QString::fromLatin1(VideoStreamURL::PLAYER_SUFFIX);
QString page(const QString &id) { return QStringLiteral("https://www.youtube.com/v/") + id + kSuffix; }
} // namespace

// Qt Test pairs a function with the one named like it plus "_data" and runs it once for each row.
// The column names in the quotes must match the QFETCH variables, and so must their types.
class tst_VideoAddresses : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("dropbox");
        QTest::addColumn<QString>("fileType");

        // The expected id also decides the expected isYoutube: parse() below wants that flag true
        // exactly when the id is not empty.
        QTest::addRow("a bare 11-character id is a video id") << "dQw4w9WgXcQ" << false << page("dQw4w9WgXcQ") << "dQw4w9WgXcQ" << false << "";
        QTest::addRow("the mobile form is the /embed/ page without a suffix")
            << "dQw4w9WgXcQ" << true << "https://www.youtube.com/embed/dQw4w9WgXcQ" << "dQw4w9WgXcQ" << false << "";
        // The type is the text after the dot in the last segment. A bare host name is itself the
        // last segment, so "example.comx" gives "comx", while the dots in
        // "youtube.com/channel/abc" do not count.
        QTest::addRow("12 characters become an http address") << "example.comx" << false << "http://example.comx" << "" << false << "comx";
        // Six letters and five spaces make 11 characters, so length alone is not enough: a space
        // is outside the alphabet of an id.
        QTest::addRow("11 characters that are no id become an http address") << "a b c d e f" << false << "http://a b c d e f" << "" << false << "";
        // The value ends at the next "&", and the other keys are lost: the corrected address is
        // built anew from the id alone.
        QTest::addRow("v= with more keys gives that id")
            << "https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=10&list=x" << false << page("dQw4w9WgXcQ") << "dQw4w9WgXcQ" << false << "";
        QTest::addRow("a v= value of another form names no video")
            << "https://www.youtube.com/watch?v=short" << false << "https://www.youtube.com/watch?v=short" << "" << false << "";
        // A value that fails the id test must not be copied into a player page. The address is
        // handed back as it was given, so refusing or escaping it stays with whoever uses it.
        QTest::addRow("a v= value with markup names no video")
            << "https://youtube.com/watch?v=\"><script>x" << false << "https://youtube.com/watch?v=\"><script>x" << "" << false << "";
        // The query is cut off before the segment is tested as an id, so the start time does not
        // reach the player page.
        QTest::addRow("a short link's last segment with a time query")
            << "https://youtu.be/dQw4w9WgXcQ?t=42" << false << page("dQw4w9WgXcQ") << "dQw4w9WgXcQ" << false << "";
        // The result is built from the id, not edited from the input, which is why both the http
        // scheme and the no-cookie host disappear.
        QTest::addRow("the no-cookie host's embed address")
            << "http://www.youtube-nocookie.com/embed/dQw4w9WgXcQ" << false << page("dQw4w9WgXcQ") << "dQw4w9WgXcQ" << false << "";
        QTest::addRow("a recognised host without an id keeps its address, with a scheme")
            << "youtube.com/channel/abc" << false << "http://youtube.com/channel/abc" << "" << false << "";
        // Hosts are compared as written and as whole names. Here and in the next row the v= value
        // is a proper id, yet none is taken because the host did not match.
        QTest::addRow("the web host in capitals is not recognised")
            << "https://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ" << false << "https://WWW.YOUTUBE.COM/watch?v=dQw4w9WgXcQ" << "" << false << "";
        QTest::addRow("a mobile sub-host is not recognised")
            << "https://m.youtube.com/watch?v=dQw4w9WgXcQ" << false << "https://m.youtube.com/watch?v=dQw4w9WgXcQ" << "" << false << "";
        // Only the host is exchanged; scheme, path and query stay as they were. The type is read
        // without the query, so "clip.flv?dl=0" gives "flv".
        QTest::addRow("a cloud-storage link goes to the download host")
            << "https://www.dropbox.com/s/abc/clip.flv?dl=0" << false << "https://dl.dropboxusercontent.com/s/abc/clip.flv?dl=0" << "" << true << "flv";
        QTest::addRow("a cloud-storage link without a scheme gets http")
            << "www.dropbox.com/s/abc/clip.mp4" << false << "http://dl.dropboxusercontent.com/s/abc/clip.mp4" << "" << true << "mp4";
        // The type keeps the case of the address, "FLV" here, so a comparison with it has to allow
        // for capitals.
        QTest::addRow("white space around an address is ignored")
            << "  https://files.example.net/a/clip.FLV \n" << false << "https://files.example.net/a/clip.FLV" << "" << false << "FLV";
        QTest::addRow("an rtmp address keeps its scheme")
            << "rtmp://ms.example.net/vod/mp3:folder/song" << false << "rtmp://ms.example.net/vod/mp3:folder/song" << "" << false << "";
        // Beginning with "rtmp" is enough to be left without http, even where no real scheme
        // follows.
        QTest::addRow("a scheme-less rtmp text gets no http")
            << "rtmpish/clip.flv" << false << "rtmpish/clip.flv" << "" << false << "flv";
        // parse() only corrects and does not refuse. This text comes back unchanged, and it is
        // isPlayable() and isBrowsable() that turn it down, as the rows of playable_data() show.
        QTest::addRow("a javascript: text gets no http put in front")
            << "javascript:alert(1)" << false << "javascript:alert(1)" << "" << false << "";
    }
    void parse()
    {
        QFETCH(QString, address);
        QFETCH(bool, mobile);
        QFETCH(QString, corrected);
        QFETCH(QString, id);
        QFETCH(bool, dropbox);
        QFETCH(QString, fileType);
        // Each row gets a fresh object, because fileType outlives a parse and would otherwise leak
        // from one row into the next.
        VideoStreamURL u{VideoServiceHosts{}};
        u.useMobileYouTubeSite = mobile;
        u.parse(address);
        QCOMPARE(u.youtubeVideoID(), id);
        QCOMPARE(u.isYoutube, !id.isEmpty());
        QCOMPARE(u.isDropbox, dropbox);
        QCOMPARE(u.fileType, fileType);
        QCOMPARE(u.correctedURL, corrected);
    }

    void elevenCharacterHostNameIsAnIdOnlyOfTheIdForm()
    {
        // "example.com" has a "." and so is no id of the service's form: the
        // address is kept as an http address instead of reaching the player page.
        VideoStreamURL u{VideoServiceHosts{}};
        u.parse(QStringLiteral("example.com"));
        QVERIFY(!u.isYoutube);
        QCOMPARE(u.correctedURL, QStringLiteral("http://example.com"));
        // The same object is used again, so isYoutube has to follow the latest address and go from
        // false to true. The id has 11 characters and uses both "-" and "_".
        u.parse(QStringLiteral("abc-DEF_123"));
        QVERIFY(u.isYoutube);
        QCOMPARE(u.correctedURL, page("abc-DEF_123"));
    }

    // An address whose last segment has no dot leaves the earlier type standing. On a reused
    // object fileType may therefore belong to an address parsed before; a caller who needs the
    // type of one address alone should take a new object.
    void fileTypeIsKeptBetweenParses()
    {
        VideoStreamURL u{VideoServiceHosts{}};
        u.parse(QStringLiteral("http://a.example/clip.flv"));
        u.parse(QStringLiteral("http://a.example/stream"));
        QCOMPARE(u.fileType, QStringLiteral("flv"));
    }

    // Browsable is the narrower of the two: the rtmp family may reach the player but not a
    // browser, and no row is browsable without being playable.
    void playable_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("playable");
        QTest::addColumn<bool>("browsable");
        QTest::addRow("http") << "http://files.example.net/a.flv" << true << true;
        QTest::addRow("https") << "https://files.example.net/a.flv" << true << true;
        QTest::addRow("rtmp") << "rtmp://ms.example.net/vod/clip" << true << false;
        QTest::addRow("rtmps") << "rtmps://ms.example.net/vod/clip" << true << false;
        QTest::addRow("rtmpt tunnel") << "rtmpt://ms.example.net/vod/clip" << true << false;
        QTest::addRow("rtmpe") << "rtmpe://ms.example.net/vod/clip" << true << false;
        QTest::addRow("file") << "file:///etc/passwd" << false << false;
        QTest::addRow("javascript") << "javascript:alert(1)" << false << false;
        QTest::addRow("data") << "data:text/html,<script>x</script>" << false << false;
        QTest::addRow("a custom scheme") << "tellarion://join?x=1" << false << false;
        QTest::addRow("scheme in capitals is still refused") << "FILE:///etc/passwd" << false << false;
        // Three slashes leave the host empty and turn the rest into a path, so an allowed scheme
        // alone does not make an address playable.
        QTest::addRow("http without a host") << "http:///etc/passwd" << false << false;
        QTest::addRow("an empty text") << "" << false << false;
    }
    void playable()
    {
        QFETCH(QString, address);
        QFETCH(bool, playable);
        QFETCH(bool, browsable);
        QCOMPARE(VideoStreamURL::isPlayable(address), playable);
        QCOMPARE(VideoStreamURL::isBrowsable(address), browsable);
    }

    void videoIdIsPercentEncodedInThePage()
    {
        // Only [A-Za-z0-9_-] pass, so encoding never changes an id; the rule
        // stays so that a wider id form could never break the address.
        QVERIFY(VideoStreamURL::isVideoId(QStringLiteral("A-_09azAZxy")));
        // One character too many. The two ids after it have the right length of 11 and fail only
        // by a character, "/" and "%", so a slash gets through neither plain nor encoded.
        QVERIFY(!VideoStreamURL::isVideoId(QStringLiteral("A-_09azAZxy1")));
        QVERIFY(!VideoStreamURL::isVideoId(QStringLiteral("A-_09az/Zxy")));
        QVERIFY(!VideoStreamURL::isVideoId(QStringLiteral("A-_09az%2Fy")));
    }

    void mediaTests_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("mp3");
        QTest::addColumn<bool>("componentMp3");
        QTest::addColumn<bool>("flv");
        // The tests are independent and can all be true for one address, so a caller that asks
        // more than one of them decides by the order in which it asks.
        QTest::addRow("rtmp with /mp3: whatever its ending") << "rtmp://h/vod/mp3:a/b.flv" << true << true << true;
        QTest::addRow(".MP3 in capitals") << "http://h/a/B.MP3" << true << true << false;
        // Here the ending is sought at the very end of the text, so a query hides it.
        // VideoStreamURL::fileType differs, as it drops the query first.
        QTest::addRow(".mp3 followed by a query") << "http://h/a/b.mp3?x=1" << false << false << false;
        QTest::addRow("no dot") << "rtmp://h/vod/clip" << false << false << false;
        QTest::addRow("no text") << "" << false << false << false;
        // FileUtils wants "/mp3:" together with an rtmp address, while VODPlayer accepts the
        // marker under http as well. The two answers cannot stand in for each other.
        QTest::addRow("http containing /mp3: is audio to the component only") << "http://h/vod/mp3:x" << false << true << false;
        QTest::addRow(".FLV in capitals") << "https://h/a/b.FLV" << false << false << true;
        QTest::addRow(".flv followed by a query") << "https://h/a/b.flv?x=1" << false << false << false;
    }
    void mediaTests()
    {
        QFETCH(QString, address);
        QFETCH(bool, mp3);
        QFETCH(bool, componentMp3);
        QFETCH(bool, flv);
        QCOMPARE(FileUtils::isFileMP3(address), mp3);
        QCOMPARE(VODPlayer_isMP3(address), componentMp3);
        QCOMPARE(FileUtils::isFileFLV(address), flv);
    }

    void rtmpSplit_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("lengthName");
        QTest::addRow("mp3 stream") << "rtmp://h/vod/mp3:folder/song" << "rtmp://h/vod" << "mp3:folder/song" << "mp3:folder/song";
        QTest::addRow("a second /mp3: ends the length's name")
            << "rtmp://h/vod/mp3:a/mp3:b" << "rtmp://h/vod" << "mp3:a/mp3:b" << "mp3:a";
        // The port stays with the application address, and the ".flv" ending is dropped from the
        // stream's name. The length's name is empty because the address has no "mp3:".
        QTest::addRow("flv file name") << "rtmp://h:1936/vod/intro.flv" << "rtmp://h:1936/vod" << "intro" << "";
        // An application can have more than one segment, here "app/inst". The "flv:" prefix is
        // removed from the name, whereas "mp3:" is kept.
        QTest::addRow("flv: prefix") << "rtmps://h/app/inst/flv:clip" << "rtmps://h/app/inst" << "clip" << "";
        QTest::addRow("no stream name") << "rtmp://h/vod" << "rtmp://h/vod" << "" << "";
    }
    void rtmpSplit()
    {
        QFETCH(QString, address);
        QFETCH(QString, app);
        QFETCH(QString, name);
        QFETCH(QString, lengthName);
        const auto t = VODNetLoader::splitRtmp(address);
        QCOMPARE(t.appUrl, app);
        QCOMPARE(t.streamName, name);
        QCOMPARE(VODNetLoader::lengthStreamName(address), lengthName);
    }

    void formatTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addRow("0") << 0.0 << "0:00";
        QTest::addRow("9.99 is cut, not rounded") << 9.99 << "0:09";
        QTest::addRow("60") << 60.0 << "1:00";
        // 725 is 12 x 60 + 5, and the seconds are padded to two digits. Minutes are not folded
        // into hours, so 3600 gives "60:00".
        QTest::addRow("725") << 725.0 << "12:05";
        QTest::addRow("an hour is 60 minutes") << 3600.0 << "60:00";
        // Converting NaN or infinity to an integer is undefined in C++, so both have to be caught
        // before the division into minutes and seconds.
        QTest::addRow("not yet a number") << qQNaN() << "0:00";
        QTest::addRow("infinite") << qInf() << "0:00";
    }
    void formatTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(WVP::formatTime(seconds), text);
    }

    void coverAndPinch()
    {
        using kv3::views::VTL;
        // The larger of the two scales wins, so the picture covers the whole area: 960 / 800 = 1.2
        // against 540 / 600 = 0.9 gives 960 x 720, and 180 of the height hangs over.
        QCOMPARE(VTL::coverSize({960, 540}, {800, 600}), QSizeF(960, 720));
        QCOMPARE(VTL::coverSize({960, 540}, {1920, 1080}), QSizeF(960, 540));
        // A side of zero or less has no scale, so the answer is an empty size that callers can
        // test for.
        QVERIFY(VTL::coverSize({960, 540}, {0, 600}).isEmpty());
        QVERIFY(VTL::coverSize({960, 540}, {800, -1}).isEmpty());
        // The two factors act on their own sides: 960 x 1.5 = 1440, while the height stays 720.
        // The proportions are not preserved.
        QCOMPARE(*VTL::pinched({960, 720}, 1.5, 1.0), QSizeF(1440, 720));
        QVERIFY(!VTL::pinched({960, 720}, 0.3125, 0.3125)); // 300 exactly: ignored
        QVERIFY(!VTL::pinched({8000, 6000}, 2.0, 2.0));      // 16000 exactly: ignored
        // 8000 x 1.999 = 15992 is just below the bound of 16000, which itself is already refused.
        // An ignored pinch returns no size at all, so the result has to be tested before it is
        // used.
        QVERIFY(VTL::pinched({8000, 6000}, 1.999, 1.999));
    }

private:
    // Only declared here, because its body needs VODPlayer.h, which is included below the class.
    static bool VODPlayer_isMP3(const QString &a);
};

#include "video/player/VODPlayer.h"
bool tst_VideoAddresses::VODPlayer_isMP3(const QString &a)
{
    return VODPlayer::isMP3Address(a);
}

QTEST_MAIN(tst_VideoAddresses)
#include "tst_VideoAddresses.moc"
