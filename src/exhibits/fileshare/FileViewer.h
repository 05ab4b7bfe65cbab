#pragma once
// One address in the web view below the action bar, on the standard-meeting
// base screen, pushed with {location}. Only http(s) addresses are shown;
// anything else says so. The web view has no access to local files, and goes
// with the screen or with "Close".
#include "session/meeting/MeetingView.h"
#include "ui/WebView.h"

#include <QPointer>

class QLabel;

namespace exhibits {

class FileViewer : public kv3::views::MeetingView {
    Q_OBJECT
public:
    static constexpr const char *kClassName = "FileViewer";
    static constexpr const char *kRefused = "This file cannot be shown here: its address is not a web address.";

    FileViewer();
    ~FileViewer() override;

    ui::WebView *webView() const { return m_webView; }
    QLabel *lbl_Message;

protected:
    void onMeetingViewAdd() override;
    void onMeetingViewRemove() override;
    void onMeetingViewActivate() override {}
    void toggleNavigation() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void place();
    void disposeView();

    QPointer<ui::WebView> m_webView;
};

} // namespace exhibits
