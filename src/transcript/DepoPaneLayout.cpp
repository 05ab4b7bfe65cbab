/*
 * Divides the content height in percent among the transcript, webcams and empty panes. Both layout
 * calls work out whether there is video and whether the transcript shows, let a full-screen pane
 * override that, and pass one of four cases to set(). The remembered split outlasts a hidden pane:
 * a pinch changes it and hideDepoElements() reads it.
 */
#include "DepoPaneLayout.h"

#include <algorithm>
#include <cmath>

QString DepoPaneLayout::Shares::toString() const
{
    auto one = [](double share, bool shown) {
        return shown ? QString::number(share) + u'%' : QStringLiteral("hidden");
    };
    return QStringLiteral("transcript %1, webcams %2, empty %3")
        .arg(one(transcript, transcriptShown), one(webcams, webcamsShown), one(empty, emptyShown));
}

// Zeroes the share of a hidden pane and gives the empty pane 100 only when both are hidden;
// otherwise the caller's shares must add up to 100.
void DepoPaneLayout::set(double transcript, double webcams, bool showT, bool showW)
{
    m_shares.transcriptShown = showT;
    m_shares.webcamsShown = showW;
    m_shares.emptyShown = !showT && !showW;
    m_shares.transcript = showT ? transcript : 0;
    m_shares.webcams = showW ? webcams : 0;
    m_shares.empty = m_shares.emptyShown ? 100 : 0;
}

void DepoPaneLayout::showDepoElements(bool showTranscript, const Panes &panes)
{
    bool hasVideo = false;
    bool show = showTranscript;
    m_toolRow.reset();
    if (!panes.ready) {
        show = false;
    } else {
        hasVideo = panes.tiles > 0;
        if (panes.transcriptFullScreen) {
            hasVideo = false;
            show = true;
        } else {
            m_toolRow = true;
        }
        // Tested second, so the webcams win when both panes report full screen, even with no
        // tiles.
        if (panes.webcamsFullScreen) {
            hasVideo = true;
            show = false;
        }
    }
    if (hasVideo && show) {
        // Showing both panes from here returns to 72/28 and drops an earlier pinch.
        m_splitTranscript = kTranscriptShare;
        m_splitWebcams = kWebcamsShare;
        set(m_splitTranscript, m_splitWebcams, true, true);
    }
    else if (hasVideo)
        set(0, 100, false, true);
    else if (show)
        set(100, 0, true, false);
    else
        set(0, 0, false, false);
}

void DepoPaneLayout::hideDepoElements(bool hideTranscript, const Panes &panes)
{
    bool noVideo = true;
    bool hide = hideTranscript;
    m_toolRow.reset();
    if (!panes.ready) {
        // noVideo is still true here, so panes that are not ready leave just the empty pane.
        hide = true;
    } else {
        noVideo = panes.tiles == 0;
        if (panes.transcriptFullScreen) {
            noVideo = true;
            hide = false;
            m_toolRow = false;
        }
        if (panes.webcamsFullScreen) {
            hide = true;
            noVideo = false;
        }
    }
    if (noVideo && hide)
        set(0, 0, false, false);
    else if (noVideo)
        set(100, 0, true, false);
    else if (hide)
        set(0, 100, false, true);
    else
        set(m_splitTranscript, m_splitWebcams, true, true);
}

void DepoPaneLayout::resizeVideoArea(double factor)
{
    // std::clamp passes NaN through, so it would stay in the remembered split.
    if (!std::isfinite(factor))
        return;
    // Rounds to two decimals: 28 * 1.2345 = 34.566 becomes 34.57, leaving 65.43. A factor of 0.2
    // gives 5.6, which is raised to 10.
    double share = std::floor(m_splitWebcams * factor * 100 + 0.5) / 100;
    share = std::clamp(share, kMinVideoPercent, 100.0);
    m_splitWebcams = share;
    m_splitTranscript = 100 - share;
    // With a pane hidden, just the remembered split changes; it takes effect when
    // hideDepoElements() next shows both.
    if (m_shares.transcriptShown && m_shares.webcamsShown) {
        m_shares.webcams = m_splitWebcams;
        m_shares.transcript = m_splitTranscript;
    }
}
