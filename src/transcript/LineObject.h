#pragma once
// One line of a court reporter's transcript, as every transcript path hands it
// around: the media server's transcript calls, the local stream decoder, the
// saved-transcript store and the export writers. The keyed form (`lineInfo`)
// is what travels over the wire and into storage; the record also derives the
// line's stamps and its searchable words for the keyword index.
#include "amf/AmfValue.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class LineObject {
public:
    static inline const QString STAMP_TYPE_TIME = QStringLiteral("timestamp");
    static inline const QString STAMP_TYPE_PAGE = QStringLiteral("page");
    static inline const QString STAMP_TYPE_NONE = QStringLiteral("none");

    // The 150 noise words left out of the searchable words.
    static const QStringList &KEYWORD_NOISE();

    // Sets `record` through setLineInfo, then takes the creation time.
    explicit LineObject(const amf::Value &record = amf::Value());
    virtual ~LineObject() = default;
    LineObject(const LineObject &) = default;
    LineObject &operator=(const LineObject &) = default;
    LineObject(LineObject &&) noexcept = default;
    LineObject &operator=(LineObject &&) noexcept = default;

    // All seven keys, filled from the getters.
    amf::Value lineInfo() const;
    // Copies only the keys that `record` holds; a record that is not keyed
    // changes nothing.
    void setLineInfo(const amf::Value &record);

    qint32 page() const { return m_page; }
    void setPage(qint32 v) { m_page = v; }
    qint32 lnum() const { return m_lnum; }
    void setLnum(qint32 v) { m_lnum = v; }
    // The time text; the creation time (hh:mm:ss) while unset or empty.
    QString timestamp() const;
    void setTimestamp(const QString &v) { m_timestamp = v; }
    bool hasTimestamp() const { return !m_timestamp.isEmpty(); }
    QString rawdata() const { return m_rawdata; }
    void setRawdata(const QString &v) { m_rawdata = v; }
    qint32 xtime() const { return m_xtime; }
    void setXtime(qint32 v) { m_xtime = v; }
    bool marked() const { return m_marked; }
    void setMarked(bool v) { m_marked = v; }
    QString note() const { return m_note; }
    void setNote(const QString &v) { m_note = v; }
    // Local time; kept as an instant so that making a record stays cheap.
    QDateTime created() const { return QDateTime::fromMSecsSinceEpoch(m_createdMs); }
    const QStringList &noiseFilter() const { return m_noise; }
    void setNoiseFilter(const QStringList &words) { m_noise = words; }

    virtual QString text() const { return m_rawdata; }
    virtual QString textNoWrap() const { return text(); }
    QString paddedLineNum() const;

    QString getStamp(const QString &stampType) const;
    QString getLocation(const QString &stampType) const;
    // Stamp, two blanks (none for "none"), text, line feed.
    QString renderAs(const QString &stampType) const;
    // Replaces the first occurrence; false when `search` does not occur.
    bool replace(const QString &search, const QString &replacement);

    QStringList searchableBufferParts(bool applyNoise = true) const;
    // The same parts one by one, noise included, each as a view that is good
    // only during the call (no text is made for them).
    void forEachSearchablePart(const std::function<void(QStringView)> &part) const;
    QStringList keywordFind(const QString &word, const QStringList *noise = nullptr, bool exact = false);
    bool hasKeyword(const QString &word, bool exact = false, bool applyNoise = true) const;

    // Numbers in keyed records: 32-bit, fraction dropped, non-numbers 0.
    static qint32 toInt32(const amf::Value &v);
    // Zero-filled to `width` digits; longer numbers are not cut.
    static QString zeroFill(qint64 n, int width);

private:
    qint32 m_page = 0;
    qint32 m_lnum = 0;
    QString m_timestamp;
    QString m_rawdata;
    qint32 m_xtime = 0;
    bool m_marked = false;
    QString m_note;
    qint64 m_createdMs = 0;
    QStringList m_noise;
};
