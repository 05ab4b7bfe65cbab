/*
 * Pins number conversions that follow ECMAScript: a double to its text, a double to wrapped 32-bit
 * integers, and a QVariant to a double. Each has a table of edge cases and one function that runs
 * it row by row, with no state carried between rows.
 */
#include "ecma/EcmaNumber.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestEcmaNumber : public QObject {
    Q_OBJECT
private slots:
    void numberToString_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addRow("whole numbers have no point") << 100.0 << "100";
        QTest::addRow("negative zero is 0") << -0.0 << "0";
        QTest::addRow("a fraction keeps its leading zero") << 0.4 << "0.4";
        QTest::addRow("a half") << 60.5 << "60.5";
        QTest::addRow("negatives") << -20.0 << "-20";
        // The sum is not the double nearest to 0.3, so 17 digits are needed for the text to read
        // back as the same value.
        QTest::addRow("the shortest form that reads back") << 0.1 + 0.2 << "0.30000000000000004";
        // 7 / 100.0 is rounded first, and multiplying by 100 carries that error along instead of
        // giving 7.
        QTest::addRow("a percent fraction times 100") << 7 / 100.0 * 100 << "7.000000000000001";
        QTest::addRow("full precision product") << 50.5 * 0.5522848 << "27.8903824";
        // Plain digits are used from 1e-6 up to, but not including, 1e21; outside that range the
        // exponent form takes over, with a plus sign on positive exponents.
        QTest::addRow("1e-6 stays plain") << 0.000001 << "0.000001";
        QTest::addRow("below 1e-6 is exponent form") << 1e-7 << "1e-7";
        QTest::addRow("exponent with a fraction") << 1.23e-18 << "1.23e-18";
        QTest::addRow("just below 1e21 is plain") << 123456789012345680000.0 << "123456789012345680000";
        QTest::addRow("1e21 is exponent form") << 1e21 << "1e+21";
        QTest::addRow("the largest double") << 1.7976931348623157e308 << "1.7976931348623157e+308";
        QTest::addRow("the smallest double") << 5e-324 << "5e-324";
        // From 2^53, which is 9007199254740992, doubles lie two apart, so this even value is still
        // exact.
        QTest::addRow("above 2^53 keeps zeros") << 9007199254740994.0 << "9007199254740994";
        QTest::addRow("NaN") << std::nan("") << "NaN";
        QTest::addRow("infinity") << inf << "Infinity";
        QTest::addRow("minus infinity") << -inf << "-Infinity";
    }
    void numberToString()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ecma::numberToString(value), text);
    }

    void integers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("int32");
        QTest::addColumn<uint>("uint32");
        QTest::addRow("cuts toward zero") << 12.9 << 12 << 12u;
        // Both columns are the same 32 bits: -12 read as unsigned is 4294967284.
        QTest::addRow("cuts negatives toward zero") << -12.9 << -12 << uint(-12);
        // 3000000000 - 4294967296 = -1294967296.
        QTest::addRow("wraps above 2^31") << 3000000000.0 << -1294967296 << 3000000000u;
        // A double this large is a whole multiple of 2^32, so the remainder is 0.
        QTest::addRow("a huge value wraps to 0") << 1e308 << 0 << 0u;
        QTest::addRow("NaN gives 0") << std::nan("") << 0 << 0u;
        QTest::addRow("infinity gives 0") << std::numeric_limits<double>::infinity() << 0 << 0u;
        QTest::addRow("a colour beyond 32 bits wraps") << 4294967296.0 + 0xFF << 0xFF << 0xFFu;
    }
    void integers()
    {
        QFETCH(double, value);
        QFETCH(int, int32);
        QFETCH(uint, uint32);
        QCOMPARE(ecma::toInt32(value), int32);
        QCOMPARE(ecma::toUint32(value), uint32);
    }

    void toNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("number"); // NaN written as NaN
        QTest::addRow("an int") << QVariant(5) << 5.0;
        QTest::addRow("a flag") << QVariant(true) << 1.0;
        QTest::addRow("a decimal text") << QVariant(" 12.5 ") << 12.5;
        QTest::addRow("an empty text") << QVariant("") << 0.0;
        QTest::addRow("a word") << QVariant("abc") << std::nan("");
        QTest::addRow("Qt's inf spelling is no number") << QVariant("inf") << std::nan("");
        QTest::addRow("no value") << QVariant() << std::nan("");
        QTest::addRow("a list") << QVariant(QVariantList{1}) << std::nan("");
    }
    void toNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(double, number);
        const double got = ecma::toNumber(value);
        // NaN does not equal itself, so these rows ask isnan instead of comparing.
        if (std::isnan(number))
            QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
        else
            QCOMPARE(got, number);
    }
};

QTEST_GUILESS_MAIN(TestEcmaNumber)
#include "tst_EcmaNumber.moc"
