#pragma once
// Reads the recorded streams in data/: a hex dump with '#' comments, and the
// lines the decoder must give for it ("page line time xtime text", C escapes).
#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace fixture {

inline QString path(const QString &name)
{
    return QStringLiteral(TELL_SOURCE_DIR "/tests/realtime/data/") + name;
}

inline QByteArray readHex(const QString &name)
{
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot open fixture %s", qPrintable(name));
    }
    QByteArray hex;
    for (const QByteArray &line : f.readAll().split('\n')) {
        hex += line.left(line.indexOf('#') < 0 ? line.size() : line.indexOf('#'));
    }
    return QByteArray::fromHex(hex.simplified().replace(' ', ""));
}

// Expected lines in RecordingListener::describe form; "NOW" becomes `now`.
inline QStringList readLines(const QString &name, const QString &now)
{
    QFile f(path(name));
    if (!f.open(QIODevice::ReadOnly)) {
        qFatal("cannot open fixture %s", qPrintable(name));
    }
    QStringList out;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        QStringList c = line.split(u'\t');
        const QString prefix = c.first() == QLatin1String("open") ? QStringLiteral("open ") : QString();
        if (!prefix.isEmpty()) {
            c.removeFirst();
        }
        QString text = c.value(4);
        text.replace(QLatin1String("\\n"), QLatin1String("\\x0a"));
        out << prefix + QStringLiteral("%1:%2 %3 %4 %5").arg(c[0], c[1], c[2] == u"NOW" ? now : c[2], c[3], text);
    }
    return out;
}

} // namespace fixture
