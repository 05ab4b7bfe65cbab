#pragma once
// The deposition's recording panel, in the callout of the recording button:
// three choices that send "startRecording", "pauseRecording" or
// "stopRecording" and close the callout at once. Which choice is selected and
// which are offered follow only the server's recording events and the
// endpoint's getters (RecordingChoices), never the tap itself.
#include "session/depo/RecordingChoices.h"

#include "ui/Callout.h"

#include <QPointer>
#include <QWidget>

class FMSEndpoint;
class QButtonGroup;
class QLabel;
class QRadioButton;

namespace brevaxis::overlays {

class RecordingControls : public QWidget {
    Q_OBJECT
public:
    // `endpoint` null: the application's.
    explicit RecordingControls(FMSEndpoint *endpoint = nullptr, QWidget *parent = nullptr);
    ~RecordingControls() override;

    void setCaller(ui::Callout *callout) { m_caller = callout; }
    // The endpoint's state at opening: recording, then paused (the later wins).
    void applyOpeningState(bool recording, bool paused);
    void apply(const RecordingChoices::Look &look);

    QLabel *lbl_Heading;
    QRadioButton *start_rb;
    QRadioButton *pause_rb;
    QRadioButton *stop_rb;
    QButtonGroup *Recording_rbg;

private:
    void choose(const QString &value);
    QPointer<FMSEndpoint> m_endpoint;
    QPointer<ui::Callout> m_caller;
};

} // namespace brevaxis::overlays
