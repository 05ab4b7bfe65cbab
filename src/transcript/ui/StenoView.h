#pragma once
// The base of the screens that show a transcript in a Steno control: the
// full-screen flags that the control's two full-screen buttons follow, the
// screen's saved-transcript store and the key of its highlight marks. A
// derived screen supplies onFullscreenClick and saveTranscript.
#include "ui/View.h"

class SavedTranscripts;

class StenoView : public ui::View {
    Q_OBJECT
public:
    explicit StenoView(const QString &className, QWidget *parent = nullptr);

    bool b_isFullScreen() const { return m_isFullScreen; }
    bool b_showFS() const { return !m_isFullScreen; }
    bool b_showFSR() const { return m_isFullScreen; }

    SavedTranscripts *st_Save = nullptr;
    // Empty: the screen stores no marks (they live in the rows).
    QString s_HighlightID;
    // Set when the user marked a row on this screen.
    bool hasHighlights = false;

    virtual void onFullscreenClick() {}
    virtual void saveTranscript() {}

signals:
    // b_isFullScreen changed (b_showFS and b_showFSR with it).
    void fullScreenChanged(bool on);

protected:
    void setFullScreen(bool on);

private:
    bool m_isFullScreen = false;
};
