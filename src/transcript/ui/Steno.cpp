#include "Steno.h"

#include "StenoLineModel.h"
#include "StenoText.h"
#include "StenoToolRow.h"
#include "StenoView.h"
#include "transcript/MobileLineObject.h"
#include "transcript/SavedTranscripts.h"

#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {
// What sectionalReplace matches a replaced marked line by: its page, line
// and time code (page and line alone repeat on a page of more than 28).
QString markKey(const LineObject &l)
{
    return QStringLiteral("%1.%2.%3").arg(l.page()).arg(l.lnum()).arg(l.xtime());
}
} // namespace

Steno::Steno(StenoView *owner, QWidget *parent)
    : QWidget(parent), st_Main(new StenoText(this)), m_owner(owner), m_now([] { return QTime::currentTime(); })
{
    st_Main->setObjectName(QStringLiteral("st_Main"));
    connBtn_hb = new StenoToolRow(st_Main, this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(connBtn_hb);
    col->addWidget(st_Main, 1);
    connect(st_Main, &StenoText::rowTapped, this, &Steno::storeMark);
    // The restore button floats over the list: in full screen the row is
    // hidden and the button is the way back.
    connBtn_hb->fullScreenRestore_btn->setParent(this);
    connBtn_hb->fullScreenRestore_btn->setVisible(false);
    if (owner) {
        connBtn_hb->onSave = [this] {
            if (m_owner) {
                m_owner->saveTranscript();
            }
        };
        connBtn_hb->onFullscreen = [this] {
            if (m_owner) {
                m_owner->onFullscreenClick();
            }
        };
        connect(owner, &StenoView::fullScreenChanged, connBtn_hb, &StenoToolRow::setFullScreenShown);
    }
}

Steno::~Steno() = default;

void Steno::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    QWidget *restore = connBtn_hb->fullScreenRestore_btn;
    restore->adjustSize();
    restore->move(width() - restore->width() - 24, 8);
    restore->raise();
}

StenoLineModel *Steno::rows() const
{
    return st_Main->rows();
}

bool Steno::autoScroll() const
{
    return connBtn_hb->autoScroll();
}

QString Steno::nowText() const
{
    return m_now().toString(QStringLiteral("HH:mm:ss"));
}

void Steno::fixTime(LineObject &line) const
{
    if (!line.hasTimestamp() || line.timestamp() == QLatin1String("00:00:00")) {
        line.setTimestamp(nowText());
    }
}

MobileLineObject Steno::rowOf(const LineObject &line) const
{
    MobileLineObject row{amf::Value()};
    static_cast<LineObject &>(row) = line;
    return row;
}

void Steno::scrollSoon()
{
    emit transcriptChanged();
    if (!autoScroll() || m_scrollPending) {
        return;
    }
    // While auto scroll is on the list's bar follows the end: a list that
    // shows its end has moved with the change already.
    const QScrollBar *bar = st_Main->verticalScrollBar();
    if (bar->value() == bar->maximum() && !bar->isSliderDown()) {
        return;
    }
    m_scrollPending = true;
    clk::Clock::instance().defer(
        [this] {
            m_scrollPending = false;
            st_Main->scrollToBottom();
        },
        this);
}

void Steno::latestInfo(const QString &timeText, int xtime, int lineNumber, int page)
{
    m_latestTime = timeText;
    m_latestXtime = xtime;
    m_latestLine = lineNumber;
    m_latestPage = page;
}

MobileLineObject Steno::liveRow(bool afterClear) const
{
    MobileLineObject row{amf::Value()};
    const StenoLineModel *m = rows();
    if (m_latestLine != 0) {
        row.setLnum(m_latestLine);
        row.setPage(m_latestPage);
        row.setXtime(m_latestXtime);
        row.setTimestamp(m_latestTime);
    } else {
        // Guessed from the last finished row until the sender's numbers come.
        if (afterClear || m->isEmpty()) {
            row.setLnum(1);
            row.setPage(1);
            row.setXtime(1);
        } else {
            const MobileLineObject &above = m->last();
            row.setLnum(above.lnum() + 1);
            row.setPage(above.page());
            row.setXtime(above.xtime() + 1);
        }
        row.setTimestamp(nowText());
    }
    return row;
}

void Steno::addLiveLine()
{
    rows()->append(liveRow());
}

void Steno::updateLineData(const QString &text)
{
    StenoLineModel *m = rows();
    if (m->isEmpty()) {
        return;
    }
    const QString t = MobileLineObject::rtrim(text);
    if (t == m_lastBuffer) {
        return;
    }
    MobileLineObject row{amf::Value()};
    row.setRawdata(t);
    row.setLnum(m_latestLine);
    row.setPage(m_latestPage);
    row.setXtime(m_latestXtime);
    row.setTimestamp(m_latestTime);
    row.setMarked(m->last().marked());
    m->replaceAt(m->length() - 1, row);
    m_lastBuffer = t;
}

void Steno::lineAdd(const amf::Value &record)
{
    lineAdd(LineObject(record));
}

