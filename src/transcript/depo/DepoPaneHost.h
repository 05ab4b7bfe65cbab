#pragma once
// What the deposition screen offers the panes it holds: the transcript pane
// and the webcams pane call these when their content, their own full screen
// or the transcript right changes. A pane finds its host among its parents.
#include <QWidget>

class DepoPaneHost {
public:
    virtual ~DepoPaneHost() = default;
    virtual void showDepoElements(bool showTranscript = true) = 0;
    virtual void hideDepoElements(bool hideTranscript = true) = 0;
    virtual void resizeVideoArea(double factor) = 0;
    virtual void closeAllCallouts() = 0;
    // The deposition screen's own action bar (a pane's full screen hides it).
    virtual void setDepoActionBarShown(bool shown) = 0;

    static DepoPaneHost *of(QWidget *pane)
    {
        for (QWidget *w = pane ? pane->parentWidget() : nullptr; w; w = w->parentWidget()) {
            if (auto *host = dynamic_cast<DepoPaneHost *>(w))
                return host;
        }
        return nullptr;
    }
};

// What the deposition screen reads of the screen in its webcams pane.
class DepoWebcamsPane {
public:
    virtual ~DepoWebcamsPane() = default;
    virtual int tileCount() const = 0;
    virtual bool webcamsFullScreen() const = 0;
};
