/*
 * Turns the bytes of a transcript feed into line records and reports them to a listener.
 * processCaseview folds a packet into one-byte codes and runs them through caseviewCode, which
 * grows the open line in m_line, gathers the arguments of longer commands and ends lines through
 * storeLine. Finished lines collect in m_doc; outside live mode handOver reports them in bulk, in
 * live mode they are reported as they come. The state between packets is kept in members, so a
 * command or a two-byte character may be split across packets, which must therefore arrive in
 * order. resetDoc starts a new document.
 */
#include "StenoDataProcessor.h"

#include "StenoListener.h"

#include <QDateTime>
#include <array>
#include <cstring>

namespace {

constexpr int kLinesPerPage = 28;

QString twoDigits(int n)
{
    return LineObject::zeroFill(n, 2);
}

QString timeText(int h, int m, int s)
{
    if (h < 0 || h > 99 || m < 0 || m > 99 || s < 0 || s > 99) {
        return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s);
    }
    const char16_t t[8] = {char16_t(u'0' + h / 10), char16_t(u'0' + h % 10), u':', char16_t(u'0' + m / 10),
                           char16_t(u'0' + m % 10), u':', char16_t(u'0' + s / 10), char16_t(u'0' + s % 10)};
    return QString(reinterpret_cast<const QChar *>(t), 8);
}

// The length of the leading run of codes 32 to 127
// in p[0..n), eight bytes at a time: most of a transcript is such text.
qsizetype asciiRun(const char *p, qsizetype n)
{
    constexpr quint64 kHigh = 0x8080808080808080ULL;
    constexpr quint64 kSpace = 0x2020202020202020ULL;
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        // Tests eight bytes at once. Subtracting 32 from each sets the high bit of a byte below
        // 32: 10 becomes 0xEA, while 65 becomes 0x21. A borrow can mark the neighbour of such a
        // byte as well, which only ends this loop in a block that had to end it anyway.
        quint64 x;
        std::memcpy(&x, p + i, 8);
        // A byte of 128 or more, or one below 32, ends the run.
        if ((x & kHigh) || ((x - kSpace) & ~x & kHigh)) {
            break;
        }
    }
    // Finds the exact end within the block that stopped the loop, and covers the last bytes when
    // fewer than eight remain.
    while (i < n && quint8(p[i]) >= 32 && quint8(p[i]) < 128) {
        ++i;
    }
    return i;
}

// Caseview codes that are plain text: everything but the codes with an action.
constexpr std::array<bool, 256> kCaseviewText = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) {
        // The same codes as the cases of caseviewCode. One added there must be left out here too,
        // or history mode would store it as text.
        t[c] = !(c == 8 || c == 10 || c == 12 || c == 14 || c == 15 || c == 27 || c >= 249);
    }
    return t;
}();

// The leading run of digits in `base`, as a number; none gives 0.
int leadingNumber(QByteArrayView text, int base)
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

// The local time of day. The zone's offset is asked once a minute: asking
// for the local time reads the zone file's status every time (a system call
// per line of a backlog without time codes).
std::function<QTime()> localTimeOfDay()
{
    return [minute = qint64(-1), offsetMs = qint64(0)]() mutable {
        const qint64 ms = QDateTime::currentMSecsSinceEpoch();
        if (ms / 60000 != minute) {
            minute = ms / 60000;
            offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000;
        }
        constexpr qint64 kDay = 86400000;
        return QTime::fromMSecsSinceStartOfDay(int(((ms + offsetMs) % kDay + kDay) % kDay));
    };
}

} // namespace

StenoDataProcessor::StenoDataProcessor(StenoListener &control)
    : m_control(control), m_now(localTimeOfDay())
{
    // Calls m_now and the listener, so both must be usable before construction ends.
    resetDoc();
}

void StenoDataProcessor::setTimeSource(std::function<QTime()> now)
{
    m_now = std::move(now);
}

