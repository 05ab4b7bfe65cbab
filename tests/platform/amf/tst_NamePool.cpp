// The program-wide pool of member names that decoded records share: keys
// read twice share one storage that outlives the decoder, the pool stays
// bounded, and a name it cannot hold still reads right. Its own program:
// the pool is per process.
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/AmfValue.h"
#include "amf/NamePool.h"

#include <QtTest>

namespace {
// The key texts of the records of a decoded list, in order.
QList<QString> keysOf(const amf::Value &list)
{
    QList<QString> out;
    for (const amf::Value &record : list.items())
        for (const auto &m : record.members())
            out << m.first;
    return out;
}
} // namespace

class tst_NamePool : public QObject {
    Q_OBJECT
private slots:
    void decodedKeysShareOnePooledText()
    {
        const QString longName(amf::NamePool::kMaxLength + 1, u'k');
        QList<amf::Value> records;
        for (int i = 0; i < 3; ++i)
            records.append(amf::Value::record({{QStringLiteral("Acc_Name"), i}, {QStringLiteral("Acc_Ré"), i}, {longName, i}}));
        const QByteArray bytes = amf::encodeAmf3(amf::Value::list(records));
        amf::Value decoded;
        {
            amf::Amf3Reader reader(bytes);
            auto v = reader.read();
            QVERIFY(v.ok());
            decoded = *v;
        }
        const QList<QString> keys = keysOf(decoded);
        QCOMPARE(keys.size(), 9);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(keys[3 * i], QStringLiteral("Acc_Name"));
            QCOMPARE(keys[3 * i + 1], QStringLiteral("Acc_Ré"));
            QCOMPARE(keys[3 * i + 2], longName);
            // One storage for a name in every record, the pool's.
            QCOMPARE(keys[3 * i].constData(), amf::NamePool::intern(QStringLiteral("Acc_Name")).constData());
            QCOMPARE(keys[3 * i + 1].constData(), amf::NamePool::intern(QStringLiteral("Acc_Ré")).constData());
        }
        QCOMPARE(decoded.items()[1][u"Acc_Name"].toInt(), 1);
        // A key taken out and changed detaches from the pool and leaves it as it was.
        QString changed = keys[0];
        changed[0] = u'X';
        QCOMPARE(changed, QStringLiteral("Xcc_Name"));
        QCOMPARE(amf::NamePool::intern(QStringLiteral("Acc_Name")), QStringLiteral("Acc_Name"));
        // Encoding the decoded value gives the same bytes.
        QCOMPARE(amf::encodeAmf3(decoded), bytes);
    }

    void poolIsBounded()
    {
        for (qsizetype i = amf::NamePool::size(); i < amf::NamePool::kMaxNames + 10; ++i)
            amf::NamePool::intern(QStringLiteral("name-%1").arg(i));
        QCOMPARE(amf::NamePool::size(), amf::NamePool::kMaxNames);
        // Past the bound a name is given back as it came, and still decodes.
        const QString late = QStringLiteral("late-name");
        QCOMPARE(amf::NamePool::intern(late).constData(), late.constData());
        const QByteArray bytes = amf::encodeAmf3(amf::Value::record({{late, 7}}));
        amf::Amf3Reader reader(bytes);
        auto v = reader.read();
        QVERIFY(v.ok());
        QCOMPARE((*v)[late].toInt(), 7);
        QCOMPARE(amf::NamePool::size(), amf::NamePool::kMaxNames);
    }
};

QTEST_MAIN(tst_NamePool)
#include "tst_NamePool.moc"
