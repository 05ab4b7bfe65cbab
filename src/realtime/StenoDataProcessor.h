#pragma once
// Decodes the court reporter's realtime stream into transcript lines. Two byte
// protocols: caseview (the default) and Bridge. The decoder keeps its own copy
// of the transcript and drives a StenoListener: in history mode it builds the
// copy quietly and hands it over once when the backlog ends (a packet under
// 16 bytes); in live mode it reports every change as it decodes it.
//
// The hand-over may also come in steps (handOver): the first step gives the
// whole document, every later one the document from its first changed line.
//
// A pure core over bytes: no sockets, no timers. Every partial state (a
// skipped field, a command, the first byte of a two-byte sequence) carries
// across packets, so any split of the stream gives the same lines.
#include "transcript/LineObject.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

class StenoListener;

class StenoDataProcessor {
public:
    explicit StenoDataProcessor(StenoListener &control);

    // Source of "now" (local time of day); tests fix it.
    void setTimeSource(std::function<QTime()> now);

    // Empties the document, the open line and every partial state; counters
    // back to 1; announces (now, 0, 1, 1). The mode is kept.
    void resetDoc();

    // `packet` is the whole packet as it arrived; transcript bytes start at
    // `start` (after a header the screen has read). The packet's full size
    // decides the end of the backlog.
    void processCaseview(QByteArrayView packet, qsizetype start = 0);
    void bridgeDataHandler(QByteArrayView packet, qsizetype start = 0);

    // The open line holds at most this many codes; text beyond it is dropped
    // and lineOverflow() tells (a host that never ends a line).
    static constexpr qsizetype kMaxLineCodes = 8192;
    bool lineOverflow() const { return m_overflow; }
    // The document holds at most this many lines (25 times a long day's);
    // lines past it are dropped and docFull() tells (a host that never stops).
    static constexpr qsizetype kMaxLines = 250000;
    bool docFull() const { return m_docFull; }

    // In history mode: tells the control what the document gained or changed
    // since the last hand-over (the first: all of it) and the open line's
    // text. The rows it gives are the ones one hand-over at the end would
    // give, however the stream was cut. Nothing in live mode.
    void handOver();

    bool stenoRender() const { return m_live; }
    void setStenoRender(bool live) { m_live = live; }

    const QList<LineObject> &docData() const { return m_doc; }
    // The open line's codes (8-bit), control codes included.
    const QByteArray &lineBuffer() const { return m_line.buf; }
    int pageCounter() const { return m_pageNo; }
    int lineCounter() const { return m_lineCount; }

    // The caseview display text of 8-bit codes: codes 32 to 248 only.
    static QString caseviewDisplay(const QByteArray &codes);
    // One second later, wrapping at midnight; non-numbers count as 0.
    static QString plusOneSecond(const QString &timeText);
    // A DOS time word sent as four hex digits, low byte first.
    static QString dosTimeText(QByteArrayView hexDigits);

private:
    struct OpenLine {
        QByteArray buf;
        QString tmx;
        int pgn = 0;
        int lct = 0;
        int xtm = 0;
    };
    struct SavedLine {
        OpenLine line;
        bool dropped = false; // lay inside the refreshed range
    };

    // Folds UTF-8 pairs back to 8-bit codes (into m_codes).
    const QByteArray &fold(QByteArrayView bytes);
    void endOfPacket(qsizetype packetSize);

    QString now() const;
    LineObject recordOf(const OpenLine &l) const;
    void storeLine();
    // Takes the last finished line back as the open line; false when none.
    bool reopenLast(bool takeXtime);

    void caseviewCode(quint8 c);
    void applySkip();

    void bridgeCode(quint8 c);
    void bridgeText(quint8 c);
    void bridgeCommand();
    void lineEndingRule(quint8 letter);
    void bridgeDelete();
    void bridgeGlobalReplace();
    void bridgeRefreshEnd();
    int bridgeDataNeeded() const;

    // False (and the overflow noted) when the open line is full.
    bool lineHasRoom();

    StenoListener &m_control;
    bool m_overflow = false;
    bool m_docFull = false;
    // The time text of the last second asked, shared by the lines of that second.
    mutable QString m_nowText;
    mutable int m_nowSecond = -1;
    std::function<QTime()> m_now;
    bool m_live = false;

    QList<LineObject> m_doc;
    // What the control was last handed: nothing yet after a reset, else the
    // lines before m_changedFrom are as it has them.
    bool m_handedOver = false;
    qsizetype m_changedFrom = 0;
    qsizetype m_shownLines = 0;
    bool m_bridge = false; // the protocol of the last packet
    void changedFrom(qsizetype i) { m_changedFrom = qMin(m_changedFrom, i); }
    OpenLine m_line;
    int m_pageNo = 1;
    int m_lineCount = 1;

    // Fold state.
    std::optional<quint8> m_heldLead;
    QByteArray m_codes;

    // Caseview skip state.
    int m_skipKind = 0;
    int m_skipCount = 0;
    // The taken codes of a time code or page number (at most four).
    std::array<char, 4> m_skipText{};
    int m_skipLen = 0;

    // Bridge command state.
    bool m_inCmd = false;
    bool m_haveLetter = false;
    char m_cmdLetter = 0;
    QByteArray m_cmdData;
    // The pending command letters as a set: the P, N and F commands since the
    // last text byte or store step, and the placeholder a reset leaves.
    enum Pending : quint8 { PendingPlaceholder = 1, PendingP = 2, PendingN = 4, PendingF = 8 };
    quint8 m_cmdBuf = 0;
    bool m_notify = false;

    // Bridge refresh state.
    bool m_refreshing = false;
    int m_refreshBegin = 0;
    int m_refreshEnd = 0;
    QList<LineObject> m_rplData;
    std::optional<SavedLine> m_saved;
};
