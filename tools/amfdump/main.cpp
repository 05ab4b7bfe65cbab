// amfdump: AMF0/AMF3 bytes on standard input -> one canonical JSON line per
// value on standard output; with --encode, the way back.
#include "amf/Amf0Reader.h"
#include "amf/Amf0Writer.h"
#include "amf/Amf3Reader.h"
#include "amf/Amf3Writer.h"
#include "amf/AmfJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <cstdio>

namespace {

const char *kUsage =
    "usage: amfdump [--amf0 | --amf3] [--hex] [--encode]\n"
    "  Reads AMF bytes from standard input and prints each value as one line of\n"
    "  canonical JSON (see tools/amfdump/README.md). Values after the first share\n"
    "  the reader's reference tables, as in one message body.\n"
    "  --amf0     read or write AMF0 (default AMF3)\n"
    "  --hex      the bytes are hex text (spaces and newlines ignored)\n"
    "  --encode   read JSON values (one per line, or one document) and write bytes\n";

constexpr qsizetype kMaxJsonValues = 10'000'000;

int fail(const QString &message)
{
    std::fprintf(stderr, "amfdump: %s\n", qPrintable(message));
    return 1;
}

template <typename Reader>
int dump(const QByteArray &bytes)
{
    Reader reader(bytes);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write standard output"));
    int count = 0;
    while (!reader.atEnd()) {
        auto v = reader.read();
        if (!v) return fail(v.error());
        // References let a short input stand for a huge tree; refuse to write
        // one out rather than run out of memory.
        if (amf::expandedSize(*v, kMaxJsonValues) > kMaxJsonValues) {
            return fail(QStringLiteral("value %1 holds more than %2 values once its references are written out")
                            .arg(count + 1)
                            .arg(kMaxJsonValues));
        }
        ++count;
        // Scalars are not JSON documents on their own: write the one-element
        // list and strip its brackets.
        const QByteArray line = QJsonDocument(QJsonArray{amf::toJson(*v)}).toJson(QJsonDocument::Compact);
        out.write(line.mid(1, line.size() - 2));
        out.write("\n");
    }
    return 0;
}

// One document, or one per line.
bool parseValues(const QByteArray &text, QList<QJsonValue> *out, QString *error)
{
    QJsonParseError err;
    const QJsonDocument whole = QJsonDocument::fromJson("[" + text + "]", &err);
    if (err.error == QJsonParseError::NoError) {
        for (const QJsonValue &v : whole.array()) out->append(v);
        return true;
    }
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty()) continue;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + lines[i] + "]", &err);
        if (err.error != QJsonParseError::NoError || doc.array().size() != 1) {
            *error = QStringLiteral("line %1: not one JSON value (%2)").arg(i + 1).arg(err.errorString());
            return false;
        }
        out->append(doc.array().first());
    }
    return true;
}

template <typename Writer>
int encode(const QByteArray &text, bool hex)
{
    QList<QJsonValue> values;
    QString error;
    if (!parseValues(text, &values, &error)) return fail(error);
    Writer writer;
    for (const QJsonValue &json : values) {
        auto v = amf::fromJson(json);
        if (!v) return fail(v.error());
        writer.write(*v);
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write standard output"));
    out.write(hex ? writer.data().toHex(' ') + "\n" : writer.data());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool amf0 = false, hex = false, toBytes = false;
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--amf0")) amf0 = true;
        else if (arg == QLatin1String("--amf3")) amf0 = false;
        else if (arg == QLatin1String("--hex")) hex = true;
        else if (arg == QLatin1String("--encode")) toBytes = true;
        else {
            std::fputs(kUsage, arg == QLatin1String("--help") ? stdout : stderr);
            return arg == QLatin1String("--help") ? 0 : 2;
        }
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read standard input"));
    QByteArray input = in.readAll();
    if (toBytes) {
        return amf0 ? encode<amf::Amf0Writer>(input, hex) : encode<amf::Amf3Writer>(input, hex);
    }
    if (hex) {
        input = input.simplified().replace(' ', "");
        if (input.size() % 2 || QByteArray::fromHex(input).toHex() != input.toLower()) {
            return fail(QStringLiteral("input is not hex text"));
        }
        input = QByteArray::fromHex(input);
    }
    return amf0 ? dump<amf::Amf0Reader>(input) : dump<amf::Amf3Reader>(input);
}
