// The amfdump command as a person uses it: options, standard input and
// output, exit status and messages.
#include <QProcess>
#include <QtTest>

class AmfdumpTest : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
};

void AmfdumpTest::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("message");
    const QByteArray a3 = QByteArray::fromHex("0603610600");

    QTest::addRow("AMF3 values share the string table") << QStringList{} << a3 << 0 << QByteArray("\"a\"\n\"a\"\n") << "";
    QTest::addRow("AMF0 from hex text") << QStringList{"--amf0", "--hex"} << QByteArray("02 00\n01 61\n") << 0
                                        << QByteArray("\"a\"\n") << "";
    QTest::addRow("AMF3 record") << QStringList{"--hex"} << QByteArray("0a0b0103610401 01") << 0
                                 << QByteArray(R"({"class":"","dynamic":true,"externalizable":false,"object":[["a",{"int":1}]],"sealed":0})"
                                               "\n")
                                 << "";
    QTest::addRow("empty input prints nothing") << QStringList{} << QByteArray() << 0 << QByteArray() << "";
    QTest::addRow("encode one document over lines")
        << QStringList{"--encode", "--hex"} << QByteArray("{\"object\":\n  [[\"a\", {\"int\": 1}]]}\n") << 0
        << QByteArray("0a 0b 01 03 61 04 01 01\n") << "";
    QTest::addRow("encode lines with one writer") << QStringList{"--encode", "--amf0"} << QByteArray("\"a\"\n\n{\"undefined\":true}\n")
                                                  << 0 << QByteArray::fromHex("02000161 06") << "";
    QTest::addRow("encode keeps the AMF3 string table") << QStringList{"--encode"} << QByteArray("\"a\"\n\"a\"\n") << 0 << a3
                                                        << "";
    QTest::addRow("bad bytes: message and status") << QStringList{"--hex"} << QByteArray("0a 02") << 1 << QByteArray()
                                                   << "amfdump: AMF3 reader: object reference 1 out of range (table has 0) at offset 0";
    QTest::addRow("values before the bad one are printed")
        << QStringList{"--hex"} << QByteArray("06 03 61 06 04") << 1 << QByteArray("\"a\"\n")
        << "string reference 2 out of range (table has 1) at offset 4";
    QTest::addRow("not hex") << QStringList{"--hex"} << QByteArray("0g") << 1 << QByteArray() << "input is not hex text";
    QTest::addRow("odd hex") << QStringList{"--hex"} << QByteArray("061") << 1 << QByteArray() << "input is not hex text";
    QTest::addRow("bad JSON line") << QStringList{"--encode"} << QByteArray("\"a\"\n{oops\n") << 1 << QByteArray()
                                   << "line 2: not one JSON value";
    QTest::addRow("JSON without a tag") << QStringList{"--encode"} << QByteArray("5") << 1 << QByteArray()
                                        << "plain numbers and lists need a tag";
    // 30 nested lists, each holding the next one twice (once by reference):
    // 32 bytes of input that would print as 2^31 values.
    QByteArray doubling = QByteArray::fromHex("090501").repeated(30) + QByteArray::fromHex("0905010101");
    for (int k = 30; k >= 1; --k) doubling += QByteArray::fromHex("09") + char(k << 1);
    QTest::addRow("references that expand without bound") << QStringList{} << doubling << 1 << QByteArray()
                                                          << "value 1 holds more than 10000000 values";
    QTest::addRow("unknown option") << QStringList{"--amf4"} << QByteArray() << 2 << QByteArray() << "usage: amfdump";
}

void AmfdumpTest::run()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, status);
    QFETCH(QByteArray, output);
    QFETCH(QString, message);
    QProcess p;
    p.start(QStringLiteral(AMFDUMP), args);
    QVERIFY(p.waitForStarted());
    p.write(input);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    const QByteArray err = p.readAllStandardError();
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    QCOMPARE(p.readAllStandardOutput(), output);
    if (message.isEmpty()) {
        QCOMPARE(err, QByteArray());
    } else {
        QVERIFY2(QString::fromUtf8(err).contains(message), err.constData());
    }
}

QTEST_GUILESS_MAIN(AmfdumpTest)
#include "tst_amfdump.moc"
