// The launch-link format: which part of the text each member comes from, the
// two rounds of percent-decoding, the "," cut, every key with its default,
// and broken escapes, which void the whole link.
#include "shell/ApplicationLink.h"

#include <QtTest>

// Each row of the table builds one link and checks one member, so a failure names the exact rule
// that broke. The three tests after it cover what a row cannot show: validity, all defaults at
// once, and the setter.
class TestApplicationLink : public QObject {
    Q_OBJECT
private slots:
    // The expected values are text for every member, booleans and numbers included, because one
    // column has to serve them all; members() converts what it reads in the same way.
    void members_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("expected");
        // The base supplies scheme, domain and view, so a row built on it adds only parameters.
        // Rows that test the shape of the link itself spell it out in full.
        const QString base = QStringLiteral("tellarion:acme.example/depo/");
        QTest::addRow("scheme") << base + "key=a" << "protocol" << "tellarion";
        QTest::addRow("domain") << base + "key=a" << "domain" << "acme.example";
        QTest::addRow("view") << base + "key=a" << "view" << "depo";
        QTest::addRow("no second piece keeps the default domain") << "tellarion" << "domain" << "default.example";
        // The text after the colon starts with two slashes, so its first two segments are empty:
        // the domain falls back to the default and the view is empty. The "x" is neither of them,
        // and the parameters still come from the last segment, "key=b".
        QTest::addRow("// keeps the default domain, empty view") << "tellarion://x/key=b" << "domain" << "default.example";
        QTest::addRow("// view empty") << "tellarion://x/key=b" << "view" << "";
        QTest::addRow("// key read from the last segment") << "tellarion://x/key=b" << "dskey" << "b";
        QTest::addRow("text after a second colon dropped") << base + "key=a:b" << "dskey" << "a";
        // With only two segments the second one is both the view and the last, so "key=k1" is read
        // as parameters and also returned as the view, as the next row shows.
        QTest::addRow("two segments: view is the parameters") << "tellarion:acme/key=k1" << "dskey" << "k1";
        QTest::addRow("two segments: view") << "tellarion:acme/key=k1" << "view" << "key=k1";
        QTest::addRow("key") << base + "key=abc" << "dskey" << "abc";
        QTest::addRow("dskey") << base + "dskey=abc" << "dskey" << "abc";
        QTest::addRow("later key wins") << base + "key=one&dskey=two" << "dskey" << "two";
        QTest::addRow("keys are case-sensitive") << base + "KEY=abc" << "dskey" << "";
        QTest::addRow("conn") << base + "conn=rtmp" << "conn" << "rtmp";
        QTest::addRow("go default") << base + "key=a" << "go" << "false";
        QTest::addRow("go 1") << base + "go=1" << "go" << "true";
        QTest::addRow("go 0") << base + "go=0" << "go" << "false";
        QTest::addRow("go text") << base + "go=yes" << "go" << "false";
        QTest::addRow("id digits") << base + "id=1234" << "id" << "1234";
        // The number is the piece after the first dash, up to the next dash if there is one:
        // "MTG-5678" and "MTG-5678-9" both give 5678. Text without a dash is read whole, as in
        // "1234".
        QTest::addRow("id after the dash") << base + "id=MTG-5678" << "id" << "5678";
        QTest::addRow("id between dashes") << base + "id=MTG-5678-9" << "id" << "5678";
        QTest::addRow("id empty") << base + "id=" << "id" << "0";
        // An unreadable id and a missing one both give 0, so a caller cannot tell them apart by
        // the number.
        QTest::addRow("id not a number is absent") << base + "id=abc" << "id" << "0";
        QTest::addRow("id negative is absent") << base + "id=--5" << "id" << "0";
        QTest::addRow("language") << base + "language=de" << "language" << "de";
        QTest::addRow("meetName") << base + "meetName=Board" << "meetname" << "Board";
        QTest::addRow("meetname") << base + "meetname=Board" << "meetname" << "Board";
        QTest::addRow("mpass") << base + "mpass=s3" << "mpass" << "s3";
        QTest::addRow("name") << base + "name=Ann" << "name" << "Ann";
        QTest::addRow("title") << base + "title=Smith%20v.%20Jones" << "title" << "Smith v. Jones";
        QTest::addRow("title keeps an encoded slash") << base + "title=a%2Fb" << "title" << "a/b";
        // The parameters are the last segment, here "b&key=k". The piece "title=a" lies in the
        // segment before it and is lost, so a slash in a value has to be encoded, as in the row
        // above.
        QTest::addRow("unencoded slash drops what is before it") << base + "title=a/b&key=k" << "title" << "";
        QTest::addRow("email") << base + "email=a%40b.example" << "email" << "a@b.example";
        QTest::addRow("token") << base + "token=t0k" << "token" << "t0k";
        QTest::addRow("u") << base + "u=42" << "u" << "42";
        QTest::addRow("comma ends the parameters") << base + "key=abc,def&name=x" << "dskey" << "abc";
        QTest::addRow("comma drops later pairs") << base + "key=abc,def&name=x" << "name" << "";
        // The first round of decoding comes before the split at "&": "a%26key=b" becomes "a&key=b"
        // and yields a second pair. In the next row "%2526" becomes "%26" in that round, survives
        // the split, and turns into "&" only in the second round.
        QTest::addRow("once-encoded ampersand splits") << base + "name=a%26key=b" << "dskey" << "b";
        QTest::addRow("twice-encoded ampersand stays") << base + "name=a%2526b" << "name" << "a&b";
        QTest::addRow("once-encoded equals drops the rest") << base + "name=a%3Db" << "name" << "a";
        QTest::addRow("twice-encoded equals stays") << base + "name=a%253Db" << "name" << "a=b";
        QTest::addRow("piece without equals ignored") << base + "junk&name=x" << "name" << "x";
        QTest::addRow("utf-8 decoded") << base + "name=J%C3%BCrgen" << "name" << QString::fromUtf8("Jürgen");
        QTest::addRow("bad escape voids the key") << base + "key=abc&name=%zz" << "dskey" << "";
        QTest::addRow("bad escape keeps the default domain") << base + "key=abc%" << "domain" << "default.example";
        // The first round turns "%2525zz%25" into "%25zz%", which is still well formed for the
        // split. The second round then meets a lone "%" at the end, and the valid key beside it is
        // lost as well.
        QTest::addRow("bad second-round escape voids") << base + "key=abc&name=%2525zz%25" << "dskey" << "";
        // The escape is well formed, but the byte 0xFF cannot occur in UTF-8, so the decoded bytes
        // are rejected rather than replaced by a substitute character.
        QTest::addRow("bytes that are not utf-8 void") << base + "key=a&name=%FF" << "dskey" << "";
    }
    void members()
    {
        QFETCH(QString, link);
        QFETCH(QString, member);
        QFETCH(QString, expected);
        const ApplicationLink l(QStringLiteral("default.example"), link);
        // The names in this table are the ones the rows use in their "member" column; a new member
        // needs an entry here before a row can test it.
        const QHash<QString, QString> got{
            {"protocol", l.protocol()}, {"domain", l.domain()},   {"view", l.view()},
            {"conn", l.conn()},         {"dskey", l.dskey()},     {"go", l.go() ? "true" : "false"},
            {"id", QString::number(l.id())}, {"language", l.language()}, {"meetname", l.meetname()},
            {"mpass", l.mpass()},       {"name", l.name()},       {"title", l.title()},
            {"email", l.email()},       {"token", l.token()},     {"u", l.u()}};
        // A misspelt member would otherwise read as an empty string from value() and pass in each
        // row that expects an empty result.
        QVERIFY2(got.contains(member), qPrintable(member));
        QCOMPARE(got.value(member), expected);
    }

    void everyKeyDefaultsWhenAbsent()
    {
        const ApplicationLink l(QStringLiteral("d.example"), QStringLiteral("tellarion:acme/view/other=1"));
        // An unknown key such as "other" does not make the link invalid; it is passed over.
        QVERIFY(l.isValid());
        for (const QString &v : {l.conn(), l.dskey(), l.language(), l.meetname(), l.mpass(), l.name(), l.title(),
                                 l.email(), l.token(), l.u()})
            QCOMPARE(v, QString());
        QCOMPARE(l.go(), false);
        QCOMPARE(l.id(), 0);
    }

    void brokenEscapesVoidTheWholeLink()
    {
        const ApplicationLink l(QStringLiteral("d.example"), QStringLiteral("tellarion:acme/view/key=abc&title=100%"));
        QVERIFY(!l.isValid());
        // The link names "acme", yet the domain is the constructor's default: nothing parsed
        // before the bad escape is kept, neither the domain nor the good key.
        QCOMPARE(l.domain(), QStringLiteral("d.example"));
        QCOMPARE(l.dskey(), QString());
    }

    // The parsed value would read "a@b", so the comparison passes only if the setter replaces it.
    void emailIsWritable()
    {
        ApplicationLink l(QString(), QStringLiteral("tellarion:acme/view/email=a%40b"));
        l.setEmail(QStringLiteral("c@d"));
        QCOMPARE(l.email(), QStringLiteral("c@d"));
    }
};

// The link class needs no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestApplicationLink)
#include "tst_ApplicationLink.moc"
