// The amfdump command as a person uses it: options, standard input and
// output, exit status and messages.
#include <QProcess>
#include <QtTest>

// QtTest pairs each test with the function of the same name ending in _data and calls the test
// once for every row added there.
class AmfdumpTest : public QObject {
    Q_OBJECT
private slots:
    void run_data();
    void run();
    void decodeThenEncodeGivesTheSameBytes_data();
    void decodeThenEncodeGivesTheSameBytes();
    void help();
};

namespace {
// Runs the command once and returns its standard output. A crash gives status -1. If the process
// cannot start, the status is left untouched, which is why callers initialise it to -1.
QByteArray amfdump(const QStringList &args, const QByteArray &input, int *status)
{
    QProcess p;
    p.start(QStringLiteral(AMFDUMP), args);
    if (!p.waitForStarted()) return {};
    p.write(input);
    // Closing the channel gives the command its end of input; without it a reader of standard
    // input would go on waiting.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}
} // namespace

// Each row gives the arguments and input, then the exact exit status and standard output. The
// message is only a part of standard error, but an empty one requires standard error to be empty.
void AmfdumpTest::run_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("message");
    // Two AMF3 strings: the first is written out, with 03 giving length 1, and the second, 06 00,
    // refers to entry 0 of the string table. Starting a new table for each value would break the
    // second.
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
    // The blank line between the two values adds nothing to the output.
    QTest::addRow("encode lines with one writer") << QStringList{"--encode", "--amf0"} << QByteArray("\"a\"\n\n{\"undefined\":true}\n")
                                                  << 0 << QByteArray::fromHex("02000161 06") << "";
    // The reverse of the first row, with the same bytes expected.
    QTest::addRow("encode keeps the AMF3 string table") << QStringList{"--encode"} << QByteArray("\"a\"\n\"a\"\n") << 0 << a3
                                                        << "";
    QTest::addRow("bad bytes: message and status") << QStringList{"--hex"} << QByteArray("0a 02") << 1 << QByteArray()
                                                   << "amfdump: AMF3 reader: object reference 1 out of range (table has 0) at offset 0";
    // The last byte, 04, is a reference to string 4 >> 1 = 2, while the table holds only "a". The
    // value already decoded is still printed although the status is 1.
    QTest::addRow("values before the bad one are printed")
        << QStringList{"--hex"} << QByteArray("06 03 61 06 04") << 1 << QByteArray("\"a\"\n")
        << "string reference 2 out of range (table has 1) at offset 4";
    // The offset counts characters of the text, spaces and line break included, not decoded bytes:
    // the 'g' is the eighth character.
    QTest::addRow("not hex: the offset of the bad text") << QStringList{"--hex"} << QByteArray("06 03\n6g") << 1 << QByteArray()
                                                         << "input is not hex text: 'g' at offset 7";
    QTest::addRow("odd hex") << QStringList{"--hex"} << QByteArray("061") << 1 << QByteArray()
                             << "input is not hex text: an odd number of hex digits (3)";
    QTest::addRow("bad JSON line") << QStringList{"--encode"} << QByteArray("\"a\"\n{oops\n") << 1 << QByteArray()
                                   << "line 2: not one JSON value";
    QTest::addRow("JSON without a tag") << QStringList{"--encode"} << QByteArray("5") << 1 << QByteArray()
                                        << "plain numbers and lists need a tag";
    // 30 nested lists, each holding the next one twice (once by reference):
    // 32 bytes of input that would print as 2^31 values.
    QByteArray doubling = QByteArray::fromHex("090501").repeated(30) + QByteArray::fromHex("0905010101");
    // Closes the lists from the inside out. A reference is the index shifted left with the low bit
    // clear, so k = 30 adds 09 3c, pointing at the innermost list, and k = 1 adds 09 02. The
    // largest, 60, still fits in one byte.
    for (int k = 30; k >= 1; --k) doubling += QByteArray::fromHex("09") + char(k << 1);
    QByteArray doublingJson;
    for (int k = 0; k < 30; ++k) doublingJson += "{\"array\":[";
    doublingJson += "{\"array\":[null,null]}";
    // Mirrors the byte loop: each list's second element is a ref to the list it has just printed
    // in full, so the text grows with the depth and does not double.
    for (int k = 30; k >= 1; --k) doublingJson += QByteArray(",{\"ref\":") + QByteArray::number(k) + "}]}";
    doublingJson += "\n";
    QTest::addRow("references that would expand without bound print once each") << QStringList{} << doubling << 0 << doublingJson << "";
    // Lists and records share one numbering in order of appearance: the outer list is 0 and the
    // record is 1, hence 0a 02 and ref 1.
    QTest::addRow("a record met twice is a reference")
        << QStringList{"--hex"} << QByteArray("09 05 01 0a 0b 01 03 61 04 01 01 0a 02") << 0
        << QByteArray(R"({"array":[{"class":"","dynamic":true,"externalizable":false,"object":[["a",{"int":1}]],"sealed":0},{"ref":1}]})"
                      "\n")
        << "";
    // The enclosing list counts as soon as it is opened, so one compound value exists when the ref
    // is read.
    QTest::addRow("a reference ahead of its value") << QStringList{"--encode"} << QByteArray(R"({"array":[{"ref":3}]})") << 1
                                                    << QByteArray() << "reference 3 out of range (1 compound values so far) at .array[0].ref";
    // Here the index is in range, but list 0 is still being built, so this is a different error
    // from a reference too far ahead.
    QTest::addRow("a cycle is refused") << QStringList{"--encode"} << QByteArray(R"({"array":[{"ref":0}]})") << 1 << QByteArray()
                                        << "reference 0 points into the value that holds it";
    QTest::addRow("unknown option is named") << QStringList{"--amf4"} << QByteArray() << 2 << QByteArray()
                                             << "amfdump: unknown option '--amf4'\nusage: amfdump";
    QTest::addRow("a stray argument") << QStringList{"file.bin"} << QByteArray() << 2 << QByteArray()
                                      << "unexpected argument 'file.bin'";
    QTest::addRow("AMF0 and AMF3 together") << QStringList{"--amf0", "--amf3"} << QByteArray("02") << 2 << QByteArray()
                                            << "--amf0 and --amf3 together: choose one";
}

