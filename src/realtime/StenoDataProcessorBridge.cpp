// The Bridge protocol of StenoDataProcessor: text bytes and commands framed
// as STX, a letter, the letter's data and one closing byte.
#include "StenoDataProcessor.h"

#include "StenoListener.h"

namespace {

constexpr quint8 STX = 2;
constexpr quint8 ETX = 3;

int timeCode(const QByteArray &d, int at)
{
    auto b = [&](int i) { return int(quint8(d[at + i])); };
    return b(0) * 360000 + b(1) * 6000 + b(2) * 100 + b(3);
}

} // namespace

void StenoDataProcessor::bridgeDataHandler(QByteArrayView packet, qsizetype start)
{
    const QByteArray &codes = fold(packet.sliced(qBound<qsizetype>(0, start, packet.size())));
    const char *p = codes.constData();
    const qsizetype n = codes.size();
    for (qsizetype i = 0; i < n;) {
        if (!m_inCmd && p[i] != char(STX) && (!m_live || m_refreshing)) {
            // Text that is reported to no one: the first byte as usual (it
            // ends the pending commands), the rest of the run in one step.
            bridgeText(quint8(p[i++]));
            const qsizetype from = i;
            while (i < n && p[i] != char(STX)) {
                ++i;
            }
            m_line.buf.append(p + from, qMin(i - from, qMax<qsizetype>(0, kMaxLineCodes - m_line.buf.size())));
            m_overflow = m_overflow || m_line.buf.size() >= kMaxLineCodes;
            continue;
        }
        bridgeCode(quint8(p[i++]));
    }
    m_bridge = true;
    endOfPacket(packet.size());
}

int StenoDataProcessor::bridgeDataNeeded() const
{
    switch (m_cmdLetter) {
    case 'P': return 2;
    case 'N': return 1;
    case 'F': return 1;
    case 'T': return 4;
    case 'R': return 8;
    default: return 0;
    }
}

void StenoDataProcessor::bridgeCode(quint8 c)
{
    if (!m_inCmd) {
        if (c == STX) {
            m_inCmd = true;
            m_haveLetter = false;
            m_cmdData.resize(0);
        } else {
            bridgeText(c);
        }
        return;
    }
    if (!m_haveLetter) {
        m_haveLetter = true;
        m_cmdLetter = char(c);
        return;
    }

    bool closing;
    if (m_cmdLetter == 'G') {
        // L1, find text, L2, replacement; then only an ETX closes, and any
        // other byte before it belongs to the replacement.
        const qsizetype n = m_cmdData.size();
        closing = false;
        if (n >= 1) {
            const int l1 = quint8(m_cmdData[0]);
            if (n >= 2 + l1) {
                const int l2 = quint8(m_cmdData[1 + l1]);
                closing = n >= 2 + l1 + l2 && c == ETX;
            }
        }
    } else {
        closing = m_cmdData.size() >= bridgeDataNeeded();
    }
    if (!closing) {
        m_cmdData.append(char(c));
        return;
    }
    bridgeCommand();
    m_inCmd = false;
    m_haveLetter = false;
    m_cmdLetter = 0;
    m_cmdData.resize(0);
}

void StenoDataProcessor::bridgeText(quint8 c)
{
    if (m_cmdBuf != 0) {
        m_cmdBuf = 0;
        m_notify = true;
    }
    if (!lineHasRoom()) {
        return;
    }
    m_line.buf.append(char(c));
    if (!m_refreshing && m_live) {
        if (m_notify) {
            // A line number or page that no command has set yet is the
            // counter's, as the store step will fill it in.
            m_control.latestInfo(m_line.tmx, m_line.xtm, m_line.lct ? m_line.lct : m_lineCount,
                                 m_line.pgn ? m_line.pgn : m_pageNo);
            m_notify = false;
        }
        m_control.updateLineData(QString::fromLatin1(m_line.buf));
    }
}

