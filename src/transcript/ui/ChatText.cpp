/*
 * Gives the list rows of unequal height by keeping a running sum of row heights in m_tops.
 * measureRows fills it, asking the renderer only for heights that m_heights lacks; rowTop,
 * rowHeightAt and rowAtOffset then translate between rows and pixel offsets from that sum alone.
 * Those three therefore describe the list as it was last measured.
 */
#include "ChatText.h"

#include "ChatLineItem.h"
#include "StenoLineModel.h"
#include "transcript/LineModeNotifier.h"

#include <QScrollBar>
#include <algorithm>

ChatText::ChatText(QWidget *parent) : StenoText(new ChatLineItem, parent)
{
    setAllowMarkup(false);
    // A changed row is measured again.
    connect(rows(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &top, const QModelIndex &bottom) {
        for (int i = top.row(); i <= bottom.row(); ++i) {
            m_heights.remove(rows()->identityAt(i));
        }
        updateScroll();
        viewport()->update();
    });
    // Another stamp mode changes every label.
    connect(&LineModeNotifier::instance(), &LineModeNotifier::modeChanged, this, [this] {
        m_heights.clear();
        updateScroll();
        viewport()->update();
    });
}

void ChatText::setOwnTimes(bool on)
{
    // The cast is unchecked: it holds because the constructor hands the base class a ChatLineItem.
    auto *item = static_cast<ChatLineItem *>(renderer());
    if (item->ownTimes() == on) {
        return;
    }
    item->setOwnTimes(on);
    m_heights.clear();
    updateScroll();
    viewport()->update();
}

bool ChatText::ownTimes() const
{
    return static_cast<ChatLineItem *>(renderer())->ownTimes();
}

void ChatText::lineAdd(const MobileLineObject &row)
{
    rows()->append(row);
    scrollToBottom();
}

void ChatText::measureRows()
{
    const int width = viewport()->width();
    bool sameMeasure = true;
    if (width != m_measuredWidth || font() != m_measuredFont) {
        m_heights.clear();
        m_measuredWidth = width;
        m_measuredFont = font();
        sameMeasure = false;
    }
    QStyleOptionViewItem option;
    option.font = font();
    option.rect = QRect(0, 0, width, 0);
    const int n = rows()->length();
    // m_tops has one entry more than there are measured rows, so its initial {0} means none and
    // leads to a full pass.
    const int measured = int(m_tops.size()) - 1;
    const bool appended = sameMeasure && measured > 0 && n >= measured && rows()->identityAt(0) == m_firstMeasured
                          && rows()->identityAt(measured - 1) == m_lastMeasured;
    const int from = appended ? measured : 0;
    m_tops.resize(n + 1);
    m_tops[0] = 0;
    QHash<quint64, int> kept;
    if (!appended)
        kept.reserve(n);
    for (int i = from; i < n; ++i) {
        const quint64 id = rows()->identityAt(i);
        auto found = m_heights.constFind(id);
        // At least 1 pixel, so the tops strictly increase and no two rows share an offset.
        const int h = found != m_heights.cend() ? *found : qMax(1, renderer()->sizeHint(option, rows()->index(i)).height());
        if (appended)
            m_heights.insert(id, h);
        else
            kept.insert(id, h);
        m_tops[i + 1] = m_tops[i] + h;
    }
    // Rows that left take their heights with them.
    if (!appended)
        m_heights = std::move(kept);
    // An empty list stores 0 here, which is not compared later because the measured count is then
    // 0 too.
    m_firstMeasured = n > 0 ? rows()->identityAt(0) : 0;
    m_lastMeasured = n > 0 ? rows()->identityAt(n - 1) : 0;
}

qint64 ChatText::rowTop(int row) const
{
    if (row <= 0) {
        return 0;
    }
    // Rows past the measured end are estimated at the plain row height: with tops {0, 20, 60} and
    // a row height of 20, row 2 gives 60 and row 3 gives 80.
    return row < m_tops.size() ? m_tops[row] : m_tops.last() + qint64(row - m_tops.size() + 1) * rowHeight();
}

int ChatText::rowHeightAt(int row) const
{
    return row >= 0 && row + 1 < m_tops.size() ? int(m_tops[row + 1] - m_tops[row]) : rowHeight();
}

qint64 ChatText::rowAtOffset(qint64 y) const
{
    if (y < 0) {
        return 0;
    }
    // The last top at or above y.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    // With tops {0, 20, 60}, offset 19 is row 0 and offset 20 is row 1. An offset of 60 or more
    // gives 2, the row count, so the result can be one past the last row.
    return qMax<qint64>(0, (after - m_tops.cbegin()) - 1);
}
