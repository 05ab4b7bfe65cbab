#pragma once
// Reader of a meeting's skin description ("customSkin.xml"): root `elements`
// with `stage` (the six piece endings, the action-bar text colour `label` and
// the screens' background `color`) and `menubar` (two `color` elements, the
// gradient's first and second colour). Elements that are absent read as "".
// The document is read as data only: no DTD or external entity is followed;
// one past kMaxBytes or nested past kMaxDepth is refused, and a field keeps
// at most kMaxText characters.
#include "base/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace shell {

class MeetingSkinDescription {
public:
    static constexpr qsizetype kMaxBytes = 1 << 20;
    static constexpr int kMaxDepth = 32;
    static constexpr qsizetype kMaxText = 1024;

    static base::Expected<MeetingSkinDescription> parse(const QByteArray &xml);

    // Ending appended to the piece name, e.g. ending("appCenter") is the
    // `appCenterType` text.
    QString ending(const QString &pieceName) const { return m_stage.value(pieceName + QStringLiteral("Type")); }
    QString labelColor() const { return m_stage.value(QStringLiteral("label")); }
    QString viewColor() const { return m_stage.value(QStringLiteral("color")); }
    QString menuBarColor() const { return m_menuBar[0]; }
    QString menuBarColorTwo() const { return m_menuBar[1]; }

private:
    QHash<QString, QString> m_stage;
    QString m_menuBar[2];
};

} // namespace shell
