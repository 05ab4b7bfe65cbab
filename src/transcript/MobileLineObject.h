#pragma once
// A transcript list row: a line record with the stamp mode shared by all
// rows, a search-result flag and a display text without control characters.
// Rows are values; the list model that holds them announces a row whose
// `searchResult` changed, and LineModeNotifier announces mode changes.
#include "transcript/LineObject.h"

class MobileLineObject : public LineObject {
public:
    static inline const QString MODE_TIME = QStringLiteral("timestamp");
    static inline const QString MODE_PAGE = QStringLiteral("pagenum");
    static inline const QString MODE_NONE = QString();

    explicit MobileLineObject(const amf::Value &record);

    // Stamp mode of every row: "timestamp", "pagenum" or "" (no stamp).
    static QString mode();
    static void setMode(const QString &mode);

    bool searchResult() const { return m_searchResult; }
    // True when the flag changed.
    bool setSearchResult(bool v);

    QString timeStamp() const;
    QString stampAndText() const;
    // The raw text without characters of code 31 and below, right-trimmed.
    QString text() const override;
    QString textNoWrap() const override { return text(); }

    // Without trailing white space; "" for an absent or all-blank text.
    static QString rtrim(const QString &s);

private:
    bool m_searchResult = false;
};