QString StenoDataProcessor::now() const
{
    const QTime t = m_now();
    const int second = t.msecsSinceStartOfDay() / 1000;
    if (second != m_nowSecond || m_nowText.isEmpty()) {
        m_nowSecond = second;
        m_nowText = timeText(t.hour(), t.minute(), t.second());
    }
    return m_nowText;
}

void StenoDataProcessor::resetDoc()
{
    // m_live and m_bridge are not touched here, so the mode carries over into the new document.
    m_doc.clear();
    m_doc.squeeze();
    m_handedOver = false;
    m_changedFrom = 0;
    m_shownLines = 0;
    m_line = OpenLine();
    m_overflow = false;
    m_docFull = false;
    m_saved.reset();
    m_rplData.clear();
    m_skipKind = 0;
    m_skipCount = 0;
    m_skipLen = 0;
    m_inCmd = false;
    m_haveLetter = false;
    m_cmdLetter = 0;
    m_cmdData.resize(0);
    m_notify = false;
    m_refreshing = false;
    m_refreshBegin = 0;
    m_refreshEnd = 0;
    m_heldLead.reset();
    m_lineCount = 1;
    m_pageNo = 1;
    m_cmdBuf = PendingPlaceholder;
    m_control.latestInfo(now(), 0, 1, 1);
}

// Turns two-byte UTF-8 sequences into single Latin-1 codes in a buffer that the next call
// overwrites. Each code written has used at least one input byte, so n bytes of room are enough.
const QByteArray &StenoDataProcessor::fold(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    m_codes.resize(n);
    char *out = m_codes.data();
    qsizetype w = 0;
    qsizetype i = 0;
    const char *p = bytes.data();
    if (m_heldLead && n > 0) {
        out[w++] = char(((*m_heldLead & 0x03) << 6) | (quint8(p[0]) & 0x3F));
        m_heldLead.reset();
        i = 1;
    }
    for (; i < n; ++i) {
        const qsizetype run = asciiRun(p + i, n - i);
        if (run > 0) {
            std::memcpy(out + w, p + i, run);
            w += run;
            i += run;
            if (i == n) {
                break;
            }
        }
        const quint8 b = quint8(p[i]);
        if (b < 192) {
            out[w++] = char(b);
        } else if (i + 1 < n) {
            // 0xC3 followed by 0xA9 gives (3 << 6) | 0x29, which is 0xE9.
            out[w++] = char(((b & 0x03) << 6) | (quint8(p[i + 1]) & 0x3F));
            ++i;
        } else {
            m_heldLead = b;
        }
    }
    m_codes.resize(w);
    return m_codes;
}

bool StenoDataProcessor::lineHasRoom()
{
    if (m_line.buf.size() < kMaxLineCodes) {
        return true;
    }
    m_overflow = true;
    return false;
}

void StenoDataProcessor::endOfPacket(qsizetype packetSize)
{
    // Outside live mode a packet of 15 bytes or fewer brings on the hand-over; 16 do not.
    if (!m_live && packetSize < 16) {
        handOver();
    }
}

void StenoDataProcessor::handOver()
{
    if (m_live) {
        return;
    }
    // The first time the listener gets the whole document, afterwards the part from the first
    // changed line. The count is compared as well, because lines taken off the end leave no
    // changed line to point at.
    if (!m_handedOver) {
        m_control.historyLineData(m_doc);
    } else if (m_changedFrom < m_doc.size() || m_shownLines != m_doc.size()) {
        m_control.historyLineDataFrom(m_doc, qMin(m_changedFrom, m_doc.size()));
    }
    m_handedOver = true;
    m_changedFrom = m_doc.size();
    m_shownLines = m_doc.size();
    if (m_bridge && !m_line.buf.isEmpty()) {
        // The numbers the store step will give the open line, as the first
        // text byte after commands announces them in live mode.
        m_control.latestInfo(m_line.tmx, m_line.xtm, m_line.lct ? m_line.lct : m_lineCount,
                             m_line.pgn ? m_line.pgn : m_pageNo);
    }
    m_control.updateLineData(m_bridge ? QString::fromLatin1(m_line.buf) : caseviewDisplay(m_line.buf));
}

