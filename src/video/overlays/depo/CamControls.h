#pragma once
// The deposition's camera control, in the pop-over of the deposition
// screen's camera button: the front camera, the back camera or none. While
// the deposition is recorded (or its recording paused) it refuses to turn the
// camera on or off: an error popup says so, the previous choice is selected
// again, nothing is sent and the pop-over stays open. An accepted choice
// closes the pop-over. Without the right to switch the camera only "off" can
// be chosen.
#include "ui/Popup.h"
#include "ui/View.h"

#include <QPointer>

class FMSEndpoint;
class QButtonGroup;
class QRadioButton;
namespace ui {
class Popup;
}

namespace brevaxis::overlays {

class CamControls : public ui::View {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("com.brevaxis.overlays.CamControls");
    static inline const QString TURN_ON_REFUSED = QStringLiteral("Recording is active. Please wait to turn on your camera.");
    static inline const QString TURN_OFF_REFUSED = QStringLiteral("Recording is active. Please wait to turn off your camera.");
    CamControls();

    QRadioButton *front_rb;
    QRadioButton *back_rb;
    QRadioButton *off_rb;
    // The pop-over that holds the control; without one given, the pop-over
    // it sits in.
    void setCaller(ui::Popup *caller) { m_caller = caller; }
    ui::Popup *caller() const;
    // "front", "back" or "off" as selected.
    QString selection() const;

    // A tap on a choice (also on the one selected).
    void setCamera(const QString &choice);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void onAdd();
    void select(const QString &choice);
    void refuse(const QString &restore, const QString &message);

    QButtonGroup *m_group;
    QPointer<FMSEndpoint> m_endpoint;
    QPointer<ui::Popup> m_caller;
    bool m_added = false;
};

} // namespace brevaxis::overlays
