#pragma once
// The built `tellarion` run as a process for end-to-end tests: a private home
// (settings that point hosts at the peers on loopback and trust the test
// authority, a keyring-free runtime folder, offscreen Qt), and one run of
// the app with its output collected; with the test driver on, commands go
// to the app's standard input and their answers are read back.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace apptest {

inline const QString kApp = QStringLiteral(TELL_BINARY_DIR "/src/app/tellarion");

struct Home {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    // `hostMap`: "name=host:port,..." for the web-service layer; `authority`: PEM to trust.
    bool prepare(const QString &hostMap, const QByteArray &authority)
    {
        for (const char *sub : {"home", "config/Tellarion", "data", "cache", "runtime"})
            QDir().mkpath(dir.filePath(QString::fromLatin1(sub)));
        QFile(dir.filePath("runtime")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile ca(dir.filePath("ca.pem"));
        if (!ca.open(QIODevice::WriteOnly))
            return false;
        ca.write(authority);
        ca.close();
        QFile conf(dir.filePath("config/Tellarion/Tellarion.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write(QStringLiteral("[webservice]\nhostMap=\"%1\"\n[remoting]\ncaFile=%2\n").arg(hostMap, ca.fileName()).toUtf8());
        conf.close();
        env.insert("HOME", dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_LOGGING_RULES", "tell.*.debug=true");
        return true;
    }
    // Every file the app wrote, except the test's own settings and authority.
    QStringList writtenFiles() const
    {
        QStringList out;
        for (const char *sub : {"home", "data", "cache", "config"}) {
            QDirIterator it(dir.filePath(QString::fromLatin1(sub)), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (!path.endsWith(u"Tellarion.conf"))
                    out << path;
            }
        }
        return out;
    }
};

struct AppRun {
    QProcess process;
    QByteArray output;

    // With `driven`, the app's test driver is on; false when it did not say it is ready.
    bool start(const Home &home, const QStringList &args, bool driven = false)
    {
        QProcessEnvironment env = home.env;
        if (driven)
            env.insert("TELL_TEST_DRIVER", "1");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, &process, [this] { output += process.readAll(); });
        process.start(kApp, args);
        return !driven || QTest::qWaitFor([this] { return saw("driver: ready\n"); }, 30000);
    }
    bool saw(const QByteArray &text) const { return output.contains(text); }

    // Sends one driver command and waits for its answer line ("driver: ...");
    // the answer without the prefix, or "" when none came within `timeoutMs`.
    QString drive(const QString &command, int timeoutMs = 30000)
    {
        const qsizetype from = output.size();
        process.write(command.toUtf8() + '\n');
        QString line;
        const bool answered = QTest::qWaitFor([&] {
            const qsizetype at = output.indexOf("driver: ", from);
            const qsizetype end = at < 0 ? -1 : output.indexOf('\n', at);
            if (end < 0)
                return false;
            line = QString::fromUtf8(output.mid(at + 8, end - at - 8));
            return true;
        }, timeoutMs);
        if (!answered)
            line.clear();
        if (qEnvironmentVariableIsSet("TELL_DRIVER_TRACE"))
            qInfo().noquote() << "driver:" << command << "->" << line;
        return line;
    }
    // The tail of the output, for a failure message.
    QByteArray tail() const { return output.right(4000); }

    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000))
            process.kill();
        process.waitForFinished(5000);
        output += process.readAll();
    }
};

} // namespace apptest
