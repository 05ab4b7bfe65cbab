#pragma once
// The command line: "--help", "--version", or at most one launch link in the
// app's scheme. Anything else is an error for standard error, exit status 2.
#include <QString>
#include <QStringList>

struct AppArguments {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    QString link;    // Run: the link, or ""
    QString message; // Error: what was wrong

    static AppArguments parse(const QStringList &arguments, const QString &scheme);
    static QString usage(const QString &program, const QString &scheme);
};
