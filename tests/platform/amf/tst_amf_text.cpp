// Texts on the wire are UTF-8 of any quality: whatever the bytes, a decoded
// text must be exactly what Qt's own UTF-8 decoder makes of them, in AMF3 and
// in AMF0, short (kept in shared blocks) and long.
#include "amf/Amf0Reader.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/AmfValue.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray amf3String(const QByteArray &bytes)
{
    // marker 0x06, then the length as a 29-bit integer with the inline flag
    QByteArray out(1, '\x06');
    quint32 u = (quint32(bytes.size()) << 1) | 1;
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x4000) {
        out += char(0x80 | (u >> 7));
        out += char(u & 0x7F);
    } else {
        out += char(0x80 | (u >> 14));
        out += char(0x80 | ((u >> 7) & 0x7F));
        out += char(u & 0x7F);
    }
    return out + bytes;
}

QByteArray amf0String(const QByteArray &bytes)
{
    QByteArray out(1, '\x02');
    out += char(bytes.size() >> 8);
    out += char(bytes.size() & 0xFF);
    return out + bytes;
}

} // namespace

class TestAmfText : public QObject {
    Q_OBJECT

    void check(const QByteArray &bytes)
    {
        const QString expected = QString::fromUtf8(bytes);
        const auto v3 = amf::decodeAmf3(amf3String(bytes));
        if (!v3.ok())
            QFAIL(qPrintable(v3.error()));
        QCOMPARE(v3->toString(), expected);
        const auto v0 = amf::decodeAmf0(amf0String(bytes));
        if (!v0.ok())
            QFAIL(qPrintable(v0.error()));
        QCOMPARE(v0->toString(), expected);
    }

private slots:
    void agreesWithQt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("plain ASCII longer than one copy step") << QByteArray("The witness was sworn at 9:02 a.m.");
        QTest::addRow("accents") << QByteArray("Jos\xc3\xa9 Mu\xc3\xb1oz");
        QTest::addRow("three-byte and four-byte forms") << QByteArray("\xe2\x80\x94 \xf0\x9f\x93\x84");
        QTest::addRow("lone continuation byte") << QByteArray("a\x80" "b");
        QTest::addRow("stray byte, then sixteen and more ASCII") << QByteArray("a\x80" "bcdefghijklmnopqrstu");
        QTest::addRow("accent, then sixteen and more ASCII") << QByteArray("\xc3\xa9" "bcdefghijklmnopqrstu");
        QTest::addRow("accent among the last sixteen") << QByteArray("abcdefghijklmnopqrst\xc3\xa9" "uvw");
        QTest::addRow("cut-off sequence at the end") << QByteArray("abc\xe2\x80");
        QTest::addRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::addRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::addRow("past the last code point") << QByteArray("\xf4\x90\x80\x80");
        QTest::addRow("byte order mark") << QByteArray("\xef\xbb\xbfhi");
        QTest::addRow("zero byte inside") << QByteArray("a\0b", 3);
        QTest::addRow("text longer than a shared block") << QByteArray(9000, 'x') + "\xc3\xa9";
    }

    void agreesWithQt()
    {
        QFETCH(QByteArray, bytes);
        check(bytes);
    }

    // Texts read again by reference (the writer sends each repeat as one),
    // over several shared blocks and beside texts Qt decoded: every copy
    // stays whole after the reader and the other texts are gone.
    void referencedTextsOutliveTheReader()
    {
        QList<amf::Value> items;
        for (int i = 0; i < 600; ++i)
            items << amf::Value(QStringLiteral("text number %1 of the answer").arg(i));
        const QString odd = QString::fromUtf8("a\x80" "b lone continuation");
        const QString longText(400, u'L');
        items << amf::Value(odd) << amf::Value(longText);
        for (int i = 0; i < 600; i += 7)
            items << items[i];
        items << amf::Value(odd) << amf::Value(longText);
        const QByteArray bytes = amf::encodeAmf3(amf::Value::list(items));
        QList<amf::Value> kept;
        {
            const auto v = amf::decodeAmf3(bytes);
            QVERIFY(v.ok());
            const QList<amf::Value> &all = v->items();
            QCOMPARE(all.size(), items.size());
            kept = all.mid(602); // the repeats only
        }
        QCOMPARE(kept.size(), items.size() - 602);
        // Copied out here, where the address checker sees every byte read.
        const auto chars = [](const amf::Value &v) {
            const QString s = v.toString();
            return std::u16string(reinterpret_cast<const char16_t *>(s.constData()), size_t(s.size()));
        };
        for (qsizetype i = 0; i + 2 < kept.size(); ++i)
            QCOMPARE(chars(kept[i]), QStringLiteral("text number %1 of the answer").arg(i * 7).toStdU16String());
        QCOMPARE(chars(kept[kept.size() - 2]), odd.toStdU16String());
        QCOMPARE(chars(kept.last()), longText.toStdU16String());
    }

    void randomBytesAgreeWithQt()
    {
        QRandomGenerator random(20261226);
        for (int i = 0; i < 3000; ++i) {
            QByteArray bytes(random.bounded(1, 300), Qt::Uninitialized);
            // Mostly plausible UTF-8 lead and continuation bytes, some ASCII.
            for (char &c : bytes) {
                const quint32 r = random.generate();
                c = char((r & 3) == 0 ? (r >> 8) & 0x7F : 0x80 | ((r >> 8) & 0x7F));
            }
            check(bytes);
            if (QTest::currentTestFailed()) {
                qWarning() << "bytes:" << bytes.toHex(' ');
                return;
            }
        }
    }

    // A text kept from a small message (one transcript line, kept for the
    // whole deposition) holds a block no larger than the message, while the
    // texts of a large answer still share blocks.
    void keptTextHoldsOnlyItsMessage()
    {
        // A dense array of two texts: marker 0x09, count 2 inline, no named part.
        const QByteArray line = amf3String("Q. Where were you on the night of March 3rd?");
        const QByteArray small = QByteArray("\x09\x05\x01", 3) + line + amf3String("10:00:12");
        QString kept;
        {
            const auto v = amf::decodeAmf3(small);
            if (!v.ok())
                QFAIL(qPrintable(v.error()));
            kept = v->items().at(0).toString();
        }
        QCOMPARE(kept, QStringLiteral("Q. Where were you on the night of March 3rd?"));
        QVERIFY2(kept.capacity() <= small.size(), qPrintable(QString::number(kept.capacity())));

        QByteArray big("\x09", 1);
        const int n = 1000;
        big += char(0x80 | ((n << 1 | 1) >> 7));
        big += char((n << 1 | 1) & 0x7F);
        big += char(0x01);
        for (int i = 0; i < n; ++i)
            big += amf3String(QByteArray("line ") + QByteArray::number(i));
        const auto v = amf::decodeAmf3(big);
        if (!v.ok())
            QFAIL(qPrintable(v.error()));
        const QString a = v->items().at(0).toString();
        const QString b = v->items().at(1).toString();
        QCOMPARE(b, QStringLiteral("line 1"));
        // Neighbours in one block: b starts right after a and its zero.
        QCOMPARE(b.constData(), a.constData() + a.size() + 1);
    }
};

QTEST_APPLESS_MAIN(TestAmfText)
#include "tst_amf_text.moc"
