#pragma once
// An error or information popup of the exhibit screens over the active
// screen, its message as plain text; nothing when no screen is shown.
#include <QString>

namespace ExhibitPopups {
void show(bool error, const QString &text);
}