void StenoDataProcessor::lineEndingRule(quint8 letter)
{
    if (m_cmdBuf == 0 || (m_cmdBuf & letter)) {
        storeLine();
    }
    m_cmdBuf |= letter;
}

void StenoDataProcessor::bridgeCommand()
{
    const QByteArray &d = m_cmdData;
    switch (m_cmdLetter) {
    case 'P':
        lineEndingRule(PendingP);
        m_pageNo = quint8(d[0]) | (quint8(d[1]) << 8);
        m_lineCount = 1;
        m_line.pgn = m_pageNo;
        break;
    case 'N':
        lineEndingRule(PendingN);
        m_line.lct = quint8(d[0]);
        break;
    case 'F':
        lineEndingRule(PendingF);
        break;
    case 'T': {
        // The four values in decimal, two digits at least, joined by ":";
        // the first eight characters of that.
        char t[16];
        int k = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = quint8(d[i]);
            if (i) {
                t[k++] = ':';
            }
            if (v >= 100) {
                t[k++] = char('0' + v / 100);
            }
            t[k++] = char('0' + v / 10 % 10);
            t[k++] = char('0' + v % 10);
        }
        m_line.tmx = QString::fromLatin1(t, qMin(k, 8));
        m_line.xtm = timeCode(d, 0);
        break;
    }
    case 'D':
        bridgeDelete();
        break;
    case 'G':
        bridgeGlobalReplace();
        break;
    case 'R':
        m_refreshBegin = timeCode(d, 0);
        m_refreshEnd = timeCode(d, 4);
        m_refreshing = true;
        break;
    case 'E':
        bridgeRefreshEnd();
        break;
    default:
        break;
    }
}

void StenoDataProcessor::bridgeDelete()
{
    if (!m_line.buf.isEmpty()) {
        m_line.buf.chop(1);
    } else if (reopenLast(true) && m_live) {
        m_control.lineRmv();
    }
    if (m_live) {
        m_control.updateLineData(QString::fromLatin1(m_line.buf));
    }
}

void StenoDataProcessor::bridgeGlobalReplace()
{
    const QByteArray &d = m_cmdData;
    if (d.contains("{FILENAME")) {
        return;
    }
    const int l1 = quint8(d[0]);
    const QString find = QString::fromLatin1(d.mid(1, l1));
    const QString replacement = QString::fromLatin1(d.mid(2 + l1));
    for (qsizetype i = 0; i < m_doc.size(); ++i) {
        if (m_doc[i].replace(find, replacement)) {
            changedFrom(i);
        }
    }
    if (m_live) {
        m_control.globalReplace(find, replacement);
    }
}

void StenoDataProcessor::bridgeRefreshEnd()
{
    if (m_saved) {
        QList<LineObject> forDocument;
        if (!m_saved->dropped) {
            // Store the open line as the last replacement, then carry on
            // writing the line that was open when the refresh began.
            storeLine();
            m_line = m_saved->line;
            forDocument = m_rplData;
        } else {
            // The open line stands in for the control's live row, which lay
            // in the range; the document keeps it open rather than finished.
            forDocument = m_rplData;
            if (m_live) {
                m_rplData.append(recordOf(m_line));
            }
        }
        if (m_live) {
            m_control.sectionalReplace(m_refreshBegin, m_refreshEnd, m_rplData);
        }
        m_saved.reset();

        // The same half-open range [begin, end) as the control removes.
        qsizetype insertAt = -1;
        for (qsizetype i = m_doc.size() - 1; i >= 0; --i) {
            const int x = m_doc[i].xtime();
            if (x >= m_refreshBegin && x < m_refreshEnd) {
                m_doc.removeAt(i);
                insertAt = i;
            }
        }
        if (insertAt < 0) {
            insertAt = m_doc.size();
        }
        changedFrom(insertAt);
        for (const LineObject &l : forDocument) {
            m_doc.insert(insertAt++, l);
        }
        m_rplData.clear();
    }
    m_refreshing = false;
}
