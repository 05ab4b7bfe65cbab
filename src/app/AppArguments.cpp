/*
 * Reads the arguments from left to right into one result and builds the usage text. The first
 * help, version or faulty argument ends the reading, so nothing after it is looked at.
 */
#include "AppArguments.h"

AppArguments AppArguments::parse(const QStringList &arguments, const QString &scheme)
{
    AppArguments a;
    const QString prefix = scheme + u':';
    // Index 0 holds the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == u"--help" || arg == u"-h") {
            a.action = Action::Help;
            return a;
        }
        if (arg == u"--version") {
            a.action = Action::Version;
            return a;
        }
        if (arg.startsWith(prefix, Qt::CaseInsensitive) && a.link.isEmpty()) {
            a.link = arg;
            continue;
        }
        a.action = Action::Error;
        // An argument with the link prefix gets here only when a link was already taken. With
        // scheme "x", the list "x:a x:b" fails at "x:b".
        a.message = arg.startsWith(prefix, Qt::CaseInsensitive)
                        ? QStringLiteral("only one launch link may be given")
                        : QStringLiteral("unknown argument \"%1\" (not an option and not a %2: link)").arg(arg.left(200), scheme);
        return a;
    }
    return a;
}

QString AppArguments::usage(const QString &program, const QString &scheme)
{
    return QStringLiteral("Usage: %1 [--help | --version | %2:DOMAIN/VIEW/key=KEY&...]\n"
                          "Starts Tellarion. A launch link joins the deposition it names; when the app\n"
                          "is already running, the link is handed to it.\n")
        .arg(program, scheme);
}