// Starts the process itself instead of using the helper, because it also checks standard error and
// that the process started and finished.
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

void AmfdumpTest::decodeThenEncodeGivesTheSameBytes_data()
{
    QTest::addColumn<QStringList>("format");
    QTest::addColumn<QByteArray>("bytes");
    // Only object references show up as "ref" in the JSON; shared strings and traits do not.
    QTest::addColumn<bool>("shared"); // holds an object reference
    // What a writer that refers back wherever it can produces: string,
    // traits and object references, within a value and across values.
    QTest::addRow("AMF3 record twice") << QStringList{} << QByteArray::fromHex("0905010a0b010361040101" "0a02") << true;
    // The second record takes its traits from the first through 0a 01, and the closing 06 00 is a
    // separate value that refers to the first string. Neither is an object reference, so shared is
    // false.
    QTest::addRow("AMF3 traits and strings referred to")
        << QStringList{} << QByteArray::fromHex("0905010a130343037804010a0104020600") << false;
    // The record and then the list itself are referred to by later top-level values, so the object
    // table has to last for the whole input.
    QTest::addRow("AMF3 references across values") << QStringList{} << QByteArray::fromHex("0903010a0b010361040101" "0a02" "0900") << true;
    QByteArray doubling = QByteArray::fromHex("090501").repeated(30) + QByteArray::fromHex("0905010101");
    for (int k = 30; k >= 1; --k) doubling += QByteArray::fromHex("09") + char(k << 1);
    QTest::addRow("AMF3 nested sharing") << QStringList{} << doubling << true;
    // The list is object 0, the vector 1 and the dictionary 2, so 0d 02 and 11 04 refer to the
    // last two.
    QTest::addRow("AMF3 vector and dictionary shared")
        << QStringList{} << QByteArray::fromHex("090701" "0d0500000000010000000200" "11030006036b0401" "0d02" "1104") << true;
    // In AMF0 the reference is a plain 16-bit index: the array is 0 and the object 1.
    QTest::addRow("AMF0 object twice in a strict array")
        << QStringList{"--amf0"} << QByteArray::fromHex("0a00000002" "03000161" "000000000000000000" "000009" "070001") << true;
}

void AmfdumpTest::decodeThenEncodeGivesTheSameBytes()
{
    QFETCH(QStringList, format);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shared);
    int status = -1;
    const QByteArray json = amfdump(format, bytes, &status);
    QCOMPARE(status, 0);
    // Checked on the JSON itself, so a failure here points to the decoding half and not to the
    // encoding.
    QVERIFY2(json.contains("{\"ref\":") == shared, json.constData());
    const QByteArray back = amfdump(format + QStringList{"--encode"}, json, &status);
    QCOMPARE(status, 0);
    // Compared as spaced hex so that a mismatch can be read in the test log.
    QCOMPARE(back.toHex(' '), bytes.toHex(' '));
}

void AmfdumpTest::help()
{
    int status = -1;
    const QByteArray out = amfdump({"--help"}, {}, &status);
    QCOMPARE(status, 0);
    QVERIFY(out.startsWith("usage: amfdump"));
    QVERIFY(out.contains("Exit status: 0 done, 1 bad input, 2 bad options."));
    // The help text must not carry paths from the machine it was built on.
    QVERIFY(!out.contains(TELL_SOURCE_DIR) && !out.contains(TELL_BINARY_DIR));
}

QTEST_GUILESS_MAIN(AmfdumpTest)
#include "tst_amfdump.moc"