LineObject StenoDataProcessor::recordOf(const OpenLine &l) const
{
    LineObject r;
    // Latin-1 maps each code to one character and back, which reopenLast relies on to recover the
    // bytes.
    r.setRawdata(QString::fromLatin1(l.buf));
    r.setTimestamp(l.tmx);
    r.setPage(l.pgn);
    r.setLnum(l.lct);
    r.setXtime(l.xtm);
    return r;
}

void StenoDataProcessor::storeLine()
{
    // A time, page or line number set by an earlier code stays; only a missing one is filled from
    // the clock or the counters.
    if (m_line.tmx.isEmpty()) m_line.tmx = now();
    if (m_line.pgn == 0) m_line.pgn = m_pageNo;
    if (m_line.lct == 0) m_line.lct = m_lineCount;

    // Apart from the line set aside below, lines go to m_doc outside a refresh and to m_rplData
    // during one; at kMaxLines the line is dropped and m_docFull set.
    if (!m_refreshing && m_doc.size() >= kMaxLines) {
        m_docFull = true;
    } else if (!m_refreshing) {
        m_doc.append(recordOf(m_line));
        if (m_live) {
            m_control.lineAdd(m_doc.constLast());
        }
    } else if (m_rplData.isEmpty() && !m_saved) {
        // The line that was open when the refresh began: kept aside, and
        // dropped at the end when it lies inside the refreshed range.
        m_saved = SavedLine{m_line, m_line.xtm >= m_refreshBegin && m_line.xtm < m_refreshEnd};
    } else if (m_rplData.size() >= kMaxLines) {
        m_docFull = true;
    } else {
        m_rplData.append(recordOf(m_line));
    }

    m_cmdBuf = 0;
    // Emptied in place: the next line reuses the text buffer's room.
    m_line.buf.resize(0);
    m_line.tmx.clear();
    m_line.pgn = 0;
    m_line.lct = 0;
    m_line.xtm = 0;
    ++m_lineCount;
}

bool StenoDataProcessor::reopenLast(bool takeXtime)
{
    if (m_doc.isEmpty()) {
        return false;
    }
    // The last line moves back from m_doc into the open line, so it will be stored again when it
    // ends.
    const LineObject last = m_doc.takeLast();
    changedFrom(m_doc.size());
    m_line.tmx = last.hasTimestamp() ? last.timestamp() : QString();
    m_line.pgn = last.page();
    m_line.lct = last.lnum();
    if (takeXtime) {
        m_line.xtm = last.xtime();
    }
    m_line.buf = last.rawdata().toLatin1();
    // Removes the code that ended the line, which was stored with it.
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
        // Leaves out the line end and the code 31 that stands for time bytes in the raw text.
        if (c >= 32 && c <= 248) {
            out.append(QChar(c));
        }
    }
    return out;
}

QString StenoDataProcessor::plusOneSecond(const QString &t)
{
    // The parts between colons as decimal numbers; one that is not a number
    // (or is missing) counts as 0.
    int parts[3] = {0, 0, 0};
    const auto digit = [&](int i) { return t.at(i) >= u'0' && t.at(i) <= u'9'; };
    if (t.size() == 8 && t.at(2) == u':' && t.at(5) == u':' && digit(0) && digit(1) && digit(3) && digit(4)
        && digit(6) && digit(7)) {
        // The usual form, read without allocating.
        for (int k = 0; k < 3; ++k) {
            parts[k] = (t.at(3 * k).unicode() - '0') * 10 + (t.at(3 * k + 1).unicode() - '0');
        }
    } else {
        qsizetype at = 0;
        for (int k = 0; k < 3 && at <= t.size(); ++k) {
            qsizetype end = t.indexOf(u':', at);
            if (end < 0) {
                end = t.size();
            }
            // "7:5" has no third part and so becomes 07:05:01.
            bool ok = false;
            const int v = QStringView(t).sliced(at, end - at).toInt(&ok);
            parts[k] = ok ? v : 0;
            at = end + 1;
        }
    }
    int h = parts[0], m = parts[1], s = parts[2] + 1;
    // The carry runs upwards: 23:59:59 becomes 00:00:00.
    if (s > 59) { s = 0; ++m; }
    if (m > 59) { m = 0; ++h; }
    if (h > 23) { h = 0; }
    return timeText(h, m, s);
}

