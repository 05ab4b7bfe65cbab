#pragma once
// The --help text of a command, with its usage line naming the command as a
// person types it rather than the path it was started from (a build folder).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

namespace base {

inline QString commandHelp(const QCommandLineParser &parser, const QString &command)
{
    QString text = parser.helpText();
    const QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        text.replace(QStringLiteral("Usage: ") + args.constFirst(), QStringLiteral("Usage: ") + command);
    return text;
}

} // namespace base
