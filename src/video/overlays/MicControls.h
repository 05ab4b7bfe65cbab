#pragma once
// The standard meeting's microphone panel (610 by 200, at the base screen's
// right edge): the microphone control, honouring the mute that a shared web
// video puts on the participants' audio.
#include "MicrophoneControl.h"

namespace kv3::overlays {

class MicControls : public video::MicrophoneControl {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("kv3.overlays.MicControls");
    MicControls() : video::MicrophoneControl(CLASS_NAME, true)
    {
        setFixedSize(610, 200);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0xEE, 0xEE, 0xEE));
        setPalette(pal);
    }
};

} // namespace kv3::overlays