QString StenoDataProcessor::dosTimeText(QByteArrayView d)
{
    // Digits 3 and 4, then digits 1 and 2.
    char ordered[4];
    qsizetype k = 0;
    for (qsizetype i = 2; i < 4 && i < d.size(); ++i) {
        ordered[k++] = d[i];
    }
    for (qsizetype i = 0; i < 2 && i < d.size(); ++i) {
        ordered[k++] = d[i];
    }
    // The two bytes come low byte first. "A56B" is reordered to 6BA5; its top five bits give 13,
    // the next six 29 and the last five 5, doubled to seconds: 13:29:10.
    const int word = leadingNumber(QByteArrayView(ordered, k), 16);
    return timeText((word >> 11) & 0x1F, (word >> 5) & 0x3F, (word & 0x1F) * 2);
}

void StenoDataProcessor::processCaseview(QByteArrayView packet, qsizetype start)
{
    const QByteArray &codes = fold(packet.sliced(qBound<qsizetype>(0, start, packet.size())));
    const char *p = codes.constData();
    const qsizetype n = codes.size();
    for (qsizetype i = 0; i < n;) {
        if (!m_live && m_skipCount == 0) {
            // History mode reports nothing per character: take a run of
            // plain text in one step.
            qsizetype j = i + asciiRun(p + i, n - i);
            while (j < n && kCaseviewText[quint8(p[j])]) {
                ++j;
            }
            if (j > i) {
                // What does not fit is dropped, yet i moves past the whole run, so the codes after
                // it are still read in step.
                m_line.buf.append(p + i, qMin(j - i, qMax<qsizetype>(0, kMaxLineCodes - m_line.buf.size())));
                m_overflow = m_overflow || m_line.buf.size() >= kMaxLineCodes;
                i = j;
                continue;
            }
        }
        caseviewCode(quint8(p[i++]));
    }
    // Cleared before endOfPacket, because handOver picks the display form by it.
    m_bridge = false;
    endOfPacket(packet.size());
}

void StenoDataProcessor::caseviewCode(quint8 c)
{
    // Bytes of a command still under way are taken before any other meaning, so a 10 among them
    // ends no line. The count is a member and so carries over from one packet to the next.
    if (m_skipCount > 0) {
        if (m_skipKind == 1) {
            m_line.buf.append(char(31));
            if (m_skipLen < int(m_skipText.size())) {
                m_skipText[m_skipLen++] = char(c);
            }
        } else if (m_skipKind == 2 && m_skipLen < int(m_skipText.size())) {
            m_skipText[m_skipLen++] = char(c);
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
        // Worked out before storeLine, which clears the line's time.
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
        // With nothing left to rub out, the previous line is opened again under its own line
        // number; in an empty document the buffer just stays empty.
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
        if (!lineHasRoom()) {
            return;
        }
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
        m_line.tmx = dosTimeText(QByteArrayView(m_skipText.data(), m_skipLen));
    } else if (m_skipKind == 2) {
        const int n = leadingNumber(QByteArrayView(m_skipText.data(), m_skipLen), 10);
        // The page number moves forward or stays: on page 5, an argument of 9 gives 9, 5 gives 5,
        // and 3 gives 6.
        if (m_pageNo > n) {
            ++m_pageNo;
        } else {
            m_pageNo = n;
        }
        m_line.pgn = m_pageNo;
        m_lineCount = 1;
    }
    m_skipLen = 0;
}
