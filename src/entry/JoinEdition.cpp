/*
 * Compares the application's name with a short table and returns the join form's texts and
 * switches for it, falling back to the struct's defaults.
 */
#include "JoinEdition.h"

namespace entry {

namespace {
bool named(const QString &name, const char *edition)
{
    // The match is exact and case-sensitive; only a "-debug" ending is also accepted.
    const QString base = QString::fromLatin1(edition);
    return name == base || name == base + QStringLiteral("-debug");
}

// Leaves hostSection at its default, so these forms have no host section.
JoinEdition office(const QString &title, const QString &caption)
{
    JoinEdition e;
    e.title = title;
    e.meetingCaption = caption;
    e.nameCaption = QStringLiteral("Patient Name:");
    e.dateShown = false;
    return e;
}
} // namespace

JoinEdition JoinEdition::forApplication(const QString &name)
{
    if (named(name, "Nuptavo")) {
        JoinEdition e;
        e.hostSection = true;
        return e;
    }
    if (named(name, "Vitarnex"))
        return office(QStringLiteral("Enter Doctor's Office"), QStringLiteral("Doctor's Office Code:"));
    if (named(name, "Sanavio"))
        return office(QStringLiteral("Enter Provider's Office"), QStringLiteral("Provider's Office Code:"));
    return {};
}

} // namespace entry
