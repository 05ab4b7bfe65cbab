#pragma once
// What the join form looks like in each edition of the app, told apart by the
// application's own name: the host section, the title and the captions, and
// whether the meeting date shows. Every name not in the table, this app's own
// included, gets the plain form.
#include <QString>

namespace entry {

struct JoinEdition {
    bool hostSection = false;
    QString title = QStringLiteral("Join Meeting");
    QString meetingCaption = QStringLiteral("Meeting Name:");
    QString nameCaption = QStringLiteral("Your Name:");
    bool dateShown = true;

    static JoinEdition forApplication(const QString &applicationName);
};

} // namespace entry
