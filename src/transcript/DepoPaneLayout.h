#pragma once
// How the deposition screen shares its content height between the transcript
// pane, the webcams pane and the empty pane, without widgets. The screen hands
// in what its panes report (do both have a screen, how many video tiles, which
// one is in its own full screen) and applies the shares and shown flags that
// come out.
#include <QString>
#include <optional>

class DepoPaneLayout {
public:
    static constexpr double kTranscriptShare = 72;
    static constexpr double kWebcamsShare = 28;
    static constexpr double kMinVideoPercent = 10;

    struct Panes {
        bool ready = true;              // both panes hold their screen
        int tiles = 0;                  // video tiles in the webcams pane
        bool transcriptFullScreen = false;
        bool webcamsFullScreen = false;
    };

    struct Shares {
        double transcript = 0;
        double webcams = 0;
        double empty = 100;
        bool transcriptShown = false;
        bool webcamsShown = false;
        bool emptyShown = true;
        QString toString() const;
        bool operator==(const Shares &) const = default;
    };

    // Lays out for a transcript that may be shown (`showTranscript`).
    void showDepoElements(bool showTranscript, const Panes &panes);
    // Lays out for a transcript that is to be hidden (`hideTranscript`).
    void hideDepoElements(bool hideTranscript, const Panes &panes);
    // The pinch: the webcams share times `factor`, two decimals, clamped to
    // 10..100; the transcript gets the rest. Shown flags stay.
    void resizeVideoArea(double factor);

    const Shares &shares() const { return m_shares; }
    // Whether the transcript control's tool row is to be shown or hidden by
    // the last layout call; none when that call left it as it was.
    std::optional<bool> toolRowVisible() const { return m_toolRow; }

private:
    void set(double transcript, double webcams, bool showT, bool showW);
    Shares m_shares;
    // The split of the two panes when both show: 72/28 until a pinch. A
    // pane that was hidden comes back with this split, never with 0.
    double m_splitTranscript = kTranscriptShare;
    double m_splitWebcams = kWebcamsShare;
    std::optional<bool> m_toolRow;
};
