#pragma once
// The exit page: shows the page at the screen's data (an address) in an
// embedded web view under the action bar, with a back button that returns to
// the first screen and a button that opens the page in the system browser.
// An address that does not begin with "http" (case-sensitive) gets "http://"
// in front. A load error opens a kv3 ErrorPopup over the screen with the
// error's text; the view stays and nothing is retried. Leaving the screen by
// any road disposes the web view.
#include "ui/View.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace ui {
class WebView;
}

namespace kv3::views {

class ExitURL : public ui::View {
    Q_OBJECT
public:
    ExitURL();
    ~ExitURL() override;

    QPointer<ui::WebView> webView;
    int addY = 0;
    QLabel *lbl_Title;
    QPushButton *back_btn;
    QPushButton *external_btn;

    // The view port the web view is given: under the action bar, the
    // screen's size (the toolkit lays screens out in the units the web view
    // is placed in, so the density ratio is 1).
    QRect viewPort() const;

protected:
    void viewAdded() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeViewPort();
    void disposeWebView();
    void onBack();
    void onExternal();
};

} // namespace kv3::views