void Steno::lineAdd(const LineObject &line)
{
    if (m_histBuild) {
        if (m_buffer.size() >= kMaxBuffered) {
            // A history this late is given up rather than buffering without end.
            historyFault();
        } else {
            m_buffer.append(line);
            return;
        }
    }
    StenoLineModel *m = rows();
    if (m->isEmpty()) {
        addLiveLine();
    }
    const int live = m->length() - 1;
    MobileLineObject row = numberedRow(line, m->at(live).marked());
    if (m_lnum > m_maxLine) {
        ++m_page;
        m_lnum = 1;
    }
    if (m_restoreMarks.remove(m->identityAt(live))) {
        row.setMarked(true);
    }
    m->replaceAt(live, row);
    addLiveLine();
    scrollSoon();
}

void Steno::lineRmv()
{
    StenoLineModel *m = rows();
    if (m->length() <= 1) {
        // Nothing above the live row: it only loses its text.
        m->removeAll();
        addLiveLine();
        return;
    }
    const int live = m->length() - 1;
    if (m->at(live).marked()) {
        m_restoreMarks.insert(m->identityAt(live - 1));
    }
    m->removeAt(live);
    const MobileLineObject &now = m->last();
    m_page = now.page();
    m_lnum = now.lnum();
    scrollSoon();
}

void Steno::clearStenoText()
{
    m_page = 0;
    m_lnum = 0;
    rows()->removeAll();
    addLiveLine();
    emit transcriptChanged();
}

void Steno::resetGuestFeed()
{
    clearStenoText();
    m_histBuild = false;
    m_histTimer.stop();
    m_buffer.clear();
}

void Steno::beginHistory()
{
    if (m_histBuild) {
        return;
    }
    m_histBuild = true;
    ++m_histRequest;
    m_histTimer = clk::Clock::instance().singleShot(kHistoryTimeoutMs, [this] { historyFault(); }, this);
}

void Steno::historyFault()
{
    if (!m_histBuild) {
        return;
    }
    // Show what waited, above the live row, in arrival order.
    const QList<LineObject> waiting = std::exchange(m_buffer, {});
    endHistory();
    for (const LineObject &l : waiting) {
        lineAdd(l);
    }
}

void Steno::endHistory()
{
    m_histBuild = false;
    m_histTimer.stop();
    m_buffer.clear();
}

void Steno::historyLineData(const amf::Value &records)
{
    QList<LineObject> lines;
    if (records.isList()) {
        lines.reserve(records.size());
        for (int i = 0; i < records.size(); ++i) {
            lines.append(LineObject(records.at(i)));
        }
    }
    historyLineData(lines);
}

void Steno::historyLineData(const QList<LineObject> &lines)
{
    // As a clear, then every row at once (one model reset).
    const MobileLineObject live = liveRow(true);
    const amf::Value marks = storedMarks();
    m_page = 1;
    m_lnum = 1;
    QList<MobileLineObject> built;
    built.reserve(lines.size() + m_buffer.size());
    for (int k = 0; k < lines.size(); ++k) {
        built.append(numberedRow(lines.at(k), marks.contains(QString::number(k))));
    }
    if (!m_buffer.isEmpty()) {
        QSet<QString> shown;
        auto key = [](const MobileLineObject &r) { return r.text() + QChar(u'\x1f') + r.timeStamp(); };
        for (const MobileLineObject &r : built) {
            shown.insert(key(r));
        }
        for (const LineObject &l : std::as_const(m_buffer)) {
            LineObject rec = l;
            fixTime(rec);
            MobileLineObject row = rowOf(rec);
            const QString k = key(row);
            if (!shown.contains(k)) {
                shown.insert(k);
                built.append(std::move(row));
            }
        }
    }
    built.append(live);
    rows()->setRows(std::move(built));
    endHistory();
    scrollSoon();
}

amf::Value Steno::storedMarks() const
{
    if (m_owner && m_owner->st_Save && !m_owner->s_HighlightID.isEmpty()
        && m_owner->st_Save->hasHighlights(m_owner->s_HighlightID)) {
        return m_owner->st_Save->getAllHighlights(m_owner->s_HighlightID);
    }
    return amf::Value::record();
}

bool Steno::storesMarks() const
{
    return m_owner && m_owner->st_Save && !m_owner->s_HighlightID.isEmpty();
}

MobileLineObject Steno::numberedRow(const LineObject &line, bool marked)
{
    LineObject rec = line;
    fixTime(rec);
    MobileLineObject row = rowOf(rec);
    if (m_page != row.page()) {
        m_page = row.page();
        m_lnum = 1;
    }
    row.setLnum(m_lnum);
    row.setMarked(marked);
    ++m_lnum;
    return row;
}

