#include "StenoDataProcessor.h"

#include "StenoListener.h"

namespace {

constexpr int kLinesPerPage = 28;

QString twoDigits(int n)
{
    return LineObject::zeroFill(n, 2);
}

QString timeText(int h, int m, int s)
{
    return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
}

// The leading run of digits in `base`, as a number; none gives 0.
int leadingNumber(const QByteArray &text, int base)
{
    int n = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') {
            d = ch - '0';
        } else if (base == 16 && ch >= 'a' && ch <= 'f') {
            d = ch - 'a' + 10;
        } else if (base == 16 && ch >= 'A' && ch <= 'F') {
            d = ch - 'A' + 10;
        } else {
            break;
        }
        n = n * base + d;
    }
    return n;
}

} // namespace

StenoDataProcessor::StenoDataProcessor(StenoListener &control)
    : m_control(control), m_now([] { return QTime::currentTime(); })
{
    resetDoc();
}

void StenoDataProcessor::setTimeSource(std::function<QTime()> now)
{
    m_now = std::move(now);
}

QString StenoDataProcessor::now() const
{
    const QTime t = m_now();
    return timeText(t.hour(), t.minute(), t.second());
}

void StenoDataProcessor::resetDoc()
{
    m_doc.clear();
    m_line = OpenLine();
    m_saved.reset();
    m_rplData.clear();
    m_skipKind = 0;
    m_skipCount = 0;
    m_skipText.clear();
    m_inCmd = false;
    m_haveLetter = false;
    m_cmdLetter = 0;
    m_cmdData.clear();
    m_notify = false;
    m_refreshing = false;
    m_refreshBegin = 0;
    m_refreshEnd = 0;
    m_heldLead.reset();
    m_lineCount = 1;
    m_pageNo = 1;
    m_cmdBuf = QStringList{QStringLiteral("K")};
    m_control.latestInfo(now(), 0, 1, 1);
}

const QByteArray &StenoDataProcessor::fold(QByteArrayView bytes)
{
    m_codes.resize(0);
    m_codes.reserve(bytes.size() + 1);
    qsizetype i = 0;
    if (m_heldLead && !bytes.isEmpty()) {
        m_codes.append(char(((*m_heldLead & 0x03) << 6) | (quint8(bytes[0]) & 0x3F)));
        m_heldLead.reset();
        i = 1;
    }
    const qsizetype n = bytes.size();
    const char *p = bytes.data();
    for (; i < n; ++i) {
        const quint8 b = quint8(p[i]);
        if (b < 192) {
            m_codes.append(char(b));
        } else if (i + 1 < n) {
            m_codes.append(char(((b & 0x03) << 6) | (quint8(p[i + 1]) & 0x3F)));
            ++i;
        } else {
            m_heldLead = b;
        }
    }
    return m_codes;
}

void StenoDataProcessor::endOfPacket(qsizetype packetSize, const QString &openText)
{
    if (!m_live && packetSize < 16) {
        m_control.historyLineData(m_doc);
        m_control.updateLineData(openText);
    }
}

LineObject StenoDataProcessor::recordOf(const OpenLine &l) const
{
    LineObject r;
    r.setRawdata(QString::fromLatin1(l.buf));
    r.setTimestamp(l.tmx);
    r.setPage(l.pgn);
    r.setLnum(l.lct);
    r.setXtime(l.xtm);
    return r;
}

void StenoDataProcessor::storeLine()
{
    if (m_line.tmx.isEmpty()) m_line.tmx = now();
    if (m_line.pgn == 0) m_line.pgn = m_pageNo;
    if (m_line.lct == 0) m_line.lct = m_lineCount;

    if (!m_refreshing) {
        m_doc.append(recordOf(m_line));
        if (m_live) {
            m_control.lineAdd(m_doc.constLast());
        }
    } else if (m_rplData.isEmpty() && !m_saved) {
        // The line that was open when the refresh began: kept aside, and
        // dropped at the end when it lies inside the refreshed range.
        m_saved = SavedLine{m_line, m_line.xtm >= m_refreshBegin && m_line.xtm < m_refreshEnd};
    } else {
        m_rplData.append(recordOf(m_line));
    }

    m_cmdBuf.clear();
    m_line = OpenLine();
    ++m_lineCount;
}

