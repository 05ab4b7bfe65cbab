#pragma once
// One entry of the markup change log: a paragraph with the time formatted by
// the writer's time mask, the action and, when there is a user name, "by"
// and the name in bold (escaped for the markup it sits in).
#include <QDateTime>
#include <QString>

namespace markup {

class MarkupLog {
public:
    static inline const QString DEFAULT_TIME_MASK = QStringLiteral("L:NN A");
    static inline const QString ADDED = QStringLiteral("Markup Added");
    static inline const QString MODIFIED = QStringLiteral("Markup Modified");
    static inline const QString REMOVED = QStringLiteral("Markup Item Removed");

    static QString entry(const QDateTime &when, const QString &timeMask, const QString &action,
                         const QString &userName);
};

} // namespace markup
