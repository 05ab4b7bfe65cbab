#pragma once
// The connect form for the court reporter's stream host: address and
// password. Connect opens the local realtime screen, or reconnects it when it
// is showing, and remembers the address (user setting "localIP") and the
// password (the keychain, "localPassword", never the settings record). The
// form says that the link to the host is not encrypted.
#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace mobile::uicomponents {
class TextInputMobile;
}
namespace ui {
class Callout;
}

namespace brevaxis::overlays {

class BrevaxLocalConnect : public QWidget {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("BrevaxLocalConnect");

    explicit BrevaxLocalConnect(QWidget *parent = nullptr);

    // The pop-over the form closes; the close button then reads "Close".
    void setCaller(ui::Callout *callout);

    mobile::uicomponents::TextInputMobile *ipAdd_ti;
    mobile::uicomponents::TextInputMobile *password_ti;
    QLabel *name_lbl;
    QLabel *pass_lbl;
    QLabel *lbl_Unencrypted;
    QPushButton *btn_Connect;
    QPushButton *btn_Close;

    void connectClicked();

signals:
    // Remembered values have been put into the fields.
    void filled();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillRemembered();
    void closeCaller();

    QPointer<ui::Callout> m_caller;
    bool m_placed = false;
};

} // namespace brevaxis::overlays
