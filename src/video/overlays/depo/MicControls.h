#pragma once
// The deposition's microphone control, in the pop-over of the deposition
// screen's microphone button; it stays open until the user closes it.
#include "video/overlays/MicrophoneControl.h"

namespace brevaxis::overlays {

class MicControls : public video::MicrophoneControl {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("com.brevaxis.overlays.MicControls");
    MicControls() : video::MicrophoneControl(CLASS_NAME, false) {}
};

} // namespace brevaxis::overlays
