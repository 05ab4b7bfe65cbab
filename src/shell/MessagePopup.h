#pragma once
// The message popup that the error and information popups of both packages
// are made of: one message label (lbl_Message, plain text, "\n" breaks lines)
// and one button that closes the popup without commit or data. Opened over
// the active screen without a modal backdrop; the content exists from the
// moment open() returns. When its creation completes (the next turn of the
// event loop, after the caller filled and sized the label) it centres itself
// once over its reference area and stores that area's width in i_ScreenWidth;
// it does not centre again later.
//
// The skin has the states "normal", "disabled", "closed" and
// "disabledAndClosed"; the closed states hide the chrome.
#include "ui/Popup.h"

class QLabel;
class QPushButton;
class meetingApp_Tellarion_Android;

class MessagePopup : public ui::Popup {
    Q_OBJECT
public:
    enum class ReferenceArea { ApplicationScreen, ScreenStack };
    enum class Kind { Error, Info };

    QLabel *lbl_Message = nullptr;
    QPushButton *btn_Close = nullptr;
    int i_ScreenWidth = 100;

    QString skinState() const;
    Kind kind() const { return m_kind; }

protected:
    MessagePopup(Kind kind, ReferenceArea area, const QString &skinName, QWidget *parent = nullptr);
    void createContent() override;
    void creationComplete() override;
    void changeEvent(QEvent *e) override;

private:
    QRect referenceArea() const;

    Kind m_kind;
    ReferenceArea m_area;
    meetingApp_Tellarion_Android *m_app;
};
