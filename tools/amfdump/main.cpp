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
#include <cctype>
#include <cstdio>

namespace {

// Goes to standard output for --help and to standard error after a bad option.
const char *kUsage =
    "usage: amfdump [--amf0 | --amf3] [--hex] [--encode]\n"
    "  Reads AMF bytes from standard input and prints each value as one line of\n"
    "  canonical JSON (see amfdump's README). Values after the first share the\n"
    "  reader's reference tables, as in one message body; a record, list or\n"
    "  vector met again is written {\"ref\": n}, so --encode gives the same bytes.\n"
    "  --amf0     read or write AMF0 (default: AMF3)\n"
    "  --amf3     read or write AMF3\n"
    "  --hex      the bytes are hex text, spaces and newlines ignored (default: raw bytes)\n"
    "  --encode   read JSON values (one per line, or one document) and write bytes\n"
    "             (default: read bytes, write JSON)\n"
    "  Exit status: 0 done, 1 bad input, 2 bad options.\n";

// Writes to standard error, so standard output never mixes messages with values. The result is the
// exit status for main() to return.
int badOption(const QString &message)
{
    std::fprintf(stderr, "amfdump: %s\n%s", qPrintable(message), kUsage);
    return 2;
}

// Hex text to bytes; spaces and newlines between digits are ignored.
bool fromHex(const QByteArray &text, QByteArray *out, QString *error)
{
    QByteArray digits;
    digits.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        // The cast matters: std::isxdigit is undefined for negative values, which a plain char can
        // hold for bytes from 0x80 up. The offset reported counts the skipped blanks too, so "0A
        // G" names 'G' at offset 3.
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            *error = QStringLiteral("input is not hex text: %1 at offset %2")
                         .arg(c >= 0x21 && c < 0x7f ? QStringLiteral("'%1'").arg(QLatin1Char(c))
                                                    : QStringLiteral("byte 0x%1").arg(quint8(c), 2, 16, QLatin1Char('0')))
                         .arg(i);
            return false;
        }
        digits += c;
    }
    // Checked here because QByteArray::fromHex reports no error for an odd count. "0A 1" has three
    // digits and is refused.
    if (digits.size() % 2) {
        *error = QStringLiteral("input is not hex text: an odd number of hex digits (%1), the last one has no pair").arg(digits.size());
        return false;
    }
    *out = QByteArray::fromHex(digits);
    return true;
}

// For input and stream failures; the usage text is left out, unlike in badOption().
int fail(const QString &message)
{
    std::fprintf(stderr, "amfdump: %s\n", qPrintable(message));
    return 1;
}

// Decodes values until the input is used up. On a bad value it stops with status 1, but the lines
// already written for earlier values stay in the output.
template <typename Reader>
int dump(const QByteArray &bytes)
{
    Reader reader(bytes);
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write standard output"));
    // Shared parts are written once and referred to after, as on the wire:
    // the output stays as small as the input, however often a part recurs.
    amf::JsonReferences refs;
    while (!reader.atEnd()) {
        auto v = reader.read();
        if (!v) return fail(v.error());
        // Scalars are not JSON documents on their own: write the one-element
        // list and strip its brackets.
        const QByteArray line = QJsonDocument(QJsonArray{amf::toJson(*v, &refs)}).toJson(QJsonDocument::Compact);
        // For the value 5 the document is "[5]", three bytes, and the middle one is kept.
        out.write(line.mid(1, line.size() - 2));
        out.write("\n");
    }
    return 0;
}

// One document, or one per line.
bool parseValues(const QByteArray &text, QList<QJsonValue> *out, QString *error)
{
    QJsonParseError err;
    // The brackets let a bare scalar or a value spread over several lines parse as a list's
    // content. They also make "1, 2" two values and empty input no values, while "[1,2]" stays one
    // list.
    const QJsonDocument whole = QJsonDocument::fromJson("[" + text + "]", &err);
    if (err.error == QJsonParseError::NoError) {
        for (const QJsonValue &v : whole.array()) out->append(v);
        return true;
    }
    // Reached when the whole text is not one list, as with "1" and "2" on separate lines, where
    // the comma is absent.
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Blank lines are skipped but still counted, so the number in an error is the line's place
        // in the input.
        if (lines[i].trimmed().isEmpty()) continue;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + lines[i] + "]", &err);
        // The size check refuses a line such as "1, 2", which parses inside the brackets but holds
        // two values.
        if (err.error != QJsonParseError::NoError || doc.array().size() != 1) {
            *error = QStringLiteral("line %1: not one JSON value (%2)").arg(i + 1).arg(err.errorString());
            return false;
        }
        out->append(doc.array().first());
    }
    return true;
}

// Builds all the bytes in memory and writes them at the end, so a value that cannot be converted
// leaves standard output empty.
template <typename Writer>
int encode(const QByteArray &text, bool hex)
{
    QList<QJsonValue> values;
    QString error;
    if (!parseValues(text, &values, &error)) return fail(error);
    Writer writer;
    // One table and one writer serve all the values, in input order, so a {"ref": n} can point
    // back to something in an earlier line.
    amf::JsonReferences refs;
    for (const QJsonValue &json : values) {
        auto v = amf::fromJson(json, &refs);
        if (!v) return fail(v.error());
        writer.write(*v);
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly)) return fail(QStringLiteral("cannot write standard output"));
    // The hex form has a space between bytes and a newline at the end, both of which fromHex()
    // skips when the text is read back.
    out.write(hex ? writer.data().toHex(' ') + "\n" : writer.data());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bool amf0 = false, amf3 = false, hex = false, toBytes = false;
    // Arguments are handled from left to right, so --help ends the run before later arguments are
    // looked at, while a bad option ahead of it wins.
    for (const QString &arg : app.arguments().mid(1)) {
        if (arg == QLatin1String("--amf0")) amf0 = true;
        else if (arg == QLatin1String("--amf3")) amf3 = true;
        else if (arg == QLatin1String("--hex")) hex = true;
        else if (arg == QLatin1String("--encode")) toBytes = true;
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            return badOption(QStringLiteral("unknown option '%1'").arg(arg));
        } else {
            return badOption(QStringLiteral("unexpected argument '%1' (input comes from standard input)").arg(arg));
        }
    }
    // Giving neither is allowed and means AMF3, since only amf0 is consulted below.
    if (amf0 && amf3)
        return badOption(QStringLiteral("--amf0 and --amf3 together: choose one"));
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read standard input"));
    // Reads until the input ends, so nothing is printed before the sender closes its side.
    QByteArray input = in.readAll();
    // When encoding, hex describes the output, so the input is passed on as JSON text and not
    // through fromHex().
    if (toBytes) {
        return amf0 ? encode<amf::Amf0Writer>(input, hex) : encode<amf::Amf3Writer>(input, hex);
    }
    if (hex) {
        QByteArray bytes;
        QString error;
        if (!fromHex(input, &bytes, &error)) return fail(error);
        input = bytes;
    }
    return amf0 ? dump<amf::Amf0Reader>(input) : dump<amf::Amf3Reader>(input);
}
