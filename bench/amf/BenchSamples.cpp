#include "BenchSamples.h"

#include <QByteArray>

namespace benchamf {

amf::Value records(int count)
{
    // Shaped like an exhibit list as the gateway sends it: anonymous records
    // (the member names travel as string references after the first), ids,
    // names, sizes, dates and flags, a few texts repeated across records.
    static const char *owners[] = {"Court Reporter", "Plaintiff Counsel", "Defense Counsel", "Witness"};
    QList<amf::Value> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append(amf::Value::record(
            {
                {"exhibitID", i + 1},
                {"depositionID", 4711},
                {"fileName", QStringLiteral("Exhibit_%1_contract_scan.pdf").arg(i + 1)},
                {"title", QStringLiteral("Exhibit %1 — signed agreement, page set").arg(i + 1)},
                {"owner", owners[i % 4]},
                {"pageCount", 1 + i % 40},
                {"fileSize", 1024.0 * (100 + i % 9000)},
                {"uploaded", amf::Value::date(1766750400000.0 + i * 60000.0)},
                {"marked", i % 3 == 0},
                {"shared", i % 5 == 0},
                {"stampText", i % 2 ? amf::Value(QStringLiteral("PX-%1").arg(i)) : amf::Value::null()},
                {"rotation", (i % 4) * 90},
                {"scale", 1.0 + (i % 10) / 10.0},
                {"folder", QStringLiteral("Day %1").arg(1 + i / 1000)},
                {"checksum", QStringLiteral("%1").arg(quint64(i) * 2654435761u, 16, 16, QLatin1Char('0'))},
            }));
    }
    return amf::Value::list(std::move(rows));
}

amf::Value megabyte()
{
    QByteArray b(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < b.size(); ++i) b[i] = char((i * 131) >> 3);
    return amf::Value::bytes(b);
}

} // namespace benchamf
