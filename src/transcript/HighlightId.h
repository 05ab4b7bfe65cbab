#pragma once
// The key under which a live transcript's marks are kept: "REMOTE," + meeting
// id + "," + date on the deposition pane, "LOCAL," + stream host address + ","
// + date on the local realtime screen; the date as year, month and day joined
// by "-" without leading zeros (2026-3-4). The same meeting or host on the
// same day finds its marks again; the date also tells when a key is past.
#include <QDate>
#include <QString>

class HighlightId {
public:
    static inline const QString REMOTE = QStringLiteral("REMOTE");
    static inline const QString LOCAL = QStringLiteral("LOCAL");

    static QString remote(const QString &meetingId, const QDate &day = QDate::currentDate());
    static QString local(const QString &hostAddress, const QDate &day = QDate::currentDate());
    static QString dateText(const QDate &day);

    // The day a key names (its text after the last comma); invalid when the
    // key holds no readable date.
    static QDate dayOf(const QString &highlightId);
};
