// `cmake --install` into a scratch prefix: the app, its desktop entry naming
// the installed command (so the launch-link scheme handler starts it), the
// icon the entry names, and the modules it loads on first use (the browser
// engine, the media layer, the key exchange, the calendar code, the keychain's).
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class tst_Install : public QObject {
    Q_OBJECT
private slots:
    void installsAWorkingEntry_data();
    void installsAWorkingEntry();
};

namespace {
QHash<QString, QString> readEntry(const QString &path)
{
    QFile f(path);
    QHash<QString, QString> keys;
    if (!f.open(QIODevice::ReadOnly))
        return keys;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0 && !line.startsWith('#'))
            keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return keys;
}

// The program of an Exec line: its first word, unquoted as the desktop entry
// format quotes (double quotes, with \" \` \$ \\ inside).
QString program(const QString &exec)
{
    if (!exec.startsWith(QLatin1Char('"')))
        return exec.section(QLatin1Char(' '), 0, 0);
    QString out;
    for (qsizetype i = 1; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size())
            out += exec[++i];
        else if (exec[i] == QLatin1Char('"'))
            return out;
        else
            out += exec[i];
    }
    return {};
}
} // namespace

void tst_Install::installsAWorkingEntry_data()
{
    QTest::addColumn<QString>("prefixName");
    QTest::addRow("plain prefix") << "prefix";
    QTest::addRow("prefix with a blank") << "scratch prefix";
}

void tst_Install::installsAWorkingEntry()
{
    QFETCH(QString, prefixName);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString prefix = scratch.filePath(prefixName);
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND), {"--install", TELL_BINARY_DIR, "--prefix", prefix});
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());

    const QFileInfo app(prefix + "/bin/tellarion");
    QVERIFY2(app.isFile() && app.isExecutable(), qPrintable(app.filePath()));

    const QHash<QString, QString> entry = readEntry(prefix + "/share/applications/tellarion.desktop");
    QCOMPARE(entry.value("Type"), QStringLiteral("Application"));
    QVERIFY(entry.value("MimeType").split(';').contains(QStringLiteral("x-scheme-handler/tellarion")));
    const QString exec = entry.value("Exec");
    QVERIFY2(exec.endsWith(" %u"), qPrintable(exec));
    const QFileInfo command(program(exec));
    QVERIFY2(command.isAbsolute() && command.isExecutable(), qPrintable(exec));
    QCOMPARE(command.canonicalFilePath(), app.canonicalFilePath());
    QCOMPARE(QFileInfo(entry.value("TryExec")).canonicalFilePath(), app.canonicalFilePath());

    // The browser engine, loaded on first use, sits where the installed app looks.
    if (QFileInfo::exists(TELL_BINARY_DIR "/src/platform/ui/webengine/libtell_webengine.so"))
        QVERIFY(QFileInfo::exists(prefix + "/lib/tellarion/libtell_webengine.so"));
    // So does the media layer, loaded when a meeting first needs it.
    QVERIFY(QFileInfo::exists(prefix + "/lib/tellarion/libtell_media_module.so"));
    // And the encrypted form's key exchange, the calendar code and the keychain's.
    QVERIFY(QFileInfo::exists(prefix + "/lib/tellarion/libtell_rtmp_dh.so"));
    QVERIFY(QFileInfo::exists(prefix + "/lib/tellarion/libtell_icalendar.so"));
    QVERIFY(QFileInfo::exists(prefix + "/lib/tellarion/libtell_keychain_module.so"));

    QCOMPARE(entry.value("Icon"), QStringLiteral("tellarion"));
    QVERIFY(QFileInfo::exists(prefix + "/share/icons/hicolor/scalable/apps/tellarion.svg"));

    // The desktop's own checker, where it is installed.
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (!validate.isEmpty()) {
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(validate, {prefix + "/share/applications/tellarion.desktop"});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAll().constData());
    }
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_Install.moc"
