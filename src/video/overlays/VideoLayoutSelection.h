#pragma once
// The standard meeting's layout picker, in the pop-over of the camera
// panel's layout button: the styles the account allows (its setting
// "Acc_VidLayoutOptions", split at commas, exact names only, in its order),
// with the endpoint's current layout preselected. Choosing a style sets the
// endpoint's videoLayout (the endpoint announces the change; the webcam
// screens switch their engine) and closes the pop-over; nothing is sent to
// the media server. An account that offers no style leaves the current one
// and shows only the close button.
#include "ui/Popup.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class FMSEndpoint;
class QListWidget;
class QPushButton;

namespace kv3::overlays {

class VideoLayoutSelection : public QWidget {
    Q_OBJECT
public:
    // `endpoint` null: the application's.
    explicit VideoLayoutSelection(FMSEndpoint *endpoint = nullptr, QWidget *parent = nullptr);

    // The style names a setting offers.
    static QStringList offeredLayouts(const QString &setting);

    QListWidget *li_Layouts;
    QPushButton *btn_Close;
    QStringList ac_availLayouts() const { return m_layouts; }
    bool isInited() const { return inited; }

    // The pop-over every way out of the picker closes.
    void setCaller(ui::Popup *caller) { m_caller = caller; }
    ui::Popup *caller() const { return m_caller; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    FMSEndpoint *endpoint() const;
    void onViewAdd();
    void onListChange(int row);
    void onViewActivate();
    void closeSelection();

    QPointer<FMSEndpoint> m_endpoint;
    QPointer<ui::Popup> m_caller;
    QStringList m_layouts;
    bool inited = false;
};

} // namespace kv3::overlays
