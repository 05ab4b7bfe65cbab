#pragma once
// The transcript control of every transcript screen: the list of line rows
// whose last row is the live row (the line being written), numbered in pages
// of 28, merged with the transcript so far (the history) and changed on the
// sender's word. Feeds call the StenoListener operations; the control's
// tool row sits above the list.
//
// Rows are found again after a change by their identity (StenoLineModel), not
// by position: a mark that a withdrawn live row had goes to the line when it
// is finished again, and stored marks follow their lines when a replace
// moves them.
#include "realtime/StenoListener.h"
#include "clock/Clock.h"

#include <QPointer>
#include <QSet>
#include <QTime>
#include <QWidget>
#include <functional>

class StenoLineModel;
class StenoText;
class StenoToolRow;
#include "transcript/ui/StenoView.h"
class MobileLineObject;

class Steno : public QWidget, public StenoListener {
    Q_OBJECT
public:
    static constexpr int kLinesPerPage = 28;
    // A history that has not come after this long is given up.
    static constexpr int kHistoryTimeoutMs = 15000;
    // Lines buffered while the history is pending, at most.
    static constexpr int kMaxBuffered = 20000;

    explicit Steno(StenoView *owner = nullptr, QWidget *parent = nullptr);
    ~Steno() override;

    StenoText *st_Main;
    StenoToolRow *connBtn_hb;
    StenoLineModel *rows() const;
    StenoView *owner() const { return m_owner; }

    int maxLineCount() const { return m_maxLine; }
    void setMaxLineCount(int n) { m_maxLine = qMax(1, n); }
    bool autoScroll() const;

    // Source of the local time of day; tests fix it.
    void setTimeSource(std::function<QTime()> now) { m_now = std::move(now); }

    // ---- the feeds ----
    void latestInfo(const QString &timeText, int xtime, int lineNumber, int page) override;
    void updateLineData(const QString &text) override;
    void lineAdd(const LineObject &line) override;
    void lineRmv() override;
    void historyLineData(const QList<LineObject> &lines) override;
    // The list from row `from` on rebuilt from lines[from..] by the history's
    // rule, the rows above kept (a hand-over in steps).
    void historyLineDataFrom(const QList<LineObject> &lines, qsizetype from) override;
    void globalReplace(const QString &find, const QString &replacement) override;
    void sectionalReplace(int begin, int end, const QList<LineObject> &lines) override;
    // The keyed forms the media server's calls carry.
    void lineAdd(const amf::Value &record);
    void historyLineData(const amf::Value &records);

    void addLiveLine();
    void clearStenoText();
    void resetGuestFeed();

    // The history has been asked for: finished lines wait for it. It ends
    // with historyLineData, historyFault or the timeout, whichever is first.
    void beginHistory();
    bool historyPending() const { return m_histBuild; }
    // Counts the history requests: an answer is applied only while the
    // request it answers is still the pending one.
    quint64 historyRequest() const { return m_histRequest; }
    bool awaitsHistory(quint64 request) const { return m_histBuild && request == m_histRequest; }
    // The history is no longer wanted (the transcript right was withdrawn):
    // the pending state ends and what waited for it is dropped.
    void cancelHistory() { endHistory(); }
    int bufferedCount() const { return int(m_buffer.size()); }
    // The history call failed: the buffered lines show as they are.
    void historyFault();

    void showSaveNotice();

    // The live text last applied and the counters (for tests and the pane).
    QString lastBuffer() const { return m_lastBuffer; }
    int counterPage() const { return m_page; }
    int counterLine() const { return m_lnum; }

protected:
    void resizeEvent(QResizeEvent *e) override;

signals:
    // The rows changed in a way that may move the end of the list.
    void transcriptChanged();

private:
    MobileLineObject rowOf(const LineObject &line) const;
    // A new live row; `afterClear` guesses its numbers as for an empty list.
    MobileLineObject liveRow(bool afterClear = false) const;
    void fixTime(LineObject &line) const;
    QString nowText() const;
    void scrollSoon();
    void endHistory();
    // The marks stored for this transcript, by row position (may be empty).
    amf::Value storedMarks() const;
    bool storesMarks() const;
    // A finished row: time fixed, numbered by the counters (which it moves).
    MobileLineObject numberedRow(const LineObject &line, bool marked);
    void storeMark(int row, bool marked);
    void storeMovedMarks(const QList<std::pair<quint64, int>> &before);
    QList<std::pair<quint64, int>> markedRows() const;

    QPointer<StenoView> m_owner;
    std::function<QTime()> m_now;
    int m_maxLine = kLinesPerPage;
    int m_page = 0;
    int m_lnum = 0;
    QString m_latestTime;
    int m_latestXtime = 0;
    int m_latestPage = 0;
    int m_latestLine = 0;
    QString m_lastBuffer;
    bool m_histBuild = false;
    quint64 m_histRequest = 0;
    QList<LineObject> m_buffer;
    // Rows that a withdrawn marked live row left its mark to.
    QSet<quint64> m_restoreMarks;
    clk::Timer m_histTimer;
    bool m_scrollPending = false;
};
