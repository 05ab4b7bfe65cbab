#pragma once
// The deposition screen: below the base screen's action bar, the transcript
// pane, the webcams pane and the empty pane sharing the height (72/28, one
// alone at 100, a pinch clamped to 10..100; DepoPaneLayout), the chat preview
// and the full chat, the report of a lost connection and the exit question
// that warns about a transcript never saved.
//
// TranscriptHorizontal.cpp holds the panes and the exit, TranscriptHorizontalChat.cpp
// the chat preview and the full chat, TranscriptHorizontalExhibit.cpp the live
// exhibit panel and what a turned window moves.
#include "DepoExhibitPanel.h"
#include "DepoPaneHost.h"
#include "MeetingView.h"
#include "clock/Clock.h"
#include "transcript/DepoPaneLayout.h"

#include "session/ui/ChatWin.h"

#include <QPointer>

class TranscriptSteno;
namespace ui {
class Callout;
class ViewNavigator;
}
namespace brevaxis::views {
class ChatWin;
}

namespace brevaxis::views {

class TranscriptHorizontal : public MeetingView, public DepoPaneHost {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("com.brevaxis.views.TranscriptHorizontal");
    static inline const QString WEBCAMS_SCREEN = QStringLiteral("TranscriptWebcams");
    static constexpr int kPreviewExpireMs = 5000;
    // The chat preview is laid out at most once a frame and holds the newest rows.
    static constexpr int kPreviewFrameMs = 16;
    static constexpr int kPreviewRows = 6;

    TranscriptHorizontal();
    ~TranscriptHorizontal() override;

    QWidget *svn_Main;
    ui::ViewNavigator *vn_Steno;
    ui::ViewNavigator *vn_Webcams;
    ui::ViewNavigator *vn_Empty;
    QLabel *lbl_ChatTitle;
    // The live exhibit panel while an exhibit is shown, else null.
    QPointer<ui::View> g_exhibits;
    DepoExhibitPanel *liveExhibitPanel() const override;
    void placeCallouts() override;

    TranscriptSteno *transcriptPane() const;
    const DepoPaneLayout &paneLayout() const { return m_layout; }

    // DepoPaneHost
    void showDepoElements(bool showTranscript = true) override;
    void hideDepoElements(bool hideTranscript = true) override;
    void resizeVideoArea(double factor) override;
    void closeAllCallouts() override { MeetingView::closeAllCallouts(); }
    void setDepoActionBarShown(bool shown) override;

    ui::Callout *chatPreview() const { return co_chatPrev; }
    ui::Callout *fullChat() const { return co_fullChatWin; }
    ChatWin *fullChatWin() const { return m_fullChatWin; }
    ui::Callout *exitQuestion() const { return co_ConfirmExit; }
    ui::Popup *techHelpWin() const { return o_TechHelpWin; }
    // The chat preview's lines, as plain text (name and text).
    QStringList previewLines() const;

protected:
    void viewAdded() override;
    void viewActivated() override;
    void viewRemoved() override;
    void exit() override;
    void openChat() override;

private:
    DepoPaneLayout::Panes panes() const;
    void applyLayout();
    void applyGroupChat();
    void connectionTerminated(const QString &data);
    // TranscriptHorizontalChat.cpp
    void chatPreview(const QString &message);
    void showPreviewLines();
    void hideChatPreview();
    void closeFullChat();
    void openTechHelp(const amf::Value &data);
    // TranscriptHorizontalExhibit.cpp
    void openExhibitPanel();
    void closeExhibitPanel();
    void orientationChanged();

    DepoPaneLayout m_layout;
    bool m_skip = false;
    QPointer<ui::Callout> co_ConfirmExit;
    QPointer<ui::Callout> co_chatPrev;
    QWidget *vg_chatPrev = nullptr;
    clk::Timer m_expire;
    QStringList m_previewPending;
    clk::Timer m_previewFrame;
    QPointer<ui::Callout> co_fullChatWin;
    QPointer<ChatWin> m_fullChatWin;
    QPointer<ui::Popup> o_TechHelpWin;
    QMetaObject::Connection m_orientationWatch;
};

} // namespace brevaxis::views