bool StenoDataProcessor::reopenLast(bool takeXtime)
{
    if (m_doc.isEmpty()) {
        return false;
    }
    const LineObject last = m_doc.takeLast();
    m_line.tmx = last.hasTimestamp() ? last.timestamp() : QString();
    m_line.pgn = last.page();
    m_line.lct = last.lnum();
    if (takeXtime) {
        m_line.xtm = last.xtime();
    }
    m_line.buf = last.rawdata().toLatin1();
    m_line.buf.chop(1);
    m_pageNo = last.page();
    return true;
}

QString StenoDataProcessor::caseviewDisplay(const QByteArray &codes)
{
    QString out;
    out.reserve(codes.size());
    for (char ch : codes) {
        const quint8 c = quint8(ch);
        if (c >= 32 && c <= 248) {
            out.append(QChar(c));
        }
    }
    return out;
}

QString StenoDataProcessor::plusOneSecond(const QString &t)
{
    const QStringList parts = t.split(u':');
    auto part = [&](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    int h = part(0), m = part(1), s = part(2) + 1;
    if (s > 59) { s = 0; ++m; }
    if (m > 59) { m = 0; ++h; }
    if (h > 23) { h = 0; }
    return timeText(h, m, s);
}

QString StenoDataProcessor::dosTimeText(const QByteArray &d)
{
    const QByteArray ordered = d.mid(2, 2) + d.left(2);
    const int word = leadingNumber(ordered, 16);
    return timeText((word >> 11) & 0x1F, (word >> 5) & 0x3F, (word & 0x1F) * 2);
}

void StenoDataProcessor::processCaseview(QByteArrayView packet, qsizetype start)
{
    const QByteArray &codes = fold(packet.sliced(qBound<qsizetype>(0, start, packet.size())));
    for (char ch : codes) {
        caseviewCode(quint8(ch));
    }
    endOfPacket(packet.size(), m_live || packet.size() >= 16 ? QString() : caseviewDisplay(m_line.buf));
}

void StenoDataProcessor::caseviewCode(quint8 c)
{
    if (m_skipCount > 0) {
        if (m_skipKind == 1) {
            m_line.buf.append(char(31));
            m_skipText.append(char(c));
        } else if (m_skipKind == 2) {
            m_skipText.append(char(c));
        }
        if (--m_skipCount == 0) {
            applySkip();
        }
        return;
    }

    switch (c) {
    case 249:
        m_line.buf.append(char(31));
        m_skipKind = 1;
        m_skipCount = 4;
        return;
    case 10:
    case 250: case 251: case 252: case 253: case 254: case 255: {
        m_line.buf.append('\n');
        const QString next = plusOneSecond(m_line.tmx.contains(u':') ? m_line.tmx : now());
        storeLine();
        if (m_lineCount > kLinesPerPage) {
            ++m_pageNo;
            m_lineCount = 1;
        }
        m_control.latestInfo(next, 0, m_lineCount, m_pageNo);
        return;
    }
    case 12:
    case 27:
        m_skipKind = 2;
        m_skipCount = 4;
        return;
    case 14:
        m_skipKind = 0;
        m_skipCount = 13;
        return;
    case 15:
        m_skipKind = 0;
        m_skipCount = 8;
        return;
    case 8:
        if (!m_line.buf.isEmpty()) {
            m_line.buf.chop(1);
        } else if (reopenLast(false)) {
            m_lineCount = m_line.lct;
            if (m_live) {
                m_control.lineRmv();
                m_control.latestInfo(m_line.tmx, m_line.xtm, m_line.lct, m_pageNo);
            }
        }
        break;
    default:
        m_line.buf.append(char(c));
        break;
    }
    if (m_live) {
        m_control.updateLineData(caseviewDisplay(m_line.buf));
    }
}

void StenoDataProcessor::applySkip()
{
    if (m_skipKind == 1) {
        m_line.tmx = dosTimeText(m_skipText);
    } else if (m_skipKind == 2) {
        const int n = leadingNumber(m_skipText, 10);
        if (m_pageNo > n) {
            ++m_pageNo;
        } else {
            m_pageNo = n;
        }
        m_line.pgn = m_pageNo;
        m_lineCount = 1;
    }
    m_skipText.clear();
}