void Steno::historyLineDataFrom(const QList<LineObject> &lines, qsizetype from)
{
    StenoLineModel *m = rows();
    const int finished = m->length() - 1; // the rows above the live row
    if (from <= 0 || finished <= 0 || m_histBuild || !m_buffer.isEmpty()) {
        historyLineData(lines);
        return;
    }
    // The rows above `from` stay as they are, and so do the counters they
    // left: every row is numbered and marked as one rebuild would do it.
    const int at = int(qMin<qsizetype>(from, finished));
    const amf::Value marks = storedMarks();
    const bool stored = storesMarks();
    auto markAt = [&](int k) {
        return stored ? marks.contains(QString::number(k)) : k < m->length() && m->at(k).marked();
    };
    m_page = m->at(at - 1).page();
    m_lnum = m->at(at - 1).lnum() + 1;
    // Rows from `at` on, the live row included, become the new rows and a
    // new live row: replaced in place, then appended or cut at the end, so
    // that no row below moves (the keyword positions stay put).
    QList<MobileLineObject> wanted;
    wanted.reserve(lines.size() - at + 1);
    for (qsizetype k = at; k < lines.size(); ++k) {
        wanted.append(numberedRow(lines.at(k), markAt(int(k))));
    }
    MobileLineObject live = liveRow(true);
    // It shows the text last applied, so that the next change compares right,
    // and keeps its mark while it stays where it was (a rebuild's live row
    // has none).
    live.setRawdata(m_lastBuffer);
    live.setMarked(at + wanted.size() == finished && m->last().marked());
    wanted.append(live);
    const int old = m->length() - at;
    const int common = int(qMin<qsizetype>(old, wanted.size()));
    for (int i = 0; i < common; ++i) {
        m->replaceAt(at + i, wanted.at(i));
    }
    if (wanted.size() > common) {
        m->insertRows(at + common, wanted.mid(common));
    }
    for (int i = m->length() - 1; i >= at + int(wanted.size()); --i) {
        m->removeAt(i);
    }
    scrollSoon();
}

void Steno::globalReplace(const QString &find, const QString &replacement)
{
    StenoLineModel *m = rows();
    for (int i = 0; i < m->length(); ++i) {
        if (m->at(i).rawdata().contains(find)) {
            m->update(i, [&](MobileLineObject &r) { r.replace(find, replacement); });
        }
    }
    scrollSoon();
}

QList<std::pair<quint64, int>> Steno::markedRows() const
{
    QList<std::pair<quint64, int>> out;
    const StenoLineModel *m = rows();
    for (int i = 0; i < m->length(); ++i) {
        if (m->at(i).marked()) {
            out.append({m->identityAt(i), i});
        }
    }
    return out;
}

void Steno::sectionalReplace(int begin, int end, const QList<LineObject> &lines)
{
    StenoLineModel *m = rows();
    const bool storing = m_owner && m_owner->st_Save && !m_owner->s_HighlightID.isEmpty();
    const auto before = storing ? markedRows() : QList<std::pair<quint64, int>>();
    QSet<QString> removedMarks;
    int at = -1;
    bool liveRemoved = false;
    for (int i = m->length() - 1; i >= 0; --i) {
        const MobileLineObject &r = m->at(i);
        if (r.xtime() >= begin && r.xtime() < end) {
            if (r.marked()) {
                removedMarks.insert(markKey(r));
            }
            liveRemoved = liveRemoved || i == m->length() - 1;
            m->removeAt(i);
            at = i;
        }
    }
    if (at < 0) {
        at = qMax(0, m->length() - 1);
    }
    QList<MobileLineObject> add;
    add.reserve(lines.size());
    for (const LineObject &l : lines) {
        LineObject rec = l;
        fixTime(rec);
        MobileLineObject row = rowOf(rec);
        row.setMarked(removedMarks.contains(markKey(row)));
        add.append(std::move(row));
    }
    // The live row stays last: when the range took it, the last replacement
    // line (the line being written) takes its place at the end, below any
    // finished rows that follow the range.
    std::optional<MobileLineObject> live;
    if (liveRemoved && !add.isEmpty()) {
        live = add.takeLast();
    }
    m->insertRows(at, add);
    if (live) {
        m->append(*live);
    } else if (liveRemoved || m->isEmpty()) {
        addLiveLine();
    }
    if (storing) {
        storeMovedMarks(before);
    }
    scrollSoon();
}

void Steno::storeMovedMarks(const QList<std::pair<quint64, int>> &before)
{
    // Stored marks are kept by position: move each to where its line is now.
    SavedTranscripts *store = m_owner->st_Save;
    const QString &id = m_owner->s_HighlightID;
    QSet<int> was;
    for (const auto &[ident, pos] : before) {
        was.insert(pos);
    }
    QSet<int> now;
    for (const auto &[ident, pos] : markedRows()) {
        now.insert(pos);
    }
    for (int pos : was) {
        if (!now.contains(pos)) {
            store->saveHighlight(id, pos, false);
        }
    }
    for (int pos : now) {
        if (!was.contains(pos)) {
            store->saveHighlight(id, pos, true);
        }
    }
}

void Steno::storeMark(int row, bool marked)
{
    if (!m_owner) {
        return;
    }
    if (marked) {
        m_owner->hasHighlights = true;
    }
    if (m_owner->st_Save && !m_owner->s_HighlightID.isEmpty()) {
        m_owner->st_Save->saveHighlight(m_owner->s_HighlightID, row, marked);
    }
}

void Steno::showSaveNotice()
{
    connBtn_hb->showSaveNotice();
}
