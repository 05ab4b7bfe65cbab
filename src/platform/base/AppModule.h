#pragma once
// One of the app's own modules: a library loaded on first use, so that it and
// what it links stay out of the app's start. Found, in this order, at the path
// in the environment variable (tests, by hand), installed beside the command
// (<command's folder>/../<installDir>/<fileName>), and in the build tree.
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

namespace base {

struct AppModule {
    const char *environmentVariable;
    QString fileName;   // e.g. libtell_webengine.so
    QString installDir; // e.g. lib/tellarion
    QString buildPath;  // the module in the build tree

    // The entry point `symbol`, or null with `*error` saying why.
    QFunctionPointer resolve(const char *symbol, QString *error) const
    {
        QString path = qEnvironmentVariable(environmentVariable);
        if (path.isEmpty() && !fileName.isEmpty() && QCoreApplication::instance()) {
            const QString installed =
                QCoreApplication::applicationDirPath() + QStringLiteral("/../") + installDir + QLatin1Char('/') + fileName;
            if (QFileInfo::exists(installed))
                path = installed;
        }
        if (path.isEmpty())
            path = buildPath;
        if (path.isEmpty()) {
            *error = QStringLiteral("no module %1 in this build").arg(fileName);
            return nullptr;
        }
        QLibrary lib(path);
        QFunctionPointer f = lib.resolve(symbol);
        if (!f)
            *error = lib.errorString();
        return f;
    }

    // What the entry point `symbol` (a function returning `const Ops *`)
    // gives, or null with `*error` saying why.
    template <typename Ops>
    const Ops *ops(const char *symbol, QString *error) const
    {
        using Getter = const Ops *(*)();
        const auto get = reinterpret_cast<Getter>(resolve(symbol, error));
        const Ops *found = get ? get() : nullptr;
        if (!found && error->isEmpty())
            *error = QStringLiteral("the module %1 offered nothing").arg(fileName);
        return found;
    }

    // As ops(), with why not kept beside them and said once as a warning
    // beginning with `what` ("<what> module not loaded: <why>"); callers keep
    // the result in a static, so the module is looked for once.
    template <typename Ops>
    struct Loaded {
        const Ops *ops = nullptr;
        QString error;
    };
    template <typename Ops>
    Loaded<Ops> load(const char *symbol, const char *what) const
    {
        Loaded<Ops> l;
        l.ops = ops<Ops>(symbol, &l.error);
        if (!l.ops)
            qWarning().noquote() << what << "module not loaded:" << l.error;
        return l;
    }
};

} // namespace base
